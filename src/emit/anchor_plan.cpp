// Anchors and aliases of an edited store, planned before writing so that
// the text reads back with every alias at its own node.
//
// The reader binds an alias to the latest anchor of its name before it, so
// the plan walks each document in output order: a node comes out whole at
// its first occurrence, which may be an alias standing before it (a node
// moved after its alias, or one taken out of the tree), and every later
// occurrence, its own place included, becomes an alias. A node that some
// later occurrence refers to gets a name when it has none: the first
// alias's name when the document uses it nowhere, else a new one. A name
// that another anchor takes over before an alias needs it is replaced by a
// new name too; names that no alias misreads are written as they are.
#include <cstdio>

#include "core/error.h"
#include "doc/anchor_name.h"
#include "emit/emit.h"

namespace {

enum : uint8_t {
  k_seen = 1,   // written whole already
  k_needs = 2,  // a later occurrence refers to it
};

struct planner {
  const zrn_dom *s;
  const zrn_key_order *children;  // output order of children, or null for the stored one
  zrn_anchor_plan *p;
  uint8_t *mark;
  uint32_t *stack;  // per open node, the place of its next child
  uint32_t top;
  uint64_t *order;  // occurrences in output order: node << 1, | 1 for a reference
  uint64_t order_len;
  uint32_t *doc_end;  // end of each document's occurrences in order
  uint32_t needs;
  zrn_nametab used;   // names of the document's anchors
  zrn_nametab bound;  // name -> node + 1 of its latest anchor so far
  uint32_t next_number;
};

zrn_name_view span_view(const zrn_dom *s, zrn_span span) noexcept {
  return {zrn_dom_text(s, span), zrn_span_len(span)};
}

zrn_name_view stored_anchor(const zrn_dom *s, uint32_t node) noexcept {
  return span_view(s, zrn_node_anchor(s, s->nodes[node]));
}

void open_node(planner &pl, uint32_t node) noexcept {
  pl.mark[node] |= k_seen;
  pl.order[pl.order_len++] = uint64_t{node} << 1;
  pl.stack[pl.top++] = pl.children ? pl.children->first[node] : zrn_node_first(pl.s->nodes[node]);
}

// A later occurrence of node, through the alias via (ZRN_NONE at its own place).
void refer(planner &pl, uint32_t node, uint32_t via) noexcept {
  if (!(pl.mark[node] & k_needs)) ++pl.needs;
  pl.mark[node] |= k_needs;
  if (via != ZRN_NONE && !pl.p->name[node]) pl.p->name[node] = via + 1;
  pl.order[pl.order_len++] = uint64_t{node} << 1 | 1;
}

// What stands at place pos of the tree.
void occupy(planner &pl, uint32_t pos) noexcept {
  if (zrn_node_kind(pl.s->nodes[pos]) != ZARNEL_NODE_ALIAS) {
    // Seen already: it came out at an alias, whose seat names it here.
    if (pl.mark[pos] & k_seen)
      refer(pl, pos, ZRN_NONE);
    else
      open_node(pl, pos);
    return;
  }
  const uint32_t node = zrn_alias_end(pl.s, pos);
  if (node == ZRN_NONE) return;
  if (pl.mark[node] & k_seen) {
    refer(pl, node, pos);
    return;
  }
  pl.p->seat[pos] = node;
  pl.p->seat[node] = pos;
  pl.p->name[node] = pos + 1;  // until it is named: the alias whose name to try first
  open_node(pl, node);
}

void walk(planner &pl, uint32_t root) noexcept {
  occupy(pl, root);
  while (pl.top) {
    uint32_t &next = pl.stack[pl.top - 1];
    if (next >= pl.s->node_count) {
      --pl.top;
      continue;
    }
    const uint32_t pos = next;
    next = pl.children ? pl.children->next[pos] : pl.s->nodes[pos].next_sibling;
    occupy(pl, pos);
  }
}

zrn_name_view name_of(const planner &pl, uint32_t node) noexcept {
  const uint32_t k = pl.p->name[node];
  if (!k) return stored_anchor(pl.s, node);
  const zrn_plan_name &n = pl.p->names[k - 1];
  return {n.text, n.len};
}

bool is_used(const planner &pl, zrn_name_view v) noexcept {
  return zrn_nametab_get(&pl.used, v.text, v.len) >= 0;
}

// Gives node the name v (or a new one when v is empty); false when out of
// memory. Each node that an occurrence refers to is named at most once.
bool give_name(planner &pl, uint32_t node, zrn_name_view v) noexcept {
  if (pl.p->name_count == pl.needs) return false;
  zrn_plan_name &n = pl.p->names[pl.p->name_count];
  if (v.len) {
    n.text = v.text;
    n.len = v.len;
  } else {
    do {
      n.len = static_cast<uint32_t>(std::snprintf(n.own, sizeof n.own, "a%u", ++pl.next_number));
      n.text = n.own;
    } while (is_used(pl, {n.text, n.len}));
  }
  pl.p->name[node] = ++pl.p->name_count;
  return zrn_nametab_set(&pl.used, n.text, n.len, 1) != 0;
}

bool name_document(planner &pl, uint64_t from, uint64_t to) noexcept {
  zrn_nametab_clear(&pl.used);
  zrn_nametab_clear(&pl.bound);
  pl.next_number = 0;
  for (uint64_t i = from; i < to; ++i) {
    const zrn_name_view v = stored_anchor(pl.s, static_cast<uint32_t>(pl.order[i] >> 1));
    if (!(pl.order[i] & 1) && v.len && !zrn_nametab_set(&pl.used, v.text, v.len, 1)) return false;
  }
  for (uint64_t i = from; i < to; ++i) {
    const auto node = static_cast<uint32_t>(pl.order[i] >> 1);
    if (!(pl.order[i] & 1)) {
      const uint32_t via = pl.p->name[node];
      pl.p->name[node] = 0;
      if ((pl.mark[node] & k_needs) && !stored_anchor(pl.s, node).len) {
        zrn_name_view hint = via ? span_view(pl.s, pl.s->nodes[via - 1].value) : zrn_name_view{"", 0};
        if (!zrn_anchor_name_ok(hint.text, hint.len) || is_used(pl, hint)) hint = {"", 0};
        if (!give_name(pl, node, hint)) return false;
      }
    } else if (zrn_nametab_get(&pl.bound, name_of(pl, node).text, name_of(pl, node).len) != node + 1) {
      if (!give_name(pl, node, {"", 0})) return false;
    } else {
      continue;
    }
    const zrn_name_view v = name_of(pl, node);
    if (v.len && !zrn_nametab_set(&pl.bound, v.text, v.len, node + 1)) return false;
  }
  return true;
}

}  // namespace

uint32_t zrn_alias_end(const zrn_dom *s, uint32_t alias) noexcept {
  uint32_t node = alias;
  // Targets are made before their aliases, so a chain ends; the bound is
  // for a store that breaks that.
  for (uint32_t steps = 0; zrn_node_kind(s->nodes[node]) == ZARNEL_NODE_ALIAS; ++steps) {
    node = zrn_node_target(s->nodes[node]);
    if (node >= s->node_count || steps == s->node_count) return ZRN_NONE;
  }
  return node;
}

bool zrn_anchor_plan_make(zrn_anchor_plan *p, const zrn_dom *s, const zrn_key_order *order) noexcept {
  *p = zrn_anchor_plan{};
  const uint64_t n = s->node_count;
  planner pl{};
  pl.s = s;
  pl.children = order;
  pl.p = p;
  const zrn_allocator *a = &zrn_system_allocator;
  p->seat = static_cast<uint32_t *>(zrn_alloc(a, n * 4 + 4));
  p->name = static_cast<uint32_t *>(zrn_alloc(a, n * 4 + 4));
  pl.mark = static_cast<uint8_t *>(zrn_alloc(a, n + 1));
  pl.stack = static_cast<uint32_t *>(zrn_alloc(a, n * 4 + 4));
  pl.order = static_cast<uint64_t *>(zrn_alloc(a, n * 16 + 8));
  pl.doc_end = static_cast<uint32_t *>(zrn_alloc(a, uint64_t{s->root_count} * 4 + 4));
  bool ok = p->seat && p->name && pl.mark && pl.stack && pl.order && pl.doc_end &&
            zrn_nametab_init(&pl.used, a, ZRN_NAMETAB_INITIAL_SLOTS) &&
            zrn_nametab_init(&pl.bound, a, ZRN_NAMETAB_INITIAL_SLOTS);
  if (ok) {
    for (uint64_t i = 0; i < n; ++i) p->seat[i] = ZRN_NONE;
    std::memset(p->name, 0, n * 4);
    std::memset(pl.mark, 0, n);
    for (uint32_t r = 0; r < s->root_count; ++r) {
      if (s->roots[r] < n) walk(pl, s->roots[r]);
      pl.doc_end[r] = static_cast<uint32_t>(pl.order_len);
    }
    p->names = static_cast<zrn_plan_name *>(zrn_alloc(a, uint64_t{pl.needs} * sizeof(zrn_plan_name) + 1));
    ok = p->names != nullptr;
    for (uint32_t r = 0; ok && r < s->root_count; ++r)
      ok = name_document(pl, r ? pl.doc_end[r - 1] : 0, pl.doc_end[r]);
  }
  zrn_release(a, pl.mark);
  zrn_release(a, pl.stack);
  zrn_release(a, pl.order);
  zrn_release(a, pl.doc_end);
  if (pl.used.slots) zrn_nametab_free(&pl.used);
  if (pl.bound.slots) zrn_nametab_free(&pl.bound);
  if (!ok) {
    zrn_anchor_plan_free(p);
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
  }
  return ok;
}

void zrn_anchor_plan_free(zrn_anchor_plan *p) noexcept {
  zrn_release(&zrn_system_allocator, p->seat);
  zrn_release(&zrn_system_allocator, p->name);
  zrn_release(&zrn_system_allocator, p->names);
  *p = zrn_anchor_plan{};
}
