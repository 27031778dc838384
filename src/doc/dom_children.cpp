// Indexed access to children through a cache of one container's child list.
#include "doc/store.h"

uint32_t dom_indexed_child(zrn_dom *s, uint32_t node, uint32_t i, uint32_t *out_count) noexcept {
  if (!s || node >= s->node_count) {
    *out_count = 0;
    return ZRN_NONE;
  }
  const zrn_node &n = s->nodes[node];
  *out_count = zrn_node_count(n);
  pthread_mutex_lock(&s->lock);
  if (s->child_cache_owner != node) {
    zrn_release(s->alloc, s->child_cache);
    s->child_cache = zrn_node_count(n)
                         ? static_cast<uint32_t *>(zrn_alloc(s->alloc, uint64_t{zrn_node_count(n)} * 4))
                         : nullptr;
    s->child_cache_cap = s->child_cache ? zrn_node_count(n) : 0;
    uint32_t count = 0;
    if (s->child_cache)
      for (uint32_t c = zrn_node_first(n); c < s->node_count && count < zrn_node_count(n);
           c = s->nodes[c].next_sibling)
        s->child_cache[count++] = c;
    s->child_cache_owner = node;
    s->child_cache_count = count;
  }
  uint32_t child = i < s->child_cache_count ? s->child_cache[i] : ZRN_NONE;
  pthread_mutex_unlock(&s->lock);
  return child;
}
