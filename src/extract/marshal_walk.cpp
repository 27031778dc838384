#include "extract/marshal_walk.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "extract/schema_value.h"

namespace {

// Entries of the anchored array: not yet written, written as a value that
// takes no object (an alias writes it again), or the object's index.
constexpr uint32_t k_unwritten = 0xFFFFFFFFu;
constexpr uint32_t k_rewrite = 0xFFFFFFFEu;

bool give_up(zrn_marshal_walk *w, zrn_marshal_fault why) noexcept {
  w->fault = why;
  return false;
}

bool has_text(const zrn_dom *s, zrn_span span, const char *text, uint32_t len) noexcept {
  return zrn_span_len(span) == len && std::memcmp(zrn_dom_text(s, span), text, len) == 0;
}

bool is_plain_untagged(const zrn_dom *s, const zrn_node &n) noexcept {
  return (n.flags & ZRN_NODE_IMPLICIT) && zrn_span_len(zrn_node_tag(s, n)) == 0;
}

// A merge key: '<<' plain and untagged, or anything tagged !!merge.
bool is_merge_key(const zrn_dom *s, const zrn_node &n) noexcept {
  if (zrn_node_kind(n) != ZARNEL_NODE_SCALAR) return false;
  if (n.tag_id == ZARNEL_TAG_MERGE) return true;
  return zrn_span_len(n.value) == 2 && has_text(s, n.value, "<<", 2) && is_plain_untagged(s, n);
}

// A plain decimal integer of up to 18 digits without a leading zero, which
// both schemas read alike: its value, without the general reader. False
// for every other text.
bool short_decimal(const char *text, uint32_t len, int64_t *out) noexcept {
  const bool negative = len && text[0] == '-';
  const uint32_t start = negative ? 1 : 0;
  if (len == start || len - start > 18 || (text[start] == '0' && len - start > 1)) return false;
  int64_t v = 0;
  for (uint32_t i = start; i < len; ++i) {
    const unsigned d = static_cast<unsigned char>(text[i]) - '0';
    if (d > 9) return false;
    v = v * 10 + d;
  }
  *out = negative ? -v : v;
  return true;
}

template <bool W>
void write_string_value(zrn_marshal_walk *w, const zrn_node &n, const char *text, uint32_t len) noexcept {
  const zrn_dom *s = w->store;
  if (n.flags & ZRN_NODE_IMPLICIT) {
    // Only integers become bignums: not texts quoted or tagged as strings.
    if (n.tag_id == ZARNEL_TAG_INT && zrn_marshal_bignum_text(text, len)) {
      uint16_t words[ZRN_MARSHAL_BIGNUM_WORDS];
      const size_t count = zrn_marshal_decimal_words(text, len, words);
      ++w->object_index;
      return mw_bignum<W>(&w->out, text[0] == '-', words, count);
    }
    if (len >= 2 && text[0] == ':' && text[1] != ':' && is_plain_untagged(s, n))
      return mw_symbol<W>(&w->out, text + 1, len - 1);
  }
  ++w->object_index;
  mw_string<W>(&w->out, text, len);
}

template <bool W>
bool write_integer(zrn_marshal_walk *w, int64_t v) noexcept {
  // Beyond 30 bits an integer is a bignum, which takes an object.
  if (v < -((int64_t{1} << 30) - 1) || v > (int64_t{1} << 30) - 1) ++w->object_index;
  mw_int<W>(&w->out, v);
  return true;
}

template <bool W>
bool write_text(zrn_marshal_walk *w, const char *text, uint32_t len) noexcept {
  ++w->object_index;
  mw_string<W>(&w->out, text, len);
  return true;
}

// Tag ids whose scalars the value walk records as texts without reading them.
bool is_text_tag(uint8_t tag) noexcept {
  return tag == ZARNEL_TAG_STR || (tag >= ZARNEL_TAG_SEQ && tag != ZARNEL_TAG_BINARY);
}

// A float text that Ruby's loader, rounding correctly as the scalar readers
// do, reads back as the very double it stands for: a short JSON number. It
// is written as it stands, sparing a conversion and a formatting per pass.
bool is_short_json_number(const char *text, uint32_t len) noexcept {
  size_t pos = 0;
  return len <= ZRN_MARSHAL_FLOAT_TEXT_MAX && zrn_json_number_shape(text, len, &pos, nullptr) && pos == len;
}

bool has_float_mark(const char *text, uint32_t len) noexcept {
  return std::memchr(text, '.', len) || std::memchr(text, ':', len);
}

template <bool W>
bool write_scalar(zrn_marshal_walk *w, uint32_t node) noexcept {
  const zrn_dom *s = w->store;
  const zrn_node &n = s->nodes[node];
  const char *text = zrn_dom_text(s, n.value);
  const uint32_t len = zrn_span_len(n.value);
  if (is_text_tag(n.tag_id)) {
    write_string_value<W>(w, n, text, len);
    return true;
  }
  // The common scalars of JSON-like texts first, each read once.
  switch (n.tag_id) {
    case ZARNEL_TAG_NULL:
      mw_byte<W>(&w->out, '0');
      return true;
    case ZARNEL_TAG_BOOL:
      // y, Y, n and N stay strings, as Ruby reads them.
      if (len == 1) return write_text<W>(w, text, len);
      mw_byte<W>(&w->out, zrn_num_bool_ci(text, len) ? 'T' : 'F');
      return true;
    default:
      break;
  }
  int64_t integer;
  if (n.tag_id == ZARNEL_TAG_INT && short_decimal(text, len, &integer)) return write_integer<W>(w, integer);
  if (n.tag_id == ZARNEL_TAG_FLOAT && is_short_json_number(text, len)) {
    if (zrn_dom_node_schema(s, node) == &k_compat11 && !has_float_mark(text, len)) return write_text<W>(w, text, len);
    ++w->object_index;
    mw_float_text<W>(&w->out, text, len);
    return true;
  }
  const zarnel_value v = zrn_scalar_record(s, node);
  switch (v.kind) {
    case ZARNEL_VALUE_INT:
      return write_integer<W>(w, v.number);
    case ZARNEL_VALUE_FLOAT:
      if (zrn_dom_node_schema(s, node) == &k_compat11 && !has_float_mark(text, len)) break;
      ++w->object_index;
      mw_float<W>(&w->out, std::bit_cast<double>(v.number));
      return true;
    case ZARNEL_VALUE_TIMESTAMP:
      return give_up(w, zrn_marshal_fault::inexpressible);
    default:
      if (n.tag_id == ZARNEL_TAG_BINARY) return give_up(w, zrn_marshal_fault::inexpressible);
      write_string_value<W>(w, n, text, len);
      return true;
  }
  return write_text<W>(w, text, len);
}

template <bool W>
bool write_alias(zrn_marshal_walk *w, const zrn_node &n) noexcept {
  const uint32_t target = zrn_node_target(n);
  const uint32_t entry = w->anchored && target < w->store->node_count ? w->anchored[target] : k_unwritten;
  if (entry == k_unwritten) return give_up(w, zrn_marshal_fault::inexpressible);
  if (entry == k_rewrite) return write_scalar<W>(w, target);
  mw_byte<W>(&w->out, '@');
  mw_long<W>(&w->out, entry);
  return true;
}

template <bool W>
bool write_collection(zrn_marshal_walk *w, uint32_t node) noexcept {
  const zrn_dom *s = w->store;
  const zrn_node &n = s->nodes[node];
  const bool mapping = zrn_node_kind(n) == ZARNEL_NODE_MAPPING;
  ++w->object_index;
  mw_byte<W>(&w->out, mapping ? '{' : '[');
  mw_long<W>(&w->out, mapping ? n.count / 2 : n.count);
  bool key = mapping;
  for (uint32_t c = n.kids.first; c != ZRN_NONE; c = s->nodes[c].next_sibling) {
    if (key && is_merge_key(s, s->nodes[c])) return give_up(w, zrn_marshal_fault::inexpressible);
    if (!zrn_marshal_value<W>(w, c)) return false;
    key = mapping && !key;
  }
  return true;
}

// Notes an anchored node before its value is written, so that an alias
// inside it links to the object being built.
bool note_anchor(zrn_marshal_walk *w, uint32_t node) noexcept {
  if (!w->anchored) {
    w->anchored = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t) * w->store->node_count));
    if (!w->anchored) return give_up(w, zrn_marshal_fault::nomem);
    std::memset(w->anchored, 0xFF, sizeof(uint32_t) * w->store->node_count);
  }
  w->anchored[node] = w->object_index;
  return true;
}

}  // namespace

void zrn_marshal_pass_reset(zrn_marshal_walk *w) noexcept {
  w->out.len = 0;
  w->out.overflow = false;
  w->object_index = 0;
  w->fault = zrn_marshal_fault::none;
  if (w->anchored) std::memset(w->anchored, 0xFF, sizeof(uint32_t) * w->store->node_count);
}

template <bool W>
bool zrn_marshal_value(zrn_marshal_walk *w, uint32_t node) noexcept {
  const zrn_dom *s = w->store;
  const zrn_node &n = s->nodes[node];
  const unsigned kind = zrn_node_kind(n);
  if (kind == ZARNEL_NODE_ALIAS) return write_alias<W>(w, n);
  if (n.props != ZRN_NONE) {
    if (w->refuse_tags && zrn_span_len(s->props[n.props].tag)) return give_up(w, zrn_marshal_fault::tagged);
    if (zrn_span_len(s->props[n.props].anchor)) {
      if (!note_anchor(w, node)) return false;
      if (kind != ZARNEL_NODE_SCALAR) return write_collection<W>(w, node);
      const uint32_t before = w->object_index;
      const bool ok = write_scalar<W>(w, node);
      // A value that took no object is written again by each alias to it.
      if (w->object_index == before) w->anchored[node] = k_rewrite;
      return ok;
    }
  }
  return kind == ZARNEL_NODE_SCALAR ? write_scalar<W>(w, node) : write_collection<W>(w, node);
}

template bool zrn_marshal_value<false>(zrn_marshal_walk *, uint32_t) noexcept;
template bool zrn_marshal_value<true>(zrn_marshal_walk *, uint32_t) noexcept;
