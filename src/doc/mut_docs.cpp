// Keeping the documents of a stream apart. Each document is written on its
// own and the reader forgets anchors between documents, so a node reached
// from two documents (through a tree or an alias) cannot be written once for
// both. The walk costs a pass over the store, and is needed only once a
// stream holds aliases and more than one document.
#include "doc/mut.h"

namespace {

struct walk {
  zrn_dom *s;
  uint32_t *label;  // document of each node, ZRN_NONE when no document reaches it
  uint32_t *stack;
};

// Labels all that node reaches with doc; false when it meets a node of
// another document.
bool reach(walk &w, uint32_t node, uint32_t doc) noexcept {
  uint32_t top = 0;
  auto visit = [&](uint32_t i) {
    if (i >= w.s->node_count) return true;
    if (w.label[i] == doc) return true;
    if (w.label[i] != ZRN_NONE) return false;
    w.label[i] = doc;
    w.stack[top++] = i;
    return true;
  };
  if (!visit(node)) return false;
  while (top) {
    const zrn_node &n = w.s->nodes[w.stack[--top]];
    if (zrn_node_kind(n) == ZARNEL_NODE_ALIAS && !visit(zrn_node_target(n))) return false;
    for (uint32_t c = zrn_node_first(n); c < w.s->node_count; c = w.s->nodes[c].next_sibling)
      if (!visit(c)) return false;
  }
  return true;
}

}  // namespace

int mut_check_documents(zrn_dom *s, uint32_t parent, uint32_t node) noexcept {
  const bool as_root = parent == ZRN_NONE;
  if (!s->mut_aliases || s->root_count < (as_root ? 1u : 2u)) return ZRN_MUT_OK;
  const uint64_t bytes = uint64_t{s->node_count} * sizeof(uint32_t);
  walk w{s, static_cast<uint32_t *>(zrn_alloc(s->alloc, bytes)),
         static_cast<uint32_t *>(zrn_alloc(s->alloc, bytes))};
  int r = ZRN_MUT_NOMEM;
  if (w.label && w.stack) {
    for (uint32_t i = 0; i < s->node_count; ++i) w.label[i] = ZRN_NONE;
    for (uint32_t d = 0; d < s->root_count; ++d) reach(w, s->roots[d], d);
    const uint32_t doc = as_root ? s->root_count : w.label[parent];
    // Under a container no document reaches, node joins no document yet.
    r = doc == ZRN_NONE || reach(w, node, doc) ? ZRN_MUT_OK : ZRN_MUT_UNATTACHABLE;
  }
  zrn_release(s->alloc, w.label);
  zrn_release(s->alloc, w.stack);
  return r;
}
