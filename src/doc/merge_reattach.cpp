// After merging, the "<<" values are out of the tree, and aliases may refer
// to nodes that only they held. Such a node takes the place of the first
// alias to it in document order, as output would write it there whole; a
// node that merged aliases still refer to then gets an anchor when it has
// none. So the document reads back from its YAML node for node, names too.
#include <cstdio>
#include <cstring>

#include "core/limits.h"
#include "doc/key_passes.h"

namespace {

struct reattacher {
  zrn_dom *s;
  uint8_t *reached;  // per node: in the tree
  uint8_t *held;     // per node: a child of some collection, in the tree or not
  uint32_t names;    // anchors given
};

void mark_held(reattacher &r) noexcept {
  const zrn_dom *s = r.s;
  for (uint32_t i = 0; i < s->node_count; ++i)
    if (zrn_node_is_collection(s->nodes[i]))
      for (uint32_t c = zrn_node_first(s->nodes[i]); c != ZRN_NONE; c = s->nodes[c].next_sibling) r.held[c] = 1;
}

void reach(reattacher &r, uint32_t node, uint32_t depth) noexcept {
  r.reached[node] = 1;
  if (depth == ZRN_NESTING_MAX) return;
  for (uint32_t c = zrn_node_first(r.s->nodes[node]); c != ZRN_NONE; c = r.s->nodes[c].next_sibling)
    reach(r, c, depth + 1);
}

// The children of node in order, each alias to a node out of the tree
// replaced by that node.
void visit(reattacher &r, uint32_t node, uint32_t depth) noexcept {
  zrn_dom *s = r.s;
  if (depth == ZRN_NESTING_MAX) return;
  uint32_t prev = ZRN_NONE;
  for (uint32_t c = zrn_node_first(s->nodes[node]); c != ZRN_NONE; prev = c, c = s->nodes[c].next_sibling) {
    const uint32_t target = zrn_node_target(s->nodes[c]);
    // A node inside a collection out of the tree stays there: moving it would
    // leave it in two lists. Its alias is then written before it, which
    // output writes as the node itself.
    if (target != ZRN_NONE && !r.reached[target] && !r.held[target]) {
      zrn_node &parent = s->nodes[node];
      s->nodes[target].next_sibling = s->nodes[c].next_sibling;
      if (prev == ZRN_NONE)
        parent.kids.first = target;
      else
        s->nodes[prev].next_sibling = target;
      if (parent.kids.last == c) parent.kids.last = target;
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
  const uint32_t n = s->node_count ? s->node_count : 1;
  auto *marks = static_cast<uint8_t *>(zrn_alloc(s->alloc, uint64_t{n} * 2));
  if (!marks) return false;
  reattacher r{s, marks, marks + n, 0};
  std::memset(marks, 0, uint64_t{n} * 2);
  mark_held(r);
  for (uint32_t i = 0; i < s->root_count; ++i) reach(r, s->roots[i], 0);
  for (uint32_t i = 0; i < s->root_count; ++i) visit(r, s->roots[i], 0);
  bool named = true;
  for (uint32_t i = 0; i < s->node_count && named; ++i)
    if (r.reached[i] && zrn_node_kind(s->nodes[i]) == ZARNEL_NODE_ALIAS && !zrn_node_text(s->nodes[i]))
      named = name_target(r, i);
  zrn_release(s->alloc, marks);
  return named;
}
