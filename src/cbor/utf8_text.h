// The UTF-8 test of CBOR text strings, both ways: most are short and ASCII.
#pragma once

#include <cstdint>
#include <cstring>

#include "text/utf8_validate.h"

// Whether text is well-formed UTF-8, ASCII runs taken eight bytes at a time
// before the full check of the rest.
inline bool cbor_text_is_utf8(const char *text, uint64_t len) noexcept {
  uint64_t i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    if (word & 0x8080808080808080ull) break;
  }
  for (; i < len; ++i)
    if (static_cast<unsigned char>(text[i]) & 0x80) return zrn_utf8_validate(text + i, len - i, nullptr, 0) != 0;
  return true;
}
