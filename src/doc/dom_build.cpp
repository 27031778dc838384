// The node-store sink: generic events and the block and scalar fast callbacks.
#include "core/error.h"
#include "doc/dom.h"

namespace {

int nomem(zrn_dom_builder *b) noexcept {
  return dom_fail(b, ZRN_ERR_NOMEM);
}

constexpr uint8_t k_plain_flags = zrn_node_flags(ZARNEL_NODE_SCALAR, ZARNEL_STYLE_PLAIN, true, false);
constexpr uint8_t k_double_quoted_flags =
    zrn_node_flags(ZARNEL_NODE_SCALAR, ZARNEL_STYLE_DOUBLE_QUOTED, false, false);

// A plain scalar of a block fast path, its tag resolved by the store's schema.
uint32_t plain_scalar(zrn_dom *s, const zrn_slice &text, bool source_ok) noexcept {
  zrn_span value;
  if (dom_text_span(s, text.ptr, text.len, source_ok, &value) < 0) return ZRN_NONE;
  return dom_append_leaf(s, k_plain_flags, dom_resolve(s, text.ptr, text.len), 0, value);
}

// A double-quoted scalar in the source without escapes: a string by its style.
uint32_t quoted_scalar(zrn_dom *s, const zrn_slice &text) noexcept {
  zrn_span value;
  if (dom_text_span(s, text.ptr, text.len, true, &value) < 0) return ZRN_NONE;
  return dom_append_leaf(s, k_double_quoted_flags, ZARNEL_TAG_STR, 0, value);
}

// A plain sequence item by the general steps.
[[gnu::noinline]] int block_item(zrn_dom_builder *b, const zrn_block_value *item) noexcept {
  const uint32_t i = plain_scalar(&b->store, item->value, item->in_source != 0);
  return i == ZRN_NONE || dom_place(b, i) < 0 ? nomem(b) : 1;
}

// A scalar and its properties, the arena filled in the order tag, anchor, text.
[[gnu::noinline]] int scalar(zrn_dom_builder *b, const zrn_slice &value, const zrn_slice &tag,
                             const zrn_slice &anchor, uint32_t anchor_id, unsigned tag_id, uint8_t flags,
                             bool in_source) noexcept {
  zrn_dom *s = &b->store;
  zrn_props props;
  zrn_span text;
  if (dom_prop_spans(s, tag, anchor, in_source, &props) < 0 ||
      dom_text_span(s, value.ptr, value.len, in_source, &text) < 0)
    return nomem(b);
  const uint32_t i = dom_append_leaf(s, flags, static_cast<uint8_t>(tag_id), 0, text);
  if (i == ZRN_NONE || dom_attach_props(s, i, props) < 0) return nomem(b);
  if (anchor_id && dom_anchor_set(s, anchor_id, i) < 0) return nomem(b);
  return dom_place(b, i) < 0 ? nomem(b) : 0;
}

// A collection with neither tag nor anchor inside another, the array with
// room for it: written and linked in place.
[[gnu::always_inline]] inline bool bare_collection_start(zrn_dom_builder *b, const zrn_event *ev,
                                                         unsigned kind) noexcept {
  zrn_dom *s = &b->store;
  const int32_t d = b->stack_depth;
  if ((ev->tag.len | ev->anchor.len | ev->anchor_id) || d == 0 ||
      d >= ZRN_NESTING_MAX || s->node_count == s->node_cap)
    return false;
  const uint32_t i = s->node_count++;
  dom_write_collection(s, i, zrn_node_flags(kind, ev->style, false, ev->flow), ev->tag_id);
  dom_place_inside(b, i);
  dom_push_kind(b, i, kind);
  return true;
}

// The general steps, out of line like alias below, so that the event switch
// saves no registers on the way to the common events.
[[gnu::noinline]] int collection_start(zrn_dom_builder *b, const zrn_event *ev, unsigned kind) noexcept {
  zrn_dom *s = &b->store;
  if (b->stack_depth >= ZRN_NESTING_MAX) return dom_fail(b, ZRN_ERR_DEPTH);
  uint32_t i = dom_open_node(s, kind, ev->tag, ev->anchor, ev->in_source, ev->style, false, ev->flow);
  if (i == ZRN_NONE) return nomem(b);
  s->nodes[i].tag_id = ev->tag_id;
  if (ev->anchor_id && dom_anchor_set(s, ev->anchor_id, i) < 0) return nomem(b);
  if (dom_place(b, i) < 0) return nomem(b);
  dom_push(b, i);
  return 0;
}

[[gnu::noinline]] int alias(zrn_dom_builder *b, const zrn_event *ev) noexcept {
  zrn_dom *s = &b->store;
  uint32_t target = dom_anchor_get(s, ev->anchor_id);
  if (target == ZRN_NONE) return dom_fail(b, ZRN_ERR_ALIAS);
  uint32_t i = dom_open_node(s, ZARNEL_NODE_ALIAS, ev->tag, ev->anchor, ev->in_source, ev->style,
                             ev->implicit, ev->flow);
  zrn_span name;
  if (i == ZRN_NONE || dom_text_span(s, ev->value.ptr, ev->value.len, ev->in_source, &name) < 0)
    return nomem(b);
  zrn_node &n = s->nodes[i];
  n.value = name;
  n.tag_id = ev->tag_id;
  n.count = target;
  return dom_place(b, i) < 0 ? nomem(b) : 0;
}

[[gnu::always_inline]] inline int start_event(zrn_dom_builder *b, const zrn_event *ev, unsigned kind) noexcept {
  return bare_collection_start(b, ev, kind) ? 0 : collection_start(b, ev, kind);
}

}  // namespace

int zrn_dom_on_event(void *builder, const zrn_event *ev) noexcept {
  auto *b = static_cast<zrn_dom_builder *>(builder);
  switch (ev->kind) {
    case ZARNEL_EVENT_STREAM_START:
    case ZARNEL_EVENT_DOCUMENT_START:
    case ZARNEL_EVENT_DOCUMENT_END:
      // Anchors never reach across documents.
      dom_anchors_clear(&b->store);
      return 0;
    case ZARNEL_EVENT_STREAM_END:
      return 0;
    // Each kind a case of its own, so that its start is built with the kind known.
    case ZARNEL_EVENT_SEQUENCE_START:
      return start_event(b, ev, ZARNEL_NODE_SEQUENCE);
    case ZARNEL_EVENT_MAPPING_START:
      return start_event(b, ev, ZARNEL_NODE_MAPPING);
    case ZARNEL_EVENT_SEQUENCE_END:
    case ZARNEL_EVENT_MAPPING_END:
      if (b->stack_depth == 0) return dom_fail(b, ZRN_ERR_INTERNAL);
      b->stack_depth--;
      return 0;
    case ZARNEL_EVENT_SCALAR:
      return scalar(b, ev->value, ev->tag, ev->anchor, ev->anchor_id, ev->tag_id,
                    zrn_node_flags(ZARNEL_NODE_SCALAR, ev->style, ev->implicit != 0, ev->flow != 0),
                    ev->in_source != 0);
    case ZARNEL_EVENT_ALIAS:
      return alias(b, ev);
    default:
      return dom_fail(b, ZRN_ERR_INTERNAL);
  }
}

int dom_on_scalar(void *builder, const zrn_slice *value, const zrn_slice *tag, const zrn_slice *anchor,
                  unsigned anchor_id, unsigned tag_id, unsigned style, unsigned implicit, unsigned flow,
                  unsigned in_source) noexcept {
  auto *b = static_cast<zrn_dom_builder *>(builder);
  zrn_dom *s = &b->store;
  const uint8_t flags = zrn_node_flags(ZARNEL_NODE_SCALAR, style, implicit != 0, flow != 0);
  // Most scalars have no properties, lie in the source and go into a
  // collection with room for them: built without a call, so that this step
  // saves no registers. Everything else takes the general step.
  uint64_t offset;
  if (!(tag->len | anchor->len | anchor_id) && in_source && value->len && b->stack_depth > 0 &&
      s->node_count < s->node_cap && dom_in_source(s, value->ptr, value->len, &offset)) {
    const uint32_t i = s->node_count++;
    dom_write_leaf(s, i, flags, static_cast<uint8_t>(tag_id), 0, zrn_span_make(offset, value->len, false));
    dom_place_inside(b, i);
    return 0;
  }
  return scalar(b, *value, *tag, *anchor, anchor_id, tag_id, flags, in_source != 0);
}

int dom_on_block_open(void *builder, const zrn_slice *key, unsigned, unsigned, uint64_t) noexcept {
  auto *b = static_cast<zrn_dom_builder *>(builder);
  zrn_dom *s = &b->store;
  if (b->stack_depth >= ZRN_NESTING_MAX) return 0;
  uint32_t map = dom_append(s, ZARNEL_NODE_MAPPING);
  if (map == ZRN_NONE || dom_place(b, map) < 0) return nomem(b);
  dom_push(b, map);
  uint32_t k = plain_scalar(s, *key, true);
  if (k == ZRN_NONE || dom_place(b, k) < 0) {
    b->stack_depth--;
    return nomem(b);
  }
  return 1;
}

int dom_on_block_item(void *builder, const zrn_block_value *item, const zrn_slice *) noexcept {
  auto *b = static_cast<zrn_dom_builder *>(builder);
  zrn_dom *s = &b->store;
  const zrn_slice &text = item->value;
  // Most items lie in the source, go into a sequence and find room in the
  // array; the node is written and linked first and the resolver asked last,
  // so that only the store and the node are kept across its call.
  uint64_t offset;
  if (item->in_source && text.len && s->node_count < s->node_cap && dom_in_sequence(b) &&
      dom_in_source(s, text.ptr, text.len, &offset)) {
    const uint32_t i = s->node_count++;
    dom_write_leaf(s, i, k_plain_flags, 0, 0, zrn_span_make(offset, text.len, false));
    dom_place_item(b, i);
    s->nodes[i].tag_id = dom_resolve(s, text.ptr, text.len);
    return 1;
  }
  return block_item(b, item);
}

namespace {

// A one-line pair whose key is plain, or else double-quoted (a string by its style).
int block_pair(zrn_dom_builder *b, const zrn_slice &key, bool quoted_key, const zrn_block_value *value) noexcept {
  zrn_dom *s = &b->store;
  uint32_t k = quoted_key ? quoted_scalar(s, key) : plain_scalar(s, key, true);
  if (k == ZRN_NONE) return nomem(b);
  const uint32_t v = plain_scalar(s, value->value, value->in_source != 0);
  return v == ZRN_NONE || dom_place_pair(b, k, v) < 0 ? nomem(b) : 1;
}

}  // namespace

int dom_on_block_pair(void *builder, const zrn_slice *key, const zrn_block_value *value, unsigned, unsigned,
                      unsigned) noexcept {
  return block_pair(static_cast<zrn_dom_builder *>(builder), *key, value->key_quoted != 0, value);
}

zrn_sink zrn_dom_sink(zrn_dom_builder *builder, bool fast) noexcept {
  dom_child_cache_drop(&builder->store);
  zrn_sink sink{};
  // The store keeps no positions: errors carry their own.
  sink.needs = ZRN_NEED_TAG_IDS | ZRN_NEED_QUOTED_PAIRS;
  sink.on_event = builder->schema_by_directive ? dom_on_event_by_directive : zrn_dom_on_event;
  sink.user = builder;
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
