// The node-store sink: generic events and the block and scalar fast callbacks.
#include "core/error.h"
#include "doc/dom.h"

namespace {

int nomem(zrn_dom *s) noexcept {
  return dom_fail(s, ZRN_ERR_NOMEM);
}

void push(zrn_dom *s, uint32_t node) noexcept {
  int32_t d = ++s->stack_depth;
  s->stack[d] = node;
  s->key_pending[d] = 0;
}

// A plain scalar of a block fast path, its tag resolved by the store's schema.
uint32_t plain_scalar(zrn_dom *s, const zrn_slice &text, bool source_ok) noexcept {
  uint32_t i = dom_append(s, ZARNEL_NODE_SCALAR);
  if (i == ZRN_NONE) return ZRN_NONE;
  zrn_span value;
  if (dom_text_span(s, text.ptr, text.len, source_ok, &value) < 0) return ZRN_NONE;
  zrn_node &n = s->nodes[i];
  n.flags = zrn_node_flags(ZARNEL_NODE_SCALAR, ZARNEL_STYLE_PLAIN, true, false);
  n.value = value;
  n.tag_id = dom_resolve(s, text.ptr, text.len);
  return i;
}

struct scalar_props {
  zrn_slice value, tag, anchor;
  uint32_t anchor_id;
  unsigned tag_id, style;
  bool implicit, flow, in_source;
};

int scalar(zrn_dom *s, const scalar_props &p) noexcept {
  uint32_t i =
      dom_open_node(s, ZARNEL_NODE_SCALAR, p.tag, p.anchor, p.in_source, p.style, p.implicit, p.flow);
  zrn_span value;
  if (i == ZRN_NONE || dom_text_span(s, p.value.ptr, p.value.len, p.in_source, &value) < 0) return nomem(s);
  s->nodes[i].value = value;
  s->nodes[i].tag_id = static_cast<uint8_t>(p.tag_id);
  if (p.anchor_id && dom_anchor_set(s, p.anchor_id, i) < 0) return nomem(s);
  return dom_place(s, i) < 0 ? nomem(s) : 0;
}

int collection_start(zrn_dom *s, const zrn_event *ev, unsigned kind) noexcept {
  if (s->stack_depth >= static_cast<int32_t>(ZRN_DOM_DEPTH_MAX)) return dom_fail(s, ZRN_ERR_DEPTH);
  uint32_t i = dom_open_node(s, kind, ev->tag, ev->anchor, ev->in_source, ev->style, false, ev->flow);
  if (i == ZRN_NONE) return nomem(s);
  s->nodes[i].tag_id = ev->tag_id;
  if (ev->anchor_id && dom_anchor_set(s, ev->anchor_id, i) < 0) return nomem(s);
  if (dom_place(s, i) < 0) return nomem(s);
  push(s, i);
  return 0;
}

int alias(zrn_dom *s, const zrn_event *ev) noexcept {
  uint32_t target = dom_anchor_get(s, ev->anchor_id);
  if (target == ZRN_NONE) return dom_fail(s, ZRN_ERR_ALIAS);
  uint32_t i = dom_open_node(s, ZARNEL_NODE_ALIAS, ev->tag, ev->anchor, ev->in_source, ev->style,
                             ev->implicit, ev->flow);
  zrn_span name;
  if (i == ZRN_NONE || dom_text_span(s, ev->value.ptr, ev->value.len, ev->in_source, &name) < 0)
    return nomem(s);
  zrn_node &n = s->nodes[i];
  n.value = name;
  n.tag_id = ev->tag_id;
  n.count = target;
  return dom_place(s, i) < 0 ? nomem(s) : 0;
}

}  // namespace

int zrn_dom_on_event(void *store, const zrn_event *ev) noexcept {
  auto *s = static_cast<zrn_dom *>(store);
  switch (ev->kind) {
    case ZARNEL_EVENT_STREAM_START:
    case ZARNEL_EVENT_DOCUMENT_START:
    case ZARNEL_EVENT_DOCUMENT_END:
      // Anchors never reach across documents.
      dom_anchors_clear(s);
      return 0;
    case ZARNEL_EVENT_STREAM_END:
      return 0;
    case ZARNEL_EVENT_SEQUENCE_START:
      return collection_start(s, ev, ZARNEL_NODE_SEQUENCE);
    case ZARNEL_EVENT_MAPPING_START:
      return collection_start(s, ev, ZARNEL_NODE_MAPPING);
    case ZARNEL_EVENT_SEQUENCE_END:
    case ZARNEL_EVENT_MAPPING_END:
      if (s->stack_depth == 0) return dom_fail(s, ZRN_ERR_INTERNAL);
      s->stack_depth--;
      return 0;
    case ZARNEL_EVENT_SCALAR:
      return scalar(s, {ev->value, ev->tag, ev->anchor, ev->anchor_id, ev->tag_id, ev->style,
                        ev->implicit != 0, ev->flow != 0, ev->in_source != 0});
    case ZARNEL_EVENT_ALIAS:
      return alias(s, ev);
    default:
      return dom_fail(s, ZRN_ERR_INTERNAL);
  }
}

int dom_on_scalar(void *store, const zrn_slice *value, const zrn_slice *tag, const zrn_slice *anchor,
                  unsigned anchor_id, unsigned tag_id, unsigned style, unsigned implicit, unsigned flow,
                  unsigned in_source) noexcept {
  return scalar(static_cast<zrn_dom *>(store),
                {*value, *tag, *anchor, anchor_id, tag_id, style, implicit != 0, flow != 0, in_source != 0});
}

int dom_on_block_open(void *store, const zrn_slice *key, unsigned, unsigned, uint64_t) noexcept {
  auto *s = static_cast<zrn_dom *>(store);
  if (s->stack_depth >= static_cast<int32_t>(ZRN_DOM_DEPTH_MAX)) return 0;
  uint32_t map = dom_append(s, ZARNEL_NODE_MAPPING);
  if (map == ZRN_NONE || dom_place(s, map) < 0) return nomem(s);
  push(s, map);
  uint32_t k = plain_scalar(s, *key, true);
  if (k == ZRN_NONE || dom_place(s, k) < 0) {
    s->stack_depth--;
    return nomem(s);
  }
  return 1;
}

int dom_on_block_item(void *store, const zrn_block_value *item, const zrn_slice *) noexcept {
  auto *s = static_cast<zrn_dom *>(store);
  uint32_t i = plain_scalar(s, item->value, item->in_source != 0);
  if (i == ZRN_NONE || dom_place(s, i) < 0) return nomem(s);
  return 1;
}

int dom_on_block_pair(void *store, const zrn_slice *key, const zrn_block_value *value, unsigned, unsigned,
                      unsigned) noexcept {
  auto *s = static_cast<zrn_dom *>(store);
  const bool is_alias = value->kind == 3;
  uint32_t target = is_alias ? dom_anchor_get(s, value->anchor_id) : ZRN_NONE;
  // An alias the store cannot resolve is left to the general path, which reports it.
  if (is_alias && target == ZRN_NONE) return 0;
  uint32_t k = plain_scalar(s, *key, true);
  if (k == ZRN_NONE || dom_place(s, k) < 0) return nomem(s);
  uint32_t v;
  if (is_alias) {
    v = dom_append(s, ZARNEL_NODE_ALIAS);
    zrn_span name;
    if (v == ZRN_NONE || dom_text_span(s, value->value.ptr, value->value.len, true, &name) < 0)
      return nomem(s);
    s->nodes[v].value = name;
    s->nodes[v].count = target;
  } else {
    const bool anchored = value->kind == 4;
    const bool source_ok = value->in_source != 0;
    v = dom_open_node(s, ZARNEL_NODE_SCALAR, zrn_slice{}, anchored ? value->anchor : zrn_slice{}, source_ok,
                      ZARNEL_STYLE_PLAIN, true, false);
    zrn_span text;
    if (v == ZRN_NONE || dom_text_span(s, value->value.ptr, value->value.len, source_ok, &text) < 0)
      return nomem(s);
    s->nodes[v].value = text;
    s->nodes[v].tag_id = dom_resolve(s, value->value.ptr, value->value.len);
    if (anchored && value->anchor_id && dom_anchor_set(s, value->anchor_id, v) < 0) return nomem(s);
  }
  return dom_place(s, v) < 0 ? nomem(s) : 1;
}

zrn_sink zrn_dom_sink(zrn_dom *store, bool fast) noexcept {
  zrn_sink sink{};
  sink.on_event = zrn_dom_on_event;
  sink.user = store;
  if (fast) {
    sink.on_flow_build = dom_on_flow_build;
    sink.on_flow_commit = dom_on_flow_commit;
    sink.on_flow_rollback = dom_on_flow_rollback;
    sink.on_block_pair = dom_on_block_pair;
    sink.on_block_open = dom_on_block_open;
    sink.on_block_item = dom_on_block_item;
    sink.on_scalar = dom_on_scalar;
  }
  return sink;
}
