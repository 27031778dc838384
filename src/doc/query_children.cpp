// Walking to aliases' targets, sequence items, mapping pairs and values by key.
#include "core/error.h"
#include "doc/handle.h"
#include "doc/key_index.h"

namespace {

// *store is written only on success, so callers may leave it uninitialised but must test the
// returned node before using it.
const zrn_node *node_of_kind(const zarnel_node *h, unsigned kind, zrn_dom **store) noexcept {
  zrn_dom *s = zrn_handle_store(h);
  if (!s || zrn_node_kind(s->nodes[h->index]) != kind) return nullptr;
  *store = s;
  return &s->nodes[h->index];
}

// A new handle for index of h's document; a failed allocation is recorded.
zarnel_node *handle_for(const zarnel_node *h, uint32_t index) noexcept {
  zarnel_node *out = zrn_handle_new(h->doc, index);
  if (!out) zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
  return out;
}

// The value after the first scalar key with the text, by walking the pairs.
uint32_t walk_for_key(const zrn_dom *s, const zrn_node &map, const char *key, size_t len) noexcept {
  // Children alternate key, value, so each step moves two siblings on. With duplicate keys the
  // first pair wins, and a key without a value ends the walk.
  for (uint32_t k = zrn_node_first(map); k < s->node_count;) {
    uint32_t v = s->nodes[k].next_sibling;
    if (v >= s->node_count) break;
    if (dom_scalar_key_is(s, k, key, len)) return v;
    k = s->nodes[v].next_sibling;
  }
  return ZRN_NONE;
}

}  // namespace

extern "C" {

ZARNEL_API zarnel_node *zarnel_node_alias_target(const zarnel_node *node) {
  zrn_dom *s;
  const zrn_node *n = node_of_kind(node, ZARNEL_NODE_ALIAS, &s);
  // The target index is checked against the node array before a handle is made for it.
  if (!n || zrn_node_target(*n) >= s->node_count) return nullptr;
  return handle_for(node, zrn_node_target(*n));
}

ZARNEL_API size_t zarnel_node_seq_count(const zarnel_node *node) {
  zrn_dom *s;
  const zrn_node *n = node_of_kind(node, ZARNEL_NODE_SEQUENCE, &s);
  return n ? zrn_node_count(*n) : 0;
}

ZARNEL_API zarnel_node *zarnel_node_seq_at(const zarnel_node *node, size_t i) {
  zrn_dom *s;
  const zrn_node *n = node_of_kind(node, ZARNEL_NODE_SEQUENCE, &s);
  // Testing i against the count first also keeps the narrowing to uint32_t below from changing its
  // value.
  if (!n || i >= zrn_node_count(*n)) return nullptr;
  uint32_t count;
  uint32_t child = dom_indexed_child(s, node->index, static_cast<uint32_t>(i), &count);
  return child < s->node_count ? handle_for(node, child) : nullptr;
}

ZARNEL_API size_t zarnel_node_map_count(const zarnel_node *node) {
  zrn_dom *s;
  const zrn_node *n = node_of_kind(node, ZARNEL_NODE_MAPPING, &s);
  // The stored count covers keys and values alike: 6 children are 3 pairs.
  return n ? zrn_node_count(*n) / 2 : 0;
}

// Either output pointer may be null, and no handle is made for it. The outputs are written only
// once every requested handle exists, so a failing call leaves them untouched.
ZARNEL_API int zarnel_node_map_at(const zarnel_node *node, size_t i, zarnel_node **key, zarnel_node **value) {
  zrn_dom *s;
  const zrn_node *n = node_of_kind(node, ZARNEL_NODE_MAPPING, &s);
  if (!n || i >= zrn_node_count(*n) / 2) return -1;
  uint32_t count;
  // Pair i starts at child 2 * i, so i = 2 fetches child 4 as the key, and the value is its next
  // sibling.
  uint32_t k = dom_indexed_child(s, node->index, static_cast<uint32_t>(2 * i), &count);
  uint32_t v = k < s->node_count ? s->nodes[k].next_sibling : ZRN_NONE;
  if (v >= s->node_count) return -1;
  zarnel_node *kh = key ? handle_for(node, k) : nullptr;
  zarnel_node *vh = value ? handle_for(node, v) : nullptr;
  if ((key && !kh) || (value && !vh)) return ZARNEL_ERR_NOMEM;
  if (key) *key = kh;
  if (value) *value = vh;
  return 0;
}

ZARNEL_API zarnel_node *zarnel_node_map_get(const zarnel_node *node, const char *key, size_t len) {
  zrn_dom *s;
  const zrn_node *n = node_of_kind(node, ZARNEL_NODE_MAPPING, &s);
  if (!n || !key) return nullptr;
  uint32_t found = ZRN_NONE, value = ZRN_NONE;
  // The lookup yields the key's node, so the value is one sibling further. An absent answer is
  // final; any other result means the index could not decide, and the pairs are walked instead.
  switch (zrn_midx_lookup(s, node->index, key, len, &found)) {
    case ZRN_MIDX_FOUND:
      value = s->nodes[found].next_sibling;
      break;
    case ZRN_MIDX_ABSENT:
      return nullptr;
    default:
      value = walk_for_key(s, *n, key, len);
      break;
  }
  return value < s->node_count ? handle_for(node, value) : nullptr;
}

// Returns the full number of children even when out is null or capacity is smaller, so a first
// call can size the array. A mapping lists keys and values in turn: 3 pairs give 6.
ZARNEL_API size_t zarnel_node_children(const zarnel_node *node, zarnel_node **out, size_t capacity) {
  zrn_dom *s = zrn_handle_store(node);
  if (!s) return 0;
  const zrn_node &n = s->nodes[node->index];
  unsigned kind = zrn_node_kind(n);
  if ((kind != ZARNEL_NODE_SEQUENCE && kind != ZARNEL_NODE_MAPPING) || zrn_node_count(n) == 0) return 0;
  size_t count = 0;
  for (uint32_t c = zrn_node_first(n); c < s->node_count; c = s->nodes[c].next_sibling, ++count) {
    // continue still runs the loop's ++count, so children beyond the capacity are counted without
    // a handle being made.
    if (!out || count >= capacity) continue;
    if (!(out[count] = handle_for(node, c))) return 0;
  }
  return count;
}

}  // extern "C"
