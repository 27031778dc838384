// Attachment bits and depths: the bookkeeping that keeps trees trees and
// no document deeper than the limit.
#include <cstring>

#include "doc/comments.h"
#include "doc/mut.h"

namespace {

// Grows the three arrays together or not at all: the old ones are released only once all the new
// ones exist, so after a failure the store still has its former tracking data.
bool cover(zrn_dom *s, uint64_t n) noexcept {
  if (n <= s->mut_cap) return true;
  const uint64_t cap = zrn_grown_cap(s->mut_cap, 64, n, ZRN_NONE - 1);
  if (!cap) return false;
  // The extra byte holds the bits left over when cap is not a multiple of 8: a cap of 100 gives 13
  // bytes, and node 99 lies in byte 12.
  auto *bits = static_cast<uint8_t *>(zrn_alloc(s->alloc, cap / 8 + 1));
  auto *depths = static_cast<uint16_t *>(zrn_alloc(s->alloc, cap * 2));
  auto *prevs = static_cast<uint32_t *>(zrn_alloc(s->alloc, cap * 4));
  if (!bits || !depths || !prevs) {
    zrn_release(s->alloc, bits);
    zrn_release(s->alloc, depths);
    zrn_release(s->alloc, prevs);
    return false;
  }
  const uint64_t old_bytes = s->mut_cap ? s->mut_cap / 8 + 1 : 0;
  if (old_bytes) std::memcpy(bits, s->attached, old_bytes);
  std::memset(bits + old_bytes, 0, cap / 8 + 1 - old_bytes);
  if (s->mut_cap) std::memcpy(depths, s->depths, 2 * uint64_t{s->mut_cap});
  std::memset(depths + s->mut_cap, 0, 2 * (cap - s->mut_cap));
  if (s->mut_cap) std::memcpy(prevs, s->prevs, 4 * uint64_t{s->mut_cap});
  // Bytes of 0xFF make each new predecessor ZRN_NONE, while the zeroed bits and depths mean
  // detached and at depth 0. Nodes appended later therefore need no setup of their own.
  std::memset(prevs + s->mut_cap, 0xFF, 4 * (cap - s->mut_cap));
  zrn_release(s->alloc, s->attached);
  zrn_release(s->alloc, s->depths);
  zrn_release(s->alloc, s->prevs);
  s->attached = bits;
  s->depths = depths;
  s->prevs = prevs;
  s->mut_cap = static_cast<uint32_t>(cap);
  return true;
}

void set_prev(zrn_dom *s, uint32_t node, uint32_t prev) noexcept {
  if (node < s->mut_cap) s->prevs[node] = prev;
}

// Nodes linked by a builder: children of containers and roots are attached
// and know their predecessors; every tree top, root or never-linked node,
// starts its depths at 0.
void establish(zrn_dom *s) noexcept {
  for (uint32_t i = 0; i < s->node_count; ++i) {
    // Without this flag mut_check_documents returns at once and skips its walk over the store.
    if (zrn_node_kind(s->nodes[i]) == ZARNEL_NODE_ALIAS) s->mut_aliases = 1;
    uint32_t prev = ZRN_NONE;
    for (uint32_t c = zrn_node_first(s->nodes[i]); c < s->node_count; prev = c, c = s->nodes[c].next_sibling) {
      mut_set_attached(s, c, true);
      set_prev(s, c, prev);
    }
  }
  // Roots stand in no container's list, so the loop above does not mark them.
  for (uint32_t r = 0; r < s->root_count; ++r) mut_set_attached(s, s->roots[r], true);
  // Needs all attachment bits in place: a child not yet marked would be taken for a tree top and
  // its depths would start at 0. Roots are attached by now, so they get their own loop.
  for (uint32_t i = 0; i < s->node_count; ++i)
    if (!mut_is_attached(s, i)) mut_set_depths(s, i, 0);
  for (uint32_t r = 0; r < s->root_count; ++r) mut_set_depths(s, s->roots[r], 0);
}

}  // namespace

bool mut_ready(zrn_dom *s) noexcept {
  // Arrays come first, because the setters that establish uses ignore nodes at or past mut_cap and
  // would drop their marks silently. Growth can be needed on later calls too, while establish runs
  // once.
  if (!cover(s, s->node_count)) return false;
  if (!s->mut_ready) {
    establish(s);
    s->mut_ready = 1;
  }
  return true;
}

bool mut_is_attached(const zrn_dom *s, uint32_t node) noexcept {
  // Eight nodes share a byte: node 13 is bit 5 of byte 1. A node the arrays do not cover reads as
  // detached.
  return node < s->mut_cap && (s->attached[node >> 3] >> (node & 7) & 1) != 0;
}

void mut_set_attached(zrn_dom *s, uint32_t node, bool attached) noexcept {
  if (node >= s->mut_cap) return;
  const auto bit = static_cast<uint8_t>(1u << (node & 7));
  if (attached)
    s->attached[node >> 3] |= bit;
  else
    s->attached[node >> 3] &= static_cast<uint8_t>(~bit);
}

uint32_t mut_depth(const zrn_dom *s, uint32_t node) noexcept {
  return node < s->mut_cap ? s->depths[node] : 0;
}

int64_t mut_height(const zrn_dom *s, uint32_t node, uint32_t probe, bool *contains) noexcept {
  // The node itself is tested as well as everything below it. contains is only ever set to true,
  // so the caller has to start it at false.
  if (node == probe) *contains = true;
  int64_t height = 0;
  for (uint32_t c = zrn_node_first(s->nodes[node]); c != ZRN_NONE; c = s->nodes[c].next_sibling) {
    if (c >= s->node_count) return -1;
    int64_t h = mut_height(s, c, probe, contains);
    if (h < 0) return -1;
    // A leaf gives 0 and each level adds 1: a sequence holding a scalar and a one-item sequence
    // has height 2.
    if (h + 1 > height) height = h + 1;
  }
  return height;
}

void mut_set_depths(zrn_dom *s, uint32_t node, uint32_t depth) noexcept {
  if (node < s->mut_cap) s->depths[node] = static_cast<uint16_t>(depth);
  for (uint32_t c = zrn_node_first(s->nodes[node]); c < s->node_count; c = s->nodes[c].next_sibling)
    mut_set_depths(s, c, depth + 1);
}

int mut_check_attach(zrn_dom *s, uint32_t parent, uint32_t node) noexcept {
  // Refusing attached nodes keeps each node in one list at most, which its single next_sibling
  // link requires.
  if (node >= s->node_count || mut_is_attached(s, node)) return ZRN_MUT_UNATTACHABLE;
  bool contains = false;
  int64_t h = mut_height(s, node, parent, &contains);
  // Finding parent inside node's subtree means that the link would close a cycle, and the
  // recursive walks here would not end.
  if (h < 0 || contains) return ZRN_MUT_UNATTACHABLE;
  // The deepest node would land at parent's depth + 1 + h. With a limit of 1000 and a parent at
  // depth 998, height 1 reaches 1000 and passes, while height 2 is refused.
  if (mut_depth(s, parent) + h + 1 > ZRN_NESTING_MAX) return ZRN_MUT_DEPTH;
  return mut_check_documents(s, parent, node);
}

void mut_mark_under(zrn_dom *s, uint32_t parent, uint32_t node) noexcept {
  mut_set_attached(s, node, true);
  // Reads the parent's depth, so the parent's own depth must be right before anything is marked
  // under it.
  mut_set_depths(s, node, mut_depth(s, parent) + 1);
}

void mut_mark_detached(zrn_dom *s, uint32_t node) noexcept {
  // Clears the link to the following siblings, so the old list must be repaired before this call.
  // Only the node itself is detached: its children stay attached to it, and their depths are
  // counted again from 0.
  s->nodes[node].next_sibling = ZRN_NONE;
  set_prev(s, node, ZRN_NONE);
  mut_set_attached(s, node, false);
  mut_set_depths(s, node, 0);
}

uint32_t mut_prev(const zrn_dom *s, uint32_t child) noexcept {
  return child < s->mut_cap ? s->prevs[child] : ZRN_NONE;
}

void mut_link(zrn_dom *s, uint32_t parent, uint32_t child) noexcept {
  // Has to precede dom_link_child, which makes child the last one: read afterwards, kids.last
  // would name child as its own predecessor.
  set_prev(s, child, s->nodes[parent].kids.last);
  dom_link_child(s, parent, child);
  // The lock guards the child cache only; the node links above are changed outside it.
  pthread_mutex_lock(&s->lock);
  if (zrn_child_list *list = dom_child_list_of(s, parent)) {
    // The list grows with the children, so indexed access between appends
    // stays constant-time; the list is dropped if it cannot grow.
    if (zrn_room_for_one(s->alloc, &list->items, list->count, &list->cap, 8u)) {
      list->items[list->count++] = child;
    } else {
      list->owner = ZRN_NONE;
      list->count = 0;
    }
  }
  pthread_mutex_unlock(&s->lock);
}

void mut_replace(zrn_dom *s, uint32_t parent, uint32_t prev, uint32_t old, uint32_t node) noexcept {
  zrn_node &p = s->nodes[parent];
  // Taken from old before anything else changes. The number of children stays the same, and old
  // keeps its own link until mut_mark_detached clears it.
  s->nodes[node].next_sibling = s->nodes[old].next_sibling;
  set_prev(s, node, prev);
  if (s->nodes[node].next_sibling != ZRN_NONE) set_prev(s, s->nodes[node].next_sibling, node);
  if (prev == ZRN_NONE)
    p.kids.first = node;
  else
    s->nodes[prev].next_sibling = node;
  // An only child is both first and last, so both ends may need to move to node.
  if (p.kids.last == old) p.kids.last = node;
  // The comments stand around the place: the new node keeps them there.
  dom_comments_carry(s, old, node);
}

void mut_unlink(zrn_dom *s, uint32_t parent, uint32_t prev, uint32_t child) noexcept {
  zrn_node &p = s->nodes[parent];
  uint32_t next = s->nodes[child].next_sibling;
  if (next != ZRN_NONE) set_prev(s, next, prev);
  if (prev == ZRN_NONE)
    p.kids.first = next;
  else
    s->nodes[prev].next_sibling = next;
  // Removing the last child makes its predecessor the new last. For an only child both ends become
  // ZRN_NONE, the state of an empty list.
  if (p.kids.last == child) p.kids.last = prev;
  // Counts nodes, not pairs: deleting a mapping pair takes two calls and lowers it by 2.
  p.count--;
}

void mut_changed(zrn_dom *s, uint32_t parent) noexcept {
  pthread_mutex_lock(&s->lock);
  if (zrn_child_list *list = dom_child_list_of(s, parent)) {
    // Only the owner and the count are reset; the items array and its capacity stay for the next
    // parent that is cached.
    list->owner = ZRN_NONE;
    list->count = 0;
  }
  pthread_mutex_unlock(&s->lock);
}

void mut_cache_set(zrn_dom *s, uint32_t parent, uint64_t i, uint32_t node) noexcept {
  pthread_mutex_lock(&s->lock);
  zrn_child_list *list = dom_child_list_of(s, parent);
  // Does nothing when the cache holds another parent's children or does not reach i.
  if (list && i < list->count) list->items[i] = node;
  pthread_mutex_unlock(&s->lock);
}

void mut_cache_erase(zrn_dom *s, uint32_t parent, uint64_t i) noexcept {
  pthread_mutex_lock(&s->lock);
  zrn_child_list *list = dom_child_list_of(s, parent);
  if (list && i < list->count) {
    // Moves the later four-byte entries down by one: erasing index 1 of 4 moves two entries, 8
    // bytes, and erasing the last moves none.
    std::memmove(list->items + i, list->items + i + 1, 4 * (list->count - i - 1));
    list->count--;
  }
  pthread_mutex_unlock(&s->lock);
}
