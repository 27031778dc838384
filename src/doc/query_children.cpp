// Walking to aliases' targets, sequence items, mapping pairs and values by
// key. Each answer takes the node to answer for (null for a bad handle or an
// alias that leads nowhere) and the handle asked, whose document new handles
// belong to.
#include "core/error.h"
#include "doc/handle.h"
#include "doc/key_index.h"

namespace {

// The node if it is of the kind, else null.
const zrn_node *of_kind(const zrn_node *n, unsigned kind) noexcept {
  return n && zrn_node_kind(*n) == kind ? n : nullptr;
}

// A new handle for index of h's document; a failed allocation is recorded.
zarnel_node *handle_for(const zarnel_node *h, uint32_t index) noexcept {
  zarnel_node *out = zrn_handle_new(h->doc, index);
  if (!out) zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
  return out;
}

// The value after the first scalar key with the text, by walking the pairs.
uint32_t walk_for_key(const zrn_dom *s, const zrn_node &map, const char *key, size_t len) noexcept {
  // The children of a mapping form one sibling chain of key, value, key, value, so each round
  // steps over two nodes. An index not below node_count ends the chain.
  for (uint32_t k = zrn_node_first(map); k < s->node_count;) {
    uint32_t v = s->nodes[k].next_sibling;
    // A key with no value after it ends the walk without a match, even if its text is the one
    // sought.
    if (v >= s->node_count) break;
    if (dom_scalar_key_is(s, k, key, len)) return v;
    k = s->nodes[v].next_sibling;
  }
  return ZRN_NONE;
}

// Null and nodes of another kind count as 0, so the result alone does not tell an empty sequence
// from something that is no sequence.
[[gnu::always_inline]] inline size_t seq_count_of(zrn_dom *, const zrn_node *n, uint32_t) noexcept {
  n = of_kind(n, ZARNEL_NODE_SEQUENCE);
  return n ? zrn_node_count(*n) : 0;
}

[[gnu::always_inline]] inline zarnel_node *seq_item_of(zrn_dom *s, const zrn_node *n, uint32_t at,
                                                       const zarnel_node *h, size_t i) noexcept {
  n = of_kind(n, ZARNEL_NODE_SEQUENCE);
  // The bound is checked while i still has its full width: cast first, an i of 4294967296 would
  // become 0 and wrongly answer with the first item.
  if (!n || i >= zrn_node_count(*n)) return nullptr;
  uint32_t count;
  uint32_t child = dom_indexed_child(s, at, static_cast<uint32_t>(i), &count);
  return child < s->node_count ? handle_for(h, child) : nullptr;
}

[[gnu::always_inline]] inline size_t map_count_of(zrn_dom *, const zrn_node *n, uint32_t) noexcept {
  n = of_kind(n, ZARNEL_NODE_MAPPING);
  // The node counts keys and values alike, so 6 children are 3 pairs.
  return n ? zrn_node_count(*n) / 2 : 0;
}

[[gnu::always_inline]] inline int map_pair_of(zrn_dom *s, const zrn_node *n, uint32_t at,
                                              const zarnel_node *h, size_t i, zarnel_node **key,
                                              zarnel_node **value) noexcept {
  n = of_kind(n, ZARNEL_NODE_MAPPING);
  // A wrong kind or an index past the last pair gives -1, while a handle that cannot be made gives
  // ZARNEL_ERR_NOMEM.
  if (!n || i >= zrn_node_count(*n) / 2) return -1;
  uint32_t count;
  // Pair i has its key at child 2 * i and its value right after: with 6 children, i = 2 reads
  // children 4 and 5, and i = 3 was refused above.
  uint32_t k = dom_indexed_child(s, at, static_cast<uint32_t>(2 * i), &count);
  uint32_t v = k < s->node_count ? s->nodes[k].next_sibling : ZRN_NONE;
  if (v >= s->node_count) return -1;
  // Either output may be null when the caller wants only the other half; no handle is made for it.
  zarnel_node *kh = key ? handle_for(h, k) : nullptr;
  zarnel_node *vh = value ? handle_for(h, v) : nullptr;
  // Both outputs are written only after this test, so a failure leaves the caller's pointers as
  // they were.
  if ((key && !kh) || (value && !vh)) return ZARNEL_ERR_NOMEM;
  if (key) *key = kh;
  if (value) *value = vh;
  return 0;
}

[[gnu::always_inline]] inline zarnel_node *map_value_of(zrn_dom *s, const zrn_node *n, uint32_t at,
                                                        const zarnel_node *h, const char *key,
                                                        size_t len) noexcept {
  n = of_kind(n, ZARNEL_NODE_MAPPING);
  if (!n || !key) return nullptr;
  uint32_t found = ZRN_NONE, value = ZRN_NONE;
  // The lookup yields the index of the key, whose next sibling is the value. ABSENT settles the
  // matter without a walk; any other result falls back to comparing the keys one by one.
  switch (zrn_midx_lookup(s, at, key, len, &found)) {
    case ZRN_MIDX_FOUND:
      value = s->nodes[found].next_sibling;
      break;
    case ZRN_MIDX_ABSENT:
      return nullptr;
    default:
      value = walk_for_key(s, *n, key, len);
      break;
  }
  return value < s->node_count ? handle_for(h, value) : nullptr;
}

[[gnu::always_inline]] inline size_t children_of(zrn_dom *s, const zrn_node *n, uint32_t,
                                                 const zarnel_node *h, zarnel_node **out,
                                                 size_t capacity) noexcept {
  if (!n || !zrn_node_is_collection(*n) || zrn_node_count(*n) == 0) return 0;
  size_t count = 0;
  for (uint32_t c = zrn_node_first(*n); c < s->node_count; c = s->nodes[c].next_sibling, ++count) {
    // Counting goes on once the array is full: 5 children with a capacity of 2 fill out[0] and
    // out[1] and return 5. A null out only counts.
    if (!out || count >= capacity) continue;
    // A failed allocation returns 0 like an empty collection, but leaves an error recorded by
    // handle_for.
    if (!(out[count] = handle_for(h, c))) return 0;
  }
  return count;
}

}  // namespace

extern "C" {

// One link of the alias itself, also when the document follows aliases.
ZARNEL_API zarnel_node *zarnel_node_alias_target(const zarnel_node *node) {
  const zrn_dom *s = zrn_handle_store(node);
  const uint32_t target = s ? zrn_node_target(s->nodes[node->index]) : ZRN_NONE;
  // A bad handle leaves s null, so s is tested before node_count is read through it.
  return s && target < s->node_count ? handle_for(node, target) : nullptr;
}

ZARNEL_API size_t zarnel_node_seq_count(const zarnel_node *node) {
  return zrn_answer<seq_count_of>(node);
}

ZARNEL_API zarnel_node *zarnel_node_seq_at(const zarnel_node *node, size_t i) {
  // The handle is passed twice: first to find the node that answers, then as the handle asked,
  // whose document the new handle joins.
  return zrn_answer<seq_item_of>(node, node, i);
}

ZARNEL_API size_t zarnel_node_map_count(const zarnel_node *node) {
  return zrn_answer<map_count_of>(node);
}

ZARNEL_API int zarnel_node_map_at(const zarnel_node *node, size_t i, zarnel_node **key, zarnel_node **value) {
  return zrn_answer<map_pair_of>(node, node, i, key, value);
}

ZARNEL_API zarnel_node *zarnel_node_map_get(const zarnel_node *node, const char *key, size_t len) {
  return zrn_answer<map_value_of>(node, node, key, len);
}

ZARNEL_API size_t zarnel_node_children(const zarnel_node *node, zarnel_node **out, size_t capacity) {
  return zrn_answer<children_of>(node, node, out, capacity);
}

}  // extern "C"
