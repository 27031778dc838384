// The builder that fills the node store from the engine's events: placing
// each node where the builder stands, and the sink it offers the engine.
#pragma once

#include <cstdint>

#include "doc/store.h"
#include "engine/events.h"

// MARK: the builder's hot steps, inline

// The spans of an event's properties: the tag always copied, the anchor
// referenced in the source when source_ok allows. 0, or -1 when a copy fails.
inline int dom_prop_spans(zrn_dom *s, zrn_slice tag, zrn_slice anchor, bool source_ok,
                          zrn_props *out) noexcept {
  *out = {0, 0};
  if (tag.len && zrn_dom_str_put(s, tag.ptr, tag.len, &out->tag) < 0) return -1;
  if (anchor.len && dom_text_span(s, anchor.ptr, anchor.len, source_ok, &out->anchor) < 0) return -1;
  return 0;
}

// A fresh node with the properties of an event. ZRN_NONE on failure.
inline uint32_t dom_open_node(zrn_dom *s, unsigned kind, zrn_slice tag, zrn_slice anchor, bool source_ok,
                              unsigned style, bool implicit, bool flow) noexcept {
  zrn_props props;
  if (dom_prop_spans(s, tag, anchor, source_ok, &props) < 0) return ZRN_NONE;
  const uint32_t i = dom_append(s, kind);
  if (i == ZRN_NONE) [[unlikely]]
    return ZRN_NONE;
  s->nodes[i].flags = zrn_node_flags(kind, style, implicit, flow);
  return dom_attach_props(s, i, props) < 0 ? ZRN_NONE : i;
}

// What the next node placed at a level of the builder's stack becomes.
// Level 0, where roots go, is DOM_SLOT_ROOT from the builder's start on.
enum dom_slot : uint8_t { DOM_SLOT_ROOT, DOM_SLOT_KEY, DOM_SLOT_VALUE, DOM_SLOT_ITEM };

// The store being filled and where the builder stands in it. It lives only
// for the run that builds a document, which then moves the store out
// (zrn_dom_builder_finish), so that documents carry none of the builder's levels.
struct zrn_dom_builder {
  // First, so that the callbacks reach the store's fields at the offsets
  // they would in a store of its own, through the one pointer.
  zrn_dom store;
  // Record code of the builder's refusal (out of memory, depth, or an event
  // it cannot take), so that the run's caller can report it; 0 when none.
  uint32_t failure;
  // Each document read by the schema its %YAML directive chooses: while it
  // is built, the store's schema is the document's.
  uint8_t schema_by_directive;
  uint8_t flow_pending;       // a flow collection built ahead awaits commit or rollback
  uint32_t flow_saved_count;  // the node count before it was built
  uint32_t flow_saved_len;    // the arena's length before it
  uint32_t flow_saved_props;  // the props count before it
  uint32_t flow_root;         // its node
  uint32_t flow_anchor;       // its anchor id, 0 for none
  int32_t stack_depth;        // collections open, 0 at the roots
  uint32_t stack[ZRN_NESTING_MAX + 1];        // the node of each open collection, by level
  uint8_t slot[ZRN_NESTING_MAX + 1];          // a dom_slot per level: what the next node placed there becomes
  uint32_t pending_key[ZRN_NESTING_MAX + 1];  // per mapping level in DOM_SLOT_VALUE: the key placed
};

// Sets up a builder over an empty store; 0, or -1 when out of memory.
int zrn_dom_builder_init(zrn_dom_builder *b, const zrn_allocator *alloc) noexcept;
// The built store in a record of its own; null when out of memory. The builder holds nothing after it.
zrn_dom *zrn_dom_builder_finish(zrn_dom_builder *b) noexcept;
// Releases the store of a builder that is not finished.
void zrn_dom_builder_abandon(zrn_dom_builder *b) noexcept;

// Makes a collection node the level the builder places into; its kind is
// noted there, so that placing never reads the parent node again.
inline void dom_push_kind(zrn_dom_builder *b, uint32_t node, unsigned kind) noexcept {
  const int32_t d = ++b->stack_depth;
  b->stack[d] = node;
  b->slot[d] = kind == ZARNEL_NODE_MAPPING ? DOM_SLOT_KEY : DOM_SLOT_ITEM;
}

inline void dom_push(zrn_dom_builder *b, uint32_t node) noexcept {
  dom_push_kind(b, node, zrn_node_kind(b->store.nodes[node]));
}

// Whether the builder stands in a sequence, where every node placed is an item.
inline bool dom_in_sequence(const zrn_dom_builder *b) noexcept {
  return b->slot[b->stack_depth] == DOM_SLOT_ITEM;
}

// The builder places only nodes it has just made, so none has a next sibling
// yet; and it fills a store nothing reads before it is done, so the child
// cache stays empty (zrn_dom_sink drops it) and is not dropped per node.

// Appends a node to the sequence the builder stands in.
inline void dom_place_item(zrn_dom_builder *b, uint32_t node) noexcept {
  dom_link_fresh(&b->store, b->stack[b->stack_depth], node, node, 1);
}

// Attaches a node where the builder stands inside a collection (depth > 0):
// the pending key of a mapping without one, the pair with that key, or a
// sequence item.
inline void dom_place_inside(zrn_dom_builder *b, uint32_t node) noexcept {
  const int32_t d = b->stack_depth;
  const uint32_t parent = b->stack[d];
  switch (b->slot[d]) {
    case DOM_SLOT_KEY:
      b->pending_key[d] = node;
      b->slot[d] = DOM_SLOT_VALUE;
      return;
    case DOM_SLOT_VALUE: {
      const uint32_t key = b->pending_key[d];
      b->slot[d] = DOM_SLOT_KEY;
      b->store.nodes[key].next_sibling = node;
      dom_link_fresh(&b->store, parent, key, node, 2);
      return;
    }
    default:
      dom_place_item(b, node);
  }
}

// Attaches a node where the builder stands: a root at depth 0, else as
// dom_place_inside. 0, or -1 when the roots array cannot grow.
inline int dom_place(zrn_dom_builder *b, uint32_t node) noexcept {
  if (b->stack_depth == 0) return dom_root_append(&b->store, node);
  dom_place_inside(b, node);
  return 0;
}

// Attaches a key and then its value where the builder stands; a mapping
// waiting for a key takes both at once. 0, or -1 as dom_place.
inline int dom_place_pair(zrn_dom_builder *b, uint32_t key, uint32_t value) noexcept {
  const int32_t d = b->stack_depth;
  if (b->slot[d] != DOM_SLOT_KEY) return dom_place(b, key) < 0 || dom_place(b, value) < 0 ? -1 : 0;
  b->store.nodes[key].next_sibling = value;
  dom_link_fresh(&b->store, b->stack[d], key, value, 2);
  return 0;
}

// MARK: building from events

int zrn_dom_on_event(void *builder, const zrn_event *event) noexcept;
int dom_on_scalar(void *builder, const zrn_slice *value, const zrn_slice *tag, const zrn_slice *anchor,
                  unsigned anchor_id, unsigned tag_id, unsigned style, unsigned implicit, unsigned flow,
                  unsigned in_source) noexcept;
int dom_on_block_open(void *builder, const zrn_slice *key, unsigned line, unsigned indent,
                      uint64_t key_offset) noexcept;
int dom_on_block_pair(void *builder, const zrn_slice *key, const zrn_block_value *value, unsigned line,
                      unsigned indent, unsigned value_column) noexcept;
int dom_on_block_item(void *builder, const zrn_block_value *item, const zrn_slice *value) noexcept;
int dom_on_flow_build(void *builder, const char *text, uint64_t start, uint64_t size, unsigned line,
                      uint64_t line_start, zrn_slice anchor, zrn_slice tag, unsigned anchor_id,
                      int depth_limit, uint64_t *end) noexcept;
int dom_on_flow_commit(void *builder) noexcept;
// The decoded text of the double-quoted content text[content, close) with
// escapes, written straight to the arena's end: 1, 0 when the finisher
// refuses an escape, or -1 when out of memory.
int dom_decoded_string(zrn_dom *store, const char *text, uint64_t content, uint64_t close,
                       zrn_span *out) noexcept;
void dom_on_flow_rollback(void *builder) noexcept;

// The builder's sink: every fast slot it offers, or only the generic
// callback when fast is false. The store's child cache is dropped here,
// once, since building changes children.
zrn_sink zrn_dom_sink(zrn_dom_builder *builder, bool fast) noexcept;

// zrn_dom_on_event under schemas chosen by %YAML directives: the store
// builds each document by its schema and keeps the range of a YAML 1.1 one.
int dom_on_event_by_directive(void *builder, const zrn_event *event) noexcept;

// Records why a builder callback refused and returns -1.
int dom_fail(zrn_dom_builder *builder, uint32_t code) noexcept;
