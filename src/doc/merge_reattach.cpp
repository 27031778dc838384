// After merging, the "<<" values are out of the tree, and aliases may refer
// to nodes that only they held. Such a node and the first alias to it in
// document order change places, as output would write the node there whole:
// the alias stands where the node stood, so a collection out of the tree
// that an alias places later still holds all its children; a node that
// merged aliases still refer to then gets an anchor when it has none. So the
// document reads back from its YAML node for node, names too.
#include <cstdio>
#include <cstring>

#include "core/limits.h"
#include "doc/key_passes.h"

namespace {

struct reattacher {
  zrn_dom *s;
  uint8_t *reached;  // per node: in the tree
  uint32_t *parent;  // per node: the collection whose list holds it, or ZRN_NONE
  uint32_t *prev;    // per node: the child before it in that list, or ZRN_NONE
  uint32_t names;    // anchors given
};

void link_parents(reattacher &r) noexcept {
  const zrn_dom *s = r.s;
  for (uint32_t i = 0; i < s->node_count; ++i) r.parent[i] = r.prev[i] = ZRN_NONE;
  for (uint32_t i = 0; i < s->node_count; ++i) {
    uint32_t before = ZRN_NONE;
    for (uint32_t c = zrn_node_first(s->nodes[i]); c != ZRN_NONE; before = c, c = s->nodes[c].next_sibling) {
      r.parent[c] = i;
      r.prev[c] = before;
    }
  }
}

// Puts node between before and after in the list of parent (ZRN_NONE: of
// no list), where old stood.
void take_place(reattacher &r, uint32_t parent, uint32_t before, uint32_t after, uint32_t old,
                uint32_t node) noexcept {
  zrn_dom *s = r.s;
  s->nodes[node].next_sibling = after;
  r.parent[node] = parent;
  r.prev[node] = before;
  if (after != ZRN_NONE) r.prev[after] = node;
  if (parent == ZRN_NONE) return;
  zrn_node &p = s->nodes[parent];
  if (before == ZRN_NONE)
    p.kids.first = node;
  else
    s->nodes[before].next_sibling = node;
  if (p.kids.last == old) p.kids.last = node;
}

void reach(reattacher &r, uint32_t node, uint32_t depth) noexcept {
  r.reached[node] = 1;
  if (depth == ZRN_NESTING_MAX) return;
  for (uint32_t c = zrn_node_first(r.s->nodes[node]); c != ZRN_NONE; c = r.s->nodes[c].next_sibling)
    reach(r, c, depth + 1);
}

// The children of node in order, each alias to a node out of the tree
// changing places with that node.
void visit(reattacher &r, uint32_t node, uint32_t depth) noexcept {
  zrn_dom *s = r.s;
  if (depth == ZRN_NESTING_MAX) return;
  for (uint32_t c = zrn_node_first(s->nodes[node]); c != ZRN_NONE; c = s->nodes[c].next_sibling) {
    const uint32_t target = zrn_node_target(s->nodes[c]);
    if (target != ZRN_NONE && !r.reached[target]) {
      // The two stand in different lists: the target's is out of the tree.
      const uint32_t target_parent = r.parent[target], target_prev = r.prev[target];
      const uint32_t target_next = s->nodes[target].next_sibling;
      take_place(r, node, r.prev[c], s->nodes[c].next_sibling, c, target);
      take_place(r, target_parent, target_prev, target_next, target, c);
      r.reached[c] = 0;
      reach(r, target, depth + 1);
      c = target;
    }
    visit(r, c, depth + 1);
  }
}

// Names the alias's target when the alias has no name (merged1, merged2...);
// false when the name cannot be stored.
bool name_target(reattacher &r, uint32_t alias) noexcept {
  zrn_dom *s = r.s;
  const uint32_t target = s->nodes[alias].count;
  zrn_span name = zrn_node_anchor(s, s->nodes[target]);
  if (!name) {
    char text[24];
    const int len = std::snprintf(text, sizeof text, "merged%u", ++r.names);
    zrn_props *props =
        zrn_dom_str_put(s, text, static_cast<uint64_t>(len), &name) < 0 ? nullptr : dom_props_of(s, target);
    if (!props) return false;
    props->anchor = name;
  }
  s->nodes[alias].value = name;
  return true;
}

}  // namespace

bool zrn_dom_reattach_merged(zrn_dom *s) noexcept {
  const uint64_t n = s->node_count ? s->node_count : 1;
  auto *links = static_cast<uint32_t *>(zrn_alloc(s->alloc, n * (2 * sizeof(uint32_t) + 1)));
  if (!links) return false;
  reattacher r{s, reinterpret_cast<uint8_t *>(links + 2 * n), links, links + n, 0};
  std::memset(r.reached, 0, s->node_count);
  link_parents(r);
  for (uint32_t i = 0; i < s->root_count; ++i) reach(r, s->roots[i], 0);
  for (uint32_t i = 0; i < s->root_count; ++i) visit(r, s->roots[i], 0);
  bool named = true;
  for (uint32_t i = 0; i < s->node_count && named; ++i)
    if (r.reached[i] && zrn_node_kind(s->nodes[i]) == ZARNEL_NODE_ALIAS && !zrn_node_text(s->nodes[i]))
      named = name_target(r, i);
  zrn_release(s->alloc, links);
  return named;
}
