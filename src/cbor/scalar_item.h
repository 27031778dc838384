// What a node's text and tag become in CBOR. The steps every scalar takes
// are inline: both passes run them once per node.
#pragma once

#include <cstdint>
#include <cstring>

#include "cbor/base64.h"
#include "cbor/encoder.h"
#include "cbor/utf8_text.h"

enum cbor_scalar_kind : uint8_t {
  CBOR_UINT,    // major 0, arg
  CBOR_NINT,    // major 1, arg (the value -1 - arg)
  CBOR_HALF,    // 0xF9, arg the 16 bits
  CBOR_SINGLE,  // 0xFA, arg the 32 bits
  CBOR_DOUBLE,  // 0xFB, arg the 64 bits
  CBOR_SIMPLE,  // simple value arg
  CBOR_STRING,  // text string, or byte string when the text is not UTF-8
  CBOR_BINARY,  // byte string of the base64 text, arg bytes
};

struct cbor_scalar {
  cbor_scalar_kind kind;
  uint64_t arg;
  const char *text;
  uint32_t len;
};

// cbor_scalar_of for every scalar but a quoted string.
bool cbor_scalar_read(zrn_cbor_encoder *e, const zrn_node &node, cbor_scalar *out) noexcept;

// The scalar at node: true, or false with e->status 7 and the reason recorded.
inline bool cbor_scalar_of(zrn_cbor_encoder *e, const zrn_node &n, cbor_scalar *out) noexcept {
  if (n.tag_id == ZARNEL_TAG_STR && zrn_node_style(n) != ZARNEL_STYLE_PLAIN) {
    out->kind = CBOR_STRING;
    out->text = zrn_dom_text(e->store, n.value);
    out->len = zrn_span_len(n.value);
    return true;
  }
  return cbor_scalar_read(e, n, out);
}

// Bytes the scalar takes.
inline uint64_t cbor_scalar_size(const cbor_scalar &sc) noexcept {
  switch (sc.kind) {
    case CBOR_UINT:
    case CBOR_NINT:
      return cbor_head_size(sc.arg);
    case CBOR_HALF:
      return 3;
    case CBOR_SINGLE:
      return 5;
    case CBOR_DOUBLE:
      return 9;
    case CBOR_SIMPLE:
      return sc.arg < 24 ? 1 : 2;
    case CBOR_STRING:
      return cbor_head_size(sc.len) + sc.len;
    default:
      return cbor_head_size(sc.arg) + sc.arg;
  }
}

inline bool cbor_put_bytes(cbor_out *o, const void *bytes, uint64_t n) noexcept {
  if (static_cast<uint64_t>(o->end - o->p) < n) return false;
  if (n) std::memcpy(o->p, bytes, n);
  o->p += n;
  return true;
}

inline bool cbor_put_float(cbor_out *o, uint8_t initial, uint64_t bits, unsigned n) noexcept {
  if (static_cast<size_t>(o->end - o->p) < n + 1u) return false;
  *o->p++ = initial;
  for (unsigned i = 0; i < n; ++i) *o->p++ = static_cast<uint8_t>(bits >> (8 * (n - 1 - i)));
  return true;
}

// Writes the scalar; false when out is too small.
inline bool cbor_scalar_write(const cbor_scalar &sc, cbor_out *o) noexcept {
  switch (sc.kind) {
    case CBOR_UINT:
      return cbor_put_head(o, 0, sc.arg);
    case CBOR_NINT:
      return cbor_put_head(o, 1, sc.arg);
    case CBOR_HALF:
      return cbor_put_float(o, 0xF9, sc.arg, 2);
    case CBOR_SINGLE:
      return cbor_put_float(o, 0xFA, sc.arg, 4);
    case CBOR_DOUBLE:
      return cbor_put_float(o, 0xFB, sc.arg, 8);
    case CBOR_SIMPLE:
      return cbor_put_head(o, 7, sc.arg);
    case CBOR_STRING: {
      const unsigned major = cbor_text_is_utf8(sc.text, sc.len) ? 3 : 2;
      return cbor_put_head(o, major, sc.len) && cbor_put_bytes(o, sc.text, sc.len);
    }
    default:
      if (!cbor_put_head(o, 2, sc.arg) || static_cast<uint64_t>(o->end - o->p) < sc.arg) return false;
      cbor_base64_decode(sc.text, sc.len, o->p);
      o->p += sc.arg;
      return true;
  }
}

// The CBOR tags a node's tag text stands for, in order: none when the text
// is empty or the !!binary tag of a binary scalar.
struct cbor_tags {
  const char *text;
  uint32_t len;
};
// cbor_tags_of for a node that has properties.
bool cbor_tags_read(zrn_cbor_encoder *e, const zrn_node &node, cbor_tags *out) noexcept;
// The node's tags; false with e->status 7 when its tag text is neither.
inline bool cbor_tags_of(zrn_cbor_encoder *e, const zrn_node &n, cbor_tags *out) noexcept {
  if (n.props == ZRN_NONE) {
    out->len = 0;
    return true;
  }
  return cbor_tags_read(e, n, out);
}
uint64_t cbor_tags_size(const cbor_tags &t) noexcept;
bool cbor_tags_write(const cbor_tags &t, cbor_out *out) noexcept;
