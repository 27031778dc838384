// What a node's text and tag become in CBOR.
#pragma once

#include <cstdint>

#include "cbor/encoder.h"

enum cbor_scalar_kind : uint8_t {
  CBOR_UINT,     // major 0, arg
  CBOR_NINT,     // major 1, arg (the value -1 - arg)
  CBOR_HALF,     // 0xF9, arg the 16 bits
  CBOR_SINGLE,   // 0xFA, arg the 32 bits
  CBOR_DOUBLE,   // 0xFB, arg the 64 bits
  CBOR_SIMPLE,   // simple value arg
  CBOR_STRING,   // text string, or byte string when the text is not UTF-8
  CBOR_BINARY,   // byte string of the base64 text, arg bytes
};

struct cbor_scalar {
  cbor_scalar_kind kind;
  uint64_t arg;
  const char *text;
  uint32_t len;
};

// The scalar at node: true, or false with e->status 7 and the reason recorded.
bool cbor_scalar_of(zrn_cbor_encoder *e, const zrn_node &node, cbor_scalar *out) noexcept;
// Bytes the scalar takes.
uint64_t cbor_scalar_size(const cbor_scalar &s) noexcept;
// Writes the scalar; false when out is too small.
bool cbor_scalar_write(const cbor_scalar &s, cbor_out *out) noexcept;

// Whether text is well-formed UTF-8, ASCII runs taken eight bytes at a time.
bool cbor_text_is_utf8(const char *text, uint32_t len) noexcept;

// The CBOR tags a node's tag text stands for, in order: true with none
// when the text is empty or the !!binary tag of a binary scalar.
struct cbor_tags {
  const char *text;
  uint32_t len;
};
// The node's tags; false with e->status 7 when its tag text is neither.
bool cbor_tags_of(zrn_cbor_encoder *e, const zrn_node &node, cbor_tags *out) noexcept;
uint64_t cbor_tags_size(const cbor_tags &t) noexcept;
bool cbor_tags_write(const cbor_tags &t, cbor_out *out) noexcept;
