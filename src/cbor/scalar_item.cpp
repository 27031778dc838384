// Scalars as CBOR: numbers, simple values, strings and byte strings, and
// the tags before them.
#include "cbor/scalar_item.h"

#include <cmath>
#include <cstring>

#include "cbor/base64.h"
#include "cbor/dom_sink.h"
#include "cbor/number_text.h"
#include "scalar/tags.h"

namespace {

bool is_word(const char *text, uint32_t len, const char *word) noexcept {
  const size_t n = std::strlen(word);
  return len == n && std::memcmp(text, word, n) == 0;
}

// An int or float scalar's number; false when its text is none.
bool number_of(const char *t, uint32_t len, cbor_scalar *out) noexcept {
  if (cbor_number_text(t, len, out)) return true;
  // The infinities and NaN as YAML spells them (what decoding writes), and as JSON's neighbours do.
  const char *special = zrn_tag_float_word(t, len);
  if (!special && !is_word(t, len, "Infinity") && !is_word(t, len, "-Infinity") && !is_word(t, len, "NaN"))
    return false;
  const bool nan = special ? special[1] == 'n' : t[0] == 'N';
  cbor_shortest_float(nan ? NAN : t[0] == '-' ? -INFINITY : INFINITY, out);
  return true;
}

// simple(n) with n below 256 and outside 24..31, in its shortest digits.
bool simple_of(const char *t, uint32_t len, uint64_t *n) noexcept {
  if (len < 9 || len > 11 || std::memcmp(t, "simple(", 7) != 0 || t[len - 1] != ')') return false;
  if (t[7] == '0' && len > 9) return false;
  unsigned v = 0;
  for (uint32_t i = 7; i + 1 < len; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + static_cast<unsigned>(t[i] - '0');
  }
  if (v > 255 || (v >= 24 && v <= 31)) return false;
  *n = v;
  return true;
}

// Tag texts made of decimal numbers below 2^64 separated by single blanks.
bool tag_numbers(const char *t, uint32_t len) noexcept {
  uint32_t digits = 0;
  unsigned __int128 v = 0;
  for (uint32_t i = 0; i < len; ++i) {
    if (t[i] == ' ') {
      if (digits == 0 || i + 1 == len) return false;
      digits = 0;
      v = 0;
      continue;
    }
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + static_cast<unsigned>(t[i] - '0');
    if (++digits > 20 || v > UINT64_MAX) return false;
  }
  return digits != 0;
}

// Calls put for each number of a tag text tag_numbers accepted.
template <typename Put>
bool each_tag(const cbor_tags &tags, Put put) noexcept {
  if (tags.len == 0) return true;
  uint64_t v = 0;
  for (uint32_t i = 0; i < tags.len; ++i) {
    if (tags.text[i] == ' ') {
      if (!put(v)) return false;
      v = 0;
    } else {
      v = v * 10 + static_cast<unsigned>(tags.text[i] - '0');
    }
  }
  return put(v);
}

}  // namespace

bool cbor_scalar_read(zrn_cbor_encoder *e, const zrn_node &n, cbor_scalar *out) noexcept {
  const zrn_dom *s = e->store;
  out->text = zrn_dom_text(s, n.value);
  out->len = zrn_span_len(n.value);
  out->arg = 0;
  switch (n.tag_id) {
    case ZARNEL_TAG_INT:
    case ZARNEL_TAG_FLOAT:
      if (number_of(out->text, out->len, out)) return true;
      return cbor_encode_fail(e, ZARNEL_ERR_UNSUPPORTED, "an int or float scalar whose text is not a number");
    case ZARNEL_TAG_BOOL:
      out->kind = CBOR_SIMPLE;
      out->arg = zrn_num_bool(out->text, out->len) ? 21 : 20;
      return true;
    case ZARNEL_TAG_NULL:
      out->kind = CBOR_SIMPLE;
      out->arg = 22;
      return true;
    case ZARNEL_TAG_BINARY:
      out->kind = CBOR_BINARY;
      if (cbor_base64_size(out->text, out->len, &out->arg)) return true;
      return cbor_encode_fail(e, ZARNEL_ERR_UNSUPPORTED, "a !!binary scalar whose text is not base64");
    default:
      break;
  }
  // Only what decoding makes of undefined and simple(n): plain and resolved
  // from the text (a YAML tag clears that; CBOR tag numbers do not).
  const bool bare = zrn_node_style(n) == ZARNEL_STYLE_PLAIN && (n.flags & ZRN_NODE_IMPLICIT);
  if (bare && is_word(out->text, out->len, "undefined")) {
    out->kind = CBOR_SIMPLE;
    out->arg = 23;
  } else if (bare && simple_of(out->text, out->len, &out->arg)) {
    out->kind = CBOR_SIMPLE;
  } else {
    out->kind = CBOR_STRING;
  }
  return true;
}

bool cbor_tags_read(zrn_cbor_encoder *e, const zrn_node &n, cbor_tags *out) noexcept {
  const zrn_span tag = zrn_node_tag(e->store, n);
  out->text = zrn_dom_text(e->store, tag);
  out->len = zrn_span_len(tag);
  if (out->len == 0) return true;
  if (n.tag_id == ZARNEL_TAG_BINARY && zrn_node_kind(n) == ZARNEL_NODE_SCALAR &&
      is_word(out->text, out->len, k_cbor_binary_uri)) {
    out->len = 0;
    return true;
  }
  if (tag_numbers(out->text, out->len)) return true;
  return cbor_encode_fail(e, ZARNEL_ERR_UNSUPPORTED, "a tag that is not a list of CBOR tag numbers");
}

uint64_t cbor_tags_size(const cbor_tags &t) noexcept {
  uint64_t size = 0;
  each_tag(t, [&](uint64_t v) {
    size += cbor_head_size(v);
    return true;
  });
  return size;
}

bool cbor_tags_write(const cbor_tags &t, cbor_out *out) noexcept {
  return each_tag(t, [&](uint64_t v) { return cbor_put_head(out, 6, v); });
}
