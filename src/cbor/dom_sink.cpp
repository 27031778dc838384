// CBOR items as nodes: scalars placed where the builder stands, arrays and
// maps as flow collections pushed on its stack.
#include "cbor/dom_sink.h"

#include <cmath>

#include "cbor/base64.h"
#include "cbor/decoder.h"
#include "cbor/numbers.h"
#include "core/error.h"
#include "emit/d2s.h"

namespace {

// Numbers and other sink_text items are plain while strings and bytes are quoted, so the string
// "12" stays distinct from the integer 12 in YAML text.
constexpr uint8_t k_plain = zrn_node_flags(ZARNEL_NODE_SCALAR, ZARNEL_STYLE_PLAIN, true, false);
constexpr uint8_t k_quoted = zrn_node_flags(ZARNEL_NODE_SCALAR, ZARNEL_STYLE_DOUBLE_QUOTED, false, false);

zrn_dom_builder *builder_of(void *user) noexcept {
  return static_cast<zrn_dom_builder *>(user);
}

// Gives node its tag text; 0, or -1 when the arena or the props table cannot grow.
int set_tag(zrn_dom *s, uint32_t node, const char *tags, uint32_t tags_len) noexcept {
  zrn_props props{0, 0};
  if (zrn_dom_str_put(s, tags, tags_len, &props.tag) < 0) return -1;
  return dom_attach_props(s, node, props);
}

// Appends and places a scalar: 1, or 0 on any refusal.
int place_scalar(zrn_dom_builder *b, uint8_t flags, uint8_t tag_id, zrn_span value, const char *tags,
                 uint32_t tags_len) noexcept {
  zrn_dom *s = &b->store;
  // The node is tagged before it is placed, so a refused tag leaves no partly made node at the
  // builder's position.
  const uint32_t node = dom_append_leaf(s, flags, tag_id, 0, value);
  if (node == ZRN_NONE) return 0;
  if (tags_len && set_tag(s, node, tags, tags_len) < 0) return 0;
  return dom_place(b, node) < 0 ? 0 : 1;
}

int sink_text(void *user, const char *text, uint32_t len, unsigned tag_id, int, const char *tags,
              uint32_t tags_len) noexcept {
  // sink_int and sink_float pass text held in their own stack buffers, so the bytes must go into
  // the store. Empty text keeps the zero span and takes no room there.
  zrn_dom_builder *b = builder_of(user);
  zrn_span value = 0;
  if (len && zrn_dom_str_put(&b->store, text, len, &value) < 0) return 0;
  return place_scalar(b, k_plain, static_cast<uint8_t>(tag_id), value, tags, tags_len);
}

int sink_int(void *user, int negative, uint64_t magnitude, unsigned high, const char *tags,
             uint32_t tags_len) noexcept {
  // The digits are written from text + 1, leaving the first byte free for a sign. For magnitude
  // 42, a negative value starts at text with length 3 ("-42"), a positive one at text + 1 with
  // length 2 ("42"). No terminator is needed, since the length travels with the pointer.
  char text[1 + CBOR_U65_DIGITS];
  text[0] = '-';
  const size_t digits = cbor_u65dec(magnitude, high, text + 1);
  const char *start = negative ? text : text + 1;
  const auto len = static_cast<uint32_t>(negative ? digits + 1 : digits);
  return sink_text(user, start, len, ZARNEL_TAG_INT, 0, tags, tags_len);
}

int sink_float(void *user, double value, int is_key, const char *tags, uint32_t tags_len) noexcept {
  char text[ZRN_D2S_MAX];
  // YAML's spellings: they read back as the same float, and JSON output writes them as null.
  if (std::isnan(value)) return sink_text(user, ".nan", 4, ZARNEL_TAG_FLOAT, is_key, tags, tags_len);
  if (std::isinf(value))
    return value > 0 ? sink_text(user, ".inf", 4, ZARNEL_TAG_FLOAT, is_key, tags, tags_len)
                     : sink_text(user, "-.inf", 5, ZARNEL_TAG_FLOAT, is_key, tags, tags_len);
  // NaN and the infinities have returned above, so the shortest-digits conversion sees finite
  // values only.
  const size_t len = zrn_d2s_shortest(text, value);
  if (len == 0) return 0;
  return sink_text(user, text, static_cast<uint32_t>(len), ZARNEL_TAG_FLOAT, is_key, tags, tags_len);
}

int sink_str(void *user, const char *bytes, uint32_t len, int in_place, int, const char *tags,
             uint32_t tags_len) noexcept {
  zrn_dom_builder *b = builder_of(user);
  zrn_span value;
  // in_place says whether the bytes lie in the store's source and can be referenced there. A
  // string joined from chunks sits in the decoder's buffer instead.
  if (dom_text_span(&b->store, bytes, len, in_place != 0, &value) < 0) return 0;
  return place_scalar(b, k_quoted, ZARNEL_TAG_STR, value, tags, tags_len);
}

// A byte string as a !!binary scalar of its base64 text, so that it stays
// bytes when encoded again and never puts raw bytes into text output.
int sink_bytes(void *user, const char *bytes, uint32_t len, int, int, const char *tags,
               uint32_t tags_len) noexcept {
  zrn_dom_builder *b = builder_of(user);
  zrn_dom *s = &b->store;
  zrn_span value = 0;
  const uint64_t text_len = cbor_base64_len(len);
  if (text_len) {
    // Room is made first, because growing may move s->strings; the base64 then goes straight to
    // its end with no temporary buffer. The span has to be made before strings_len advances: with
    // strings_len 100 and text_len 8 it starts at 100, and the next text at 108.
    if (dom_str_room(s, text_len) < 0) return 0;
    cbor_base64_encode(reinterpret_cast<const uint8_t *>(bytes), len, s->strings + s->strings_len);
    value = zrn_span_make(s->strings_len, text_len, true);
    s->strings_len += static_cast<uint32_t>(text_len);
  }
  // Tags from the input replace the default URI, but the node keeps ZARNEL_TAG_BINARY either way.
  if (!tags_len) {
    tags = k_cbor_binary_uri;
    tags_len = k_cbor_binary_uri_len;
  }
  return place_scalar(b, k_quoted, ZARNEL_TAG_BINARY, value, tags, tags_len);
}

// The announced item count is ignored, so containers of definite and indefinite length are built
// alike.
int sink_open(void *user, int is_map, uint64_t, const char *tags, uint32_t tags_len) noexcept {
  zrn_dom_builder *b = builder_of(user);
  zrn_dom *s = &b->store;
  const unsigned kind = is_map ? ZARNEL_NODE_MAPPING : ZARNEL_NODE_SEQUENCE;
  const uint32_t node = dom_append(s, kind);
  if (node == ZRN_NONE) return 0;
  s->nodes[node].flags = zrn_node_flags(kind, 0, false, true);
  if (tags_len && set_tag(s, node, tags, tags_len) < 0) return 0;
  // The container is placed while its parent is still on top of the stack, and pushed afterwards
  // so that the following items land inside it. The push reports no failure; the depth limit
  // passed to the decoder is what keeps the stack within bounds.
  if (dom_place(b, node) < 0) return 0;
  dom_push_kind(b, node, kind);
  return 1;
}

int sink_close(void *user, int) noexcept {
  // Closing only pops, so it must be matched with one successful sink_open.
  --builder_of(user)->stack_depth;
  return 1;
}

}  // namespace

zrn_cbor_sink cbor_dom_sink(zrn_dom_builder *builder) noexcept {
  // The initializer is positional and must follow the field order of zrn_cbor_sink. The sink holds
  // the builder's pointer, which comes back as user in each callback, so the builder must outlive
  // it.
  return {builder, sink_text, sink_int, sink_float, sink_str, sink_bytes, sink_open, sink_close};
}

extern "C" ZARNEL_API int zrn_cbor_decode_dom_sink(zrn_dom_builder *builder, const char *data, size_t len,
                                                   int strict, size_t *end_pos) {
  // Null data is accepted when len is 0.
  if (!builder || (!data && len)) {
    zrn_error_set(zrn_tls_error(), 1, 0, 0, 0, "cbor decode: a builder and data are required");
    return ZARNEL_ERR_ARGUMENT;
  }
  // This has to come before len is narrowed to 32 bits below.
  if (const int st = zrn_check_text_length(len); st != ZARNEL_OK) return st;
  uint64_t offset;
  // Definite strings become spans of the source: the bytes must lie in it.
  if (len && !dom_in_source(&builder->store, data, static_cast<uint32_t>(len), &offset)) {
    zrn_error_set(zrn_tls_error(), 1, 0, 0, 0, "cbor decode: the bytes lie outside the store's source");
    return ZARNEL_ERR_ARGUMENT;
  }
  // The builder may already stand inside open containers, so the decoder gets only the levels
  // left: with 3 open, ZRN_NESTING_MAX - 3. A full stack is refused even for a lone scalar,
  // because the decoder's limit must be at least 1.
  const int room = ZRN_NESTING_MAX - builder->stack_depth;
  if (room <= 0) {
    zrn_error_set(zrn_tls_error(), 1, 0, 0, 0, "CBOR nesting exceeds the depth guard at byte 0");
    return ZARNEL_ERR_DEPTH;
  }
  const zrn_cbor_sink sink = cbor_dom_sink(builder);
  return zrn_cbor_decode_limited(data, len, strict, end_pos, &sink, room);
}
