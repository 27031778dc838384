// Keys compared as nodes.
#include "doc/key_equal.h"

#include <cstring>

#include "core/hash.h"

namespace {

// Node comparisons one key comparison may make; keys past it count as different.
constexpr uint32_t k_compare_budget = 1u << 16;

bool spans_equal(const zrn_dom *s, zrn_span a, zrn_span b) noexcept {
  const uint32_t len = zrn_span_len(a);
  return len == zrn_span_len(b) &&
         (len == 0 || std::memcmp(zrn_dom_text(s, a), zrn_dom_text(s, b), len) == 0);
}

// Same kind and tag: a tag without a standard id is told apart by its text.
bool same_head(const zrn_dom *s, const zrn_node &a, const zrn_node &b) noexcept {
  return zrn_node_kind(a) == zrn_node_kind(b) && a.tag_id == b.tag_id &&
         (a.tag_id != ZARNEL_TAG_NONE || spans_equal(s, zrn_node_tag(s, a), zrn_node_tag(s, b)));
}

bool equal_nodes(const zrn_dom *s, uint32_t a, uint32_t b, uint32_t depth, uint32_t *budget) noexcept {
  a = dom_seen_through(s, a);
  b = dom_seen_through(s, b);
  if (a == ZRN_NONE || b == ZRN_NONE || depth > ZRN_NESTING_MAX || (*budget)-- == 0) return false;
  if (a == b) return true;
  const zrn_node &na = s->nodes[a], &nb = s->nodes[b];
  if (!same_head(s, na, nb)) return false;
  if (!zrn_node_is_collection(na)) return spans_equal(s, na.value, nb.value);
  if (na.count != nb.count) return false;
  for (uint32_t x = na.kids.first, y = nb.kids.first; x != ZRN_NONE;
       x = s->nodes[x].next_sibling, y = s->nodes[y].next_sibling)
    if (!equal_nodes(s, x, y, depth + 1, budget)) return false;
  return true;
}

// Children and levels of a collection key that its hash reads: enough to
// tell apart the keys of a real mapping, and bounded on any.
constexpr uint32_t k_hash_children = 4;
constexpr uint32_t k_hash_levels = 3;

// Hash of what equal keys share: a scalar's tag and text, a collection's
// kind, tag, size and first children.
uint32_t key_hash(const zrn_dom *s, uint32_t key, uint32_t levels) noexcept {
  key = dom_seen_through(s, key);
  if (key == ZRN_NONE) return 0;
  const zrn_node &n = s->nodes[key];
  uint32_t h = n.tag_id * 0x9E3779B1u;
  if (!zrn_node_is_collection(n)) return h ^ zrn_view_hash(zrn_dom_text(s, n.value), zrn_span_len(n.value));
  h ^= n.count * 0x85EBCA77u + zrn_node_kind(n);
  if (levels == 0) return h;
  uint32_t child = n.kids.first;
  for (uint32_t i = 0; i < k_hash_children && child != ZRN_NONE; ++i, child = s->nodes[child].next_sibling)
    h = (h ^ key_hash(s, child, levels - 1)) * 0x01000193u;
  return h;
}

}  // namespace

uint32_t dom_seen_through(const zrn_dom *s, uint32_t node) noexcept {
  for (uint32_t hops = 0; node < s->node_count && zrn_node_kind(s->nodes[node]) == ZARNEL_NODE_ALIAS;
       ++hops) {
    if (hops == ZRN_NESTING_MAX) return ZRN_NONE;
    node = s->nodes[node].count;
  }
  return node < s->node_count ? node : ZRN_NONE;
}

bool dom_keys_equal(const zrn_dom *s, uint32_t a, uint32_t b) noexcept {
  uint32_t budget = k_compare_budget;
  return equal_nodes(s, a, b, 0, &budget);
}

bool dom_key_set_reset(const zrn_dom *s, zrn_key_set *set, uint32_t n) noexcept {
  if (n > (1u << 30)) return false;
  uint64_t cap = 16;
  while (cap < uint64_t{n} * 2) cap *= 2;
  if (cap > set->room) {
    auto *grown = static_cast<uint32_t *>(zrn_alloc(s->alloc, cap * sizeof(uint32_t)));
    if (!grown) return false;
    zrn_release(s->alloc, set->slots);
    set->slots = grown;
    set->room = static_cast<uint32_t>(cap);
  }
  set->cap = static_cast<uint32_t>(cap);
  std::memset(set->slots, 0xFF, set->cap * sizeof(uint32_t));
  return true;
}

uint32_t dom_key_set_add(const zrn_dom *s, zrn_key_set *set, uint32_t key) noexcept {
  const uint32_t mask = set->cap - 1;
  for (uint32_t i = key_hash(s, key, k_hash_levels) & mask;; i = (i + 1) & mask) {
    const uint32_t there = set->slots[i];
    if (there == ZRN_NONE) {
      set->slots[i] = key;
      return ZRN_NONE;
    }
    if (dom_keys_equal(s, there, key)) return there;
  }
}

void dom_key_set_free(const zrn_dom *s, zrn_key_set *set) noexcept {
  zrn_release(s->alloc, set->slots);
  *set = {nullptr, 0, 0};
}
