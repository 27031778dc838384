// The byte-order marks that choose a text's encoding.
#pragma once

#include <cstddef>

struct zrn_byte_order_mark {
  unsigned char bytes[4];
  size_t length;  // 0 for a text without a mark
  int encoding;   // a zrn_encoding
};

// The mark that data[0, len) starts with; a text without one is UTF-8.
const zrn_byte_order_mark &zrn_detect_mark(const char *data, size_t len) noexcept;

// Whether data[0, len) could still grow into a longer mark than it holds, so
// that a text arriving in pieces must wait for more bytes before its mark is known.
bool zrn_mark_may_grow(const char *data, size_t len) noexcept;
