// Node queries: kind, texts, style, tags and anchors. Each answer takes the
// node to answer for, null for a bad handle or an alias that leads nowhere.
#include "doc/handle.h"

namespace {

// A null len is allowed for callers that want only the pointer; the length always comes from the
// span itself.
const char *span_text(const zrn_dom *s, zrn_span span, size_t *len) noexcept {
  if (len) *len = zrn_span_len(span);
  return zrn_dom_text(s, span);
}

// Zeroes the length as well as returning null, so a caller that looks only at *len sees an empty
// text and not a leftover value.
const char *none(size_t *len) noexcept {
  if (len) *len = 0;
  return nullptr;
}

[[gnu::always_inline]] inline int kind_of(const zrn_dom *, const zrn_node *n, uint32_t) noexcept {
  return n ? static_cast<int>(zrn_node_kind(*n)) : ZARNEL_NODE_INVALID;
}

[[gnu::always_inline]] inline const char *value_of(const zrn_dom *s, const zrn_node *n, uint32_t,
                                                   size_t *len) noexcept {
  if (!n || zrn_node_is_collection(*n)) return none(len);
  return span_text(s, n->value, len);
}

[[gnu::always_inline]] inline int style_of(const zrn_dom *, const zrn_node *n, uint32_t) noexcept {
  return n ? static_cast<int>(zrn_node_style(*n)) : 0;
}

[[gnu::always_inline]] inline const char *tag_of(const zrn_dom *s, const zrn_node *n, uint32_t,
                                                 size_t *len) noexcept {
  const zrn_span tag = n ? zrn_node_tag(s, *n) : 0;
  if (zrn_span_len(tag) == 0) return none(len);
  return span_text(s, tag, len);
}

[[gnu::always_inline]] inline int tag_id_of(const zrn_dom *, const zrn_node *n, uint32_t) noexcept {
  if (!n) return ZARNEL_TAG_NONE;
  switch (zrn_node_kind(*n)) {
    case ZARNEL_NODE_SEQUENCE:
      return ZARNEL_TAG_SEQ;
    case ZARNEL_NODE_MAPPING:
      return ZARNEL_TAG_MAP;
    default:
      return n->tag_id;
  }
}

}  // namespace

extern "C" {

ZARNEL_API uint32_t zarnel_node_id(const zarnel_node *node) {
  return node ? node->index : 0xFFFFFFFFu;
}

ZARNEL_API int zarnel_node_kind(const zarnel_node *node) {
  return zrn_answer<kind_of>(node);
}

ZARNEL_API const char *zarnel_node_value(const zarnel_node *node, size_t *len) {
  return zrn_answer<value_of>(node, len);
}

ZARNEL_API int zarnel_node_style(const zarnel_node *node) {
  return zrn_answer<style_of>(node);
}

ZARNEL_API const char *zarnel_node_tag(const zarnel_node *node, size_t *len) {
  return zrn_answer<tag_of>(node, len);
}

ZARNEL_API int zarnel_node_tag_id(const zarnel_node *node) {
  return zrn_answer<tag_id_of>(node);
}

// An anchor names the node that carries it, so an alias answers with its own
// (none) even when the document follows aliases.
ZARNEL_API const char *zarnel_node_anchor(const zarnel_node *node, size_t *len) {
  const zrn_dom *s = zrn_handle_store(node);
  const zrn_span anchor = s ? zrn_node_anchor(s, s->nodes[node->index]) : 0;
  if (zrn_span_len(anchor) == 0) return none(len);
  return span_text(s, anchor, len);
}

}  // extern "C"
