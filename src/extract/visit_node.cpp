// The visitor over a built document's nodes, reading the store in place.
#include <cstring>

#include "doc/handle.h"
#include "extract/drain_scalars.h"
#include "extract/visit.h"

namespace {

// What stays the same through one visit. The integer rules are fixed once, from the node the visit
// starts at.
struct node_visit {
  const zrn_dom *store;
  const zarnel_visitor *vis;
  void *user;
  bool compat11;  // integers read by the YAML 1.1 rules
};

// A number whose text cannot be read leaves the switch and is handed to on_string as text. A null
// slot does not do this: its event is dropped.
int visit_scalar(const node_visit &v, const zrn_node &n) noexcept {
  const char *text = zrn_dom_text(v.store, n.value);
  const size_t len = zrn_span_len(n.value);
  const zarnel_visitor *vis = v.vis;
  switch (n.tag_id) {
    case ZARNEL_TAG_INT: {
      int64_t i;
      if (zrn_extract_int(text, len, v.compat11, &i) == 0) return zrn_visit_call(vis->on_int, v.user, i);
      break;
    }
    case ZARNEL_TAG_FLOAT: {
      double d;
      if (zrn_num_f64(text, len, &d) == 0) return zrn_visit_call(vis->on_float, v.user, d);
      break;
    }
    case ZARNEL_TAG_BOOL:
      return zrn_visit_call(vis->on_bool, v.user, zrn_num_bool_ci(text, len));
    case ZARNEL_TAG_NULL:
      return zrn_visit_call(vis->on_null, v.user);
    default:
      break;
  }
  return zrn_visit_call(vis->on_string, v.user, text, len);
}

// The callbacks of node i and its tree: 0, the first non-zero answer, or -1
// for a link outside the store. Recursion is bounded by the store's nesting limit.
int visit_id(const node_visit &v, uint32_t i) noexcept {
  const zrn_dom *s = v.store;
  // Links are checked before they are followed, so a bad index gives -1 instead of a read outside
  // the store.
  if (i >= s->node_count) return -1;
  const zrn_node &n = s->nodes[i];
  const zarnel_visitor *vis = v.vis;
  const unsigned kind = zrn_node_kind(n);
  // An alias is reported by its name and its target is not entered, so a node that refers back to
  // its own parent does not loop.
  if (kind == ZARNEL_NODE_ALIAS)
    return zrn_visit_call(vis->on_alias, v.user, zrn_dom_text(s, n.value),
                          static_cast<size_t>(zrn_span_len(n.value)));
  // The anchor is called back before the value it belongs to; a span of 0 means there is none.
  if (const zrn_span anchor = zrn_node_anchor(s, n))
    if (int r = zrn_visit_call(vis->on_anchor, v.user, zrn_dom_text(s, anchor),
                               static_cast<size_t>(zrn_span_len(anchor))))
      return r;
  if (kind == ZARNEL_NODE_SCALAR) return visit_scalar(v, n);
  const bool map = kind == ZARNEL_NODE_MAPPING;
  if (int r = map ? zrn_visit_call(vis->on_map_start, v.user) : zrn_visit_call(vis->on_seq_start, v.user))
    return r;
  for (uint32_t c = n.kids.first; c != ZRN_NONE;) {
    // The child is read here before visit_id could check it, so the loop needs this test too.
    if (c >= s->node_count) return -1;
    const zrn_node &child = s->nodes[c];
    // A scalar key goes straight to on_key as text, without its anchor or type. Without that slot,
    // or when the key is a collection or an alias, it is visited like any value.
    int r;
    if (map && vis->on_key && zrn_node_kind(child) == ZARNEL_NODE_SCALAR)
      r = vis->on_key(v.user, zrn_dom_text(s, child.value), zrn_span_len(child.value));
    else
      r = visit_id(v, c);
    if (r) return r;
    c = child.next_sibling;
    if (map) {
      if (c == ZRN_NONE) return -1;  // a key without its value
      // visit_id has checked c by the time it returns 0, which is what makes the read on the next
      // line valid.
      if ((r = visit_id(v, c))) return r;
      c = s->nodes[c].next_sibling;
    }
  }
  return map ? zrn_visit_call(vis->on_map_end, v.user) : zrn_visit_call(vis->on_seq_end, v.user);
}

}  // namespace

extern "C" ZARNEL_API int zarnel_visit_node(const zarnel_node *node, const zarnel_visitor *visitor,
                                            void *user) {
  const zrn_dom *s = zrn_handle_store(node);
  if (!s || !visitor) return ZARNEL_ERR_ARGUMENT;
  const node_visit v{s, visitor, user, zrn_dom_node_schema(s, node->index) == &k_compat11};
  // A callback that stops the visit and a broken link both come out as ZARNEL_ERR_ABORTED.
  return visit_id(v, node->index) ? ZARNEL_ERR_ABORTED : ZARNEL_OK;
}
