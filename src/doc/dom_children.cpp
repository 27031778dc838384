// Indexed access to children through the lists of a few containers' children.
#include "doc/store.h"

namespace {

// Children before this position are reached by their links, without a list.
constexpr uint32_t k_children_walked = 8;

// The slot a new list takes: a free one, else the one of the fewest
// children, which is the cheapest to list again when it is asked for anew.
zrn_child_list &slot_to_reuse(zrn_dom *s) noexcept {
  zrn_child_list *pick = &s->child_lists[0];
  for (zrn_child_list &list : s->child_lists) {
    if (list.owner == ZRN_NONE) return list;
    if (list.count < pick->count) pick = &list;
  }
  return *pick;
}

// Lists the children of node into a slot; null when out of memory.
zrn_child_list *list_children(zrn_dom *s, uint32_t node) noexcept {
  const zrn_node &n = s->nodes[node];
  const uint32_t want = zrn_node_count(n);
  zrn_child_list &list = slot_to_reuse(s);
  list.owner = ZRN_NONE;
  list.count = 0;
  if (want > list.cap) {
    auto *grown = static_cast<uint32_t *>(zrn_alloc(s->alloc, uint64_t{want} * 4));
    if (!grown) return nullptr;
    zrn_release(s->alloc, list.items);
    list.items = grown;
    list.cap = want;
  }
  uint32_t count = 0;
  for (uint32_t c = zrn_node_first(n); c < s->node_count && count < want; c = s->nodes[c].next_sibling)
    list.items[count++] = c;
  list.owner = node;
  list.count = count;
  return &list;
}

}  // namespace

uint32_t dom_indexed_child(zrn_dom *s, uint32_t node, uint32_t i, uint32_t *out_count) noexcept {
  if (!s || node >= s->node_count) {
    *out_count = 0;
    return ZRN_NONE;
  }
  const zrn_node &n = s->nodes[node];
  *out_count = zrn_node_count(n);
  if (i >= zrn_node_count(n)) return ZRN_NONE;
  // The first few children are fewer links away than the lock costs; links
  // change only by editing, which no reader runs beside.
  if (i < k_children_walked) {
    uint32_t c = zrn_node_first(n);
    for (uint32_t k = 0; k < i && c < s->node_count; ++k) c = s->nodes[c].next_sibling;
    return c < s->node_count ? c : ZRN_NONE;
  }
  pthread_mutex_lock(&s->lock);
  const zrn_child_list *list = dom_child_list_of(s, node);
  if (!list) list = list_children(s, node);
  const uint32_t child = list && i < list->count ? list->items[i] : ZRN_NONE;
  pthread_mutex_unlock(&s->lock);
  return child;
}
