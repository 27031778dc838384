// Merge keys: a mapping's "<<" pairs replaced by the pairs of the mappings
// they name, where the mapping has no equal key of its own and no earlier
// merged mapping brought one.
//
// A merged pair is a new pair of the mapping: its key and value are copies
// of the merged mapping's, a scalar or an alias copied as it is (without
// its anchor), a collection as an alias of it (merge_reattach.cpp places
// the nodes only a "<<" value held, and names the aliases). Every reader
// then sees plain pairs, the merged mapping stays one node wherever else it
// is used, and a text's merges cost a node per merged pair instead of whole
// subtrees.
#include <cstring>

#include "core/error.h"
#include "core/limits.h"
#include "doc/key_equal.h"
#include "doc/key_passes.h"
#include "doc/mut.h"
#include "doc/node_marks.h"

namespace {

enum : uint8_t { k_unmerged, k_merging, k_merged };

struct merger {
  zrn_dom *s;
  uint8_t *state;  // per node
  zrn_key_set keys;
  uint64_t budget;  // merged pairs that may still be looked at, and nodes copied
  int status;
  bool merged;  // some mapping changed
};

bool is_mapping(const zrn_dom *s, uint32_t node) noexcept {
  return node != ZRN_NONE && zrn_node_kind(s->nodes[node]) == ZARNEL_NODE_MAPPING;
}

int fail(merger &m, uint32_t node, int status, const char *what) noexcept {
  dom_report_at(m.s, node, "%s at byte %llu", what);
  if (status != ZARNEL_ERR_PARSE)
    zrn_tls_error()->code = status == ZARNEL_ERR_DEPTH ? ZRN_ERR_DEPTH : ZRN_ERR_NOMEM;
  m.status = status;
  return -1;
}

// Calls each(mapping) for the mappings a merge value names, in order: the
// value itself or each item of a sequence, aliases seen through. -1 with
// the fault recorded when one is not a mapping, or when each fails.
template <class Each>
int for_each_source(merger &m, uint32_t value, Each each) noexcept {
  const zrn_dom *s = m.s;
  const uint32_t v = dom_seen_through(s, value);
  if (is_mapping(s, v)) return each(v, value);
  if (v == ZRN_NONE || zrn_node_kind(s->nodes[v]) != ZARNEL_NODE_SEQUENCE)
    return fail(m, value, ZARNEL_ERR_PARSE, "merge value is not a mapping or a sequence of mappings");
  for (uint32_t item = s->nodes[v].kids.first; item != ZRN_NONE; item = s->nodes[item].next_sibling) {
    const uint32_t source = dom_seen_through(s, item);
    if (!is_mapping(s, source))
      return fail(m, item, ZARNEL_ERR_PARSE, "merge value is not a mapping or a sequence of mappings");
    if (each(source, item) < 0) return -1;
  }
  return 0;
}

// Calls each(key, value) for the pairs of a mapping.
template <class Each>
int for_each_pair(const zrn_dom *s, uint32_t map, Each each) noexcept {
  for (uint32_t k = s->nodes[map].kids.first; k != ZRN_NONE;) {
    const uint32_t v = s->nodes[k].next_sibling;
    if (v == ZRN_NONE) break;
    const uint32_t next = s->nodes[v].next_sibling;
    if (each(k, v) < 0) return -1;
    k = next;
  }
  return 0;
}

// Takes one step of the budget; false with the fault recorded when it is spent.
bool spend(merger &m, uint32_t node) noexcept {
  if (m.budget == 0) {
    fail(m, node, ZARNEL_ERR_NOMEM, "merge keys bring in more pairs than the text allows");
    return false;
  }
  --m.budget;
  return true;
}

// A copy of node for a merged pair, or ZRN_NONE with the fault recorded.
uint32_t copy_of(merger &m, uint32_t node) noexcept {
  zrn_dom *s = m.s;
  if (!spend(m, node)) return ZRN_NONE;
  const zrn_node from = s->nodes[node];
  const bool collection = zrn_node_is_collection(from);
  const zrn_span tag = collection ? 0 : zrn_node_tag(s, from);
  const uint32_t i = dom_append(s, collection ? unsigned{ZARNEL_NODE_ALIAS} : zrn_node_kind(from));
  if (i == ZRN_NONE || !dom_mark_copy(s, i, node) || !dom_schema_copy(s, node, i) ||
      (tag && !dom_props_of(s, i))) {
    fail(m, node, ZARNEL_ERR_NOMEM, "out of memory");
    return ZRN_NONE;
  }
  zrn_node &n = s->nodes[i];
  if (collection) {
    n.value = zrn_node_anchor(s, from);  // named after reattaching when 0
    n.count = node;
  } else {
    n.flags = from.flags;
    n.tag_id = from.tag_id;
    n.count = from.count;
    n.value = from.value;
    if (tag) s->props[n.props].tag = tag;
  }
  return i;
}

void append_pair(zrn_dom *s, uint32_t map, uint32_t key, uint32_t value) noexcept {
  s->nodes[key].next_sibling = value;
  s->nodes[value].next_sibling = ZRN_NONE;
  dom_link_fresh(s, map, key, value, 2);
}

int merge_mapping(merger &m, uint32_t map, uint32_t depth) noexcept;

// Merges the mappings a merge value names first, and counts their pairs.
int merge_sources(merger &m, uint32_t value, uint32_t depth, uint64_t *pairs) noexcept {
  return for_each_source(m, value, [&](uint32_t source, uint32_t via) noexcept {
    if (m.state[source] == k_merging) return fail(m, via, ZARNEL_ERR_PARSE, "merge of a mapping into itself");
    if (depth >= ZRN_NESTING_MAX) return fail(m, via, ZARNEL_ERR_DEPTH, "merges nest deeper than the limit");
    if (merge_mapping(m, source, depth + 1) < 0) return -1;
    *pairs += m.s->nodes[source].count / 2;
    return 0;
  });
}

// The mapping's pairs relinked in order, each merge pair replaced by the
// pairs it brings that no key of the mapping or earlier merge has.
int relink(merger &m, uint32_t map) noexcept {
  zrn_dom *s = m.s;
  const uint32_t first = s->nodes[map].kids.first;
  s->nodes[map].kids = {ZRN_NONE, ZRN_NONE};
  s->nodes[map].count = 0;
  for (uint32_t k = first; k != ZRN_NONE;) {
    const uint32_t v = s->nodes[k].next_sibling;
    if (v == ZRN_NONE) break;
    const uint32_t next = s->nodes[v].next_sibling;
    if (!dom_is_merge_key(s, k)) {
      append_pair(s, map, k, v);
    } else if (for_each_source(m, v, [&](uint32_t source, uint32_t) noexcept {
                 return for_each_pair(s, source, [&](uint32_t key, uint32_t value) noexcept {
                   if (!spend(m, key)) return -1;
                   if (dom_key_set_add(s, &m.keys, key) != ZRN_NONE) return 0;
                   const uint32_t ck = copy_of(m, key);
                   const uint32_t cv = ck == ZRN_NONE ? ZRN_NONE : copy_of(m, value);
                   if (cv == ZRN_NONE) return -1;
                   append_pair(s, map, ck, cv);
                   return 0;
                 });
               }) < 0) {
      return -1;
    }
    k = next;
  }
  return 0;
}

int merge_mapping(merger &m, uint32_t map, uint32_t depth) noexcept {
  zrn_dom *s = m.s;
  if (m.state[map] != k_unmerged) return 0;
  m.state[map] = k_merging;
  uint64_t pairs = 0, merges = 0;
  if (for_each_pair(s, map, [&](uint32_t k, uint32_t v) noexcept {
        if (!dom_is_merge_key(s, k)) {
          ++pairs;
          return 0;
        }
        ++merges;
        return merge_sources(m, v, depth, &pairs);
      }) < 0)
    return -1;
  m.state[map] = k_merged;
  if (!merges) return 0;
  m.merged = true;
  if (pairs > UINT32_MAX || !dom_key_set_reset(s, &m.keys, static_cast<uint32_t>(pairs)))
    return fail(m, map, ZARNEL_ERR_NOMEM, "out of memory");
  // Keys of the mapping's own win over merged ones wherever they stand.
  for_each_pair(s, map, [&](uint32_t k, uint32_t) noexcept {
    if (!dom_is_merge_key(s, k)) dom_key_set_add(s, &m.keys, k);
    return 0;
  });
  return relink(m, map);
}

}  // namespace

bool dom_is_merge_key(const zrn_dom *s, uint32_t key) noexcept {
  const zrn_node &n = s->nodes[key];
  if (zrn_node_kind(n) != ZARNEL_NODE_SCALAR || zrn_span_len(n.value) != 2 ||
      std::memcmp(zrn_dom_text(s, n.value), "<<", 2) != 0)
    return false;
  if (n.tag_id == ZARNEL_TAG_MERGE) return true;
  return zrn_node_style(n) == ZARNEL_STYLE_PLAIN && zrn_node_tag(s, n) == 0;
}

int zrn_dom_merge_keys(zrn_dom *s, uint64_t budget) noexcept {
  merger m{s, nullptr, {}, budget, ZARNEL_OK, false};
  // Copies are appended past the nodes the pass walks, and need no state.
  const uint32_t parsed = s->node_count;
  m.state = static_cast<uint8_t *>(zrn_alloc(s->alloc, parsed ? parsed : 1));
  if (!m.state) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
    return ZARNEL_ERR_NOMEM;
  }
  std::memset(m.state, k_unmerged, parsed);
  for (uint32_t i = 0; i < parsed && m.status == ZARNEL_OK; ++i)
    if (zrn_node_kind(s->nodes[i]) == ZARNEL_NODE_MAPPING) merge_mapping(m, i, 0);
  zrn_release(s->alloc, m.state);
  dom_key_set_free(s, &m.keys);
  // Aliases to parsed nodes were made: output plans anchors as after an edit.
  if (m.status == ZARNEL_OK && m.merged && (!zrn_dom_reattach_merged(s) || !mut_ready(s))) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
    return ZARNEL_ERR_NOMEM;
  }
  return m.status;
}
