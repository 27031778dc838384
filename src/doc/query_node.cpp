// Node queries: kind, texts, style, tags and anchors.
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

}  // namespace

extern "C" {

ZARNEL_API uint32_t zarnel_node_id(const zarnel_node *node) {
  return node ? node->index : 0xFFFFFFFFu;
}

ZARNEL_API int zarnel_node_kind(const zarnel_node *node) {
  const zrn_dom *s = zrn_handle_store(node);
  return s ? static_cast<int>(zrn_node_kind(s->nodes[node->index])) : 0;
}

ZARNEL_API const char *zarnel_node_value(const zarnel_node *node, size_t *len) {
  const zrn_dom *s = zrn_handle_store(node);
  if (!s) return none(len);
  const zrn_node &n = s->nodes[node->index];
  unsigned kind = zrn_node_kind(n);
  // Sequences and mappings have no text to give. An empty scalar still passes this test and goes
  // to span_text with length 0, so emptiness alone is not reported through none().
  if (kind != ZARNEL_NODE_SCALAR && kind != ZARNEL_NODE_ALIAS) return none(len);
  return span_text(s, n.value, len);
}

ZARNEL_API int zarnel_node_style(const zarnel_node *node) {
  const zrn_dom *s = zrn_handle_store(node);
  return s ? static_cast<int>(zrn_node_style(s->nodes[node->index])) : 0;
}

ZARNEL_API const char *zarnel_node_tag(const zarnel_node *node, size_t *len) {
  const zrn_dom *s = zrn_handle_store(node);
  const zrn_span tag = s ? zrn_node_tag(s, s->nodes[node->index]) : 0;
  // This test also covers a missing store: span 0 must have length 0, or span_text would run with
  // a null s.
  if (zrn_span_len(tag) == 0) return none(len);
  return span_text(s, tag, len);
}

ZARNEL_API int zarnel_node_tag_id(const zarnel_node *node) {
  const zrn_dom *s = zrn_handle_store(node);
  if (!s) return ZARNEL_TAG_NONE;
  const zrn_node &n = s->nodes[node->index];
  // Collections answer by kind alone, even when they carry an explicit tag, whose text
  // zarnel_node_tag still returns. Scalars and aliases answer with the stored id.
  switch (zrn_node_kind(n)) {
    case ZARNEL_NODE_SEQUENCE:
      return ZARNEL_TAG_SEQ;
    case ZARNEL_NODE_MAPPING:
      return ZARNEL_TAG_MAP;
    default:
      return n.tag_id;
  }
}

ZARNEL_API const char *zarnel_node_anchor(const zarnel_node *node, size_t *len) {
  const zrn_dom *s = zrn_handle_store(node);
  const zrn_span anchor = s ? zrn_node_anchor(s, s->nodes[node->index]) : 0;
  if (zrn_span_len(anchor) == 0) return none(len);
  return span_text(s, anchor, len);
}

}  // extern "C"
