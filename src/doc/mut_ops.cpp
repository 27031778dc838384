// Editing operations on sequences, mappings and roots.
#include "core/limits.h"
#include "doc/key_index.h"
#include "doc/mut.h"

namespace {

// Doubles as the null and range guard of the public operations: a null store or an index at or
// past node_count gives false before any node is read, and they answer ZRN_MUT_BAD.
bool is_kind(const zrn_dom *s, uint32_t node, unsigned kind) noexcept {
  return s && node < s->node_count && zrn_node_kind(s->nodes[node]) == kind;
}

// The i-th child, through the child cache, and its predecessor; false when
// i is beyond the list.
bool nth_child(zrn_dom *s, uint32_t parent, uint64_t i, uint32_t *child, uint32_t *prev) noexcept {
  uint32_t count;
  if (i >= zrn_node_count(s->nodes[parent])) return false;
  // The range check above must come before this cast. Without it an index of 4294967296 would be
  // cut to 0 and name the first child.
  uint32_t c = dom_indexed_child(s, parent, static_cast<uint32_t>(i), &count);
  if (c == ZRN_NONE) {  // no cache could be had: walk
    c = zrn_node_first(s->nodes[parent]);
    // Bounded by node_count as well as by i, so a list that ends early leaves c out of range, and
    // the test below refuses it.
    for (uint64_t n = 0; n < i && c < s->node_count; ++n) c = s->nodes[c].next_sibling;
  }
  if (c >= s->node_count) return false;
  *child = c;
  *prev = mut_prev(s, c);
  return true;
}

// The first scalar key with the text, and the node before it (ZRN_NONE when
// it is first): through the key index, or by walking the pairs when no index
// can be had.
bool find_key(zrn_dom *s, uint32_t map, const char *key, uint64_t len, uint32_t *found,
              uint32_t *prev) noexcept {
  // Found and absent are final answers from the index; any other result falls through to the walk.
  // The predecessor comes from the prevs array, so mut_ready has to have run before this is
  // called.
  switch (zrn_midx_lookup(s, map, key, len, found)) {
    case ZRN_MIDX_FOUND:
      *prev = mut_prev(s, *found);
      return true;
    case ZRN_MIDX_ABSENT:
      return false;
    default:
      break;
  }
  uint32_t before = ZRN_NONE;
  // Keys and values alternate in one sibling list, so the node before a key is the previous pair's
  // value. For the list a, 1, b, 2 a search for b first passes a, sets before to 1, then returns b
  // with prev 1. A key with no value after it ends the walk.
  for (uint32_t k = zrn_node_first(s->nodes[map]); k < s->node_count;) {
    if (dom_scalar_key_is(s, k, key, len)) {
      *found = k;
      *prev = before;
      return true;
    }
    uint32_t v = s->nodes[k].next_sibling;
    if (v >= s->node_count) break;
    before = v;
    k = s->nodes[v].next_sibling;
  }
  return false;
}

// The text a key node is compared by, when it takes part in key comparison at all.
bool scalar_key_text(const zrn_dom *s, uint32_t node, const char **text, uint64_t *len) noexcept {
  // Alias and collection keys give false, so zrn_mut_map_add_node attaches them without looking
  // for a duplicate.
  if (!is_kind(s, node, ZARNEL_NODE_SCALAR)) return false;
  *text = zrn_dom_text(s, s->nodes[node].value);
  *len = zrn_span_len(s->nodes[node].value);
  return true;
}

int attach_pair(zrn_dom *s, uint32_t map, uint32_t key, uint32_t value) noexcept {
  // Both nodes are still detached when checked, so one node given as key and value would pass both
  // checks and then be linked twice.
  if (key == value) return ZRN_MUT_UNATTACHABLE;
  if (int r = mut_check_attach(s, map, key)) return r;
  // Key and value are both checked before either is linked, so a refused pair leaves the mapping
  // with neither half.
  if (int r = mut_check_attach(s, map, value)) return r;
  mut_link(s, map, key);
  mut_link(s, map, value);
  mut_mark_under(s, map, key);
  mut_mark_under(s, map, value);
  zrn_midx_added(s, map, key);
  return ZRN_MUT_OK;
}

// A new plain key with the text and the value after it; the value is checked
// first, so that a refused value leaves no key behind.
int place_pair(zrn_dom *s, uint32_t map, const char *key, uint64_t len, uint32_t value) noexcept {
  if (int r = mut_check_attach(s, map, value)) return r;
  uint32_t k = zrn_mut_scalar(s, key, len, ZARNEL_STYLE_PLAIN);
  if (k == ZRN_NONE) return ZRN_MUT_NOMEM;
  // The key is a new leaf, so the depth test that value has just passed holds for it too: value's
  // height is at least the key's 0.
  return attach_pair(s, map, k, value);
}

// The caller brings the child cache in step.
int replace_child(zrn_dom *s, uint32_t parent, uint32_t prev, uint32_t old, uint32_t node) noexcept {
  if (int r = mut_check_attach(s, parent, node)) return r;
  mut_replace(s, parent, prev, old, node);
  // Detaching clears old's next_sibling, which mut_replace reads to link node to the rest of the
  // list, so it has to come second.
  mut_mark_detached(s, old);
  mut_mark_under(s, parent, node);
  return ZRN_MUT_OK;
}

}  // namespace

uint32_t zrn_mut_scalar(zrn_dom *s, const char *text, uint64_t len, unsigned style) noexcept {
  if (!s || style < ZARNEL_STYLE_PLAIN || style > ZARNEL_STYLE_FOLDED || len > ZRN_TEXT_LIMIT ||
      (!text && len))
    return ZRN_NONE;
  zrn_span value = 0;
  // The text is stored before a node is appended, so a failure here adds no node. Empty text skips
  // the store and keeps a span of 0; a null text is accepted only with length 0.
  if (len && zrn_dom_str_put(s, text, len, &value) < 0) return ZRN_NONE;
  uint32_t i = dom_append(s, ZARNEL_NODE_SCALAR);
  // mut_ready runs after the append so that the tracking arrays cover the new node as well, which
  // starts out detached and at depth 0.
  if (i == ZRN_NONE || !mut_ready(s)) return ZRN_NONE;
  zrn_node &n = s->nodes[i];
  n.flags = zrn_node_flags(ZARNEL_NODE_SCALAR, style, style == ZARNEL_STYLE_PLAIN, false);
  n.value = value;
  // Only plain text is resolved to a tag by its content. The same characters in a quoted or block
  // style are tagged as a string whatever they spell.
  n.tag_id = static_cast<uint8_t>(style == ZARNEL_STYLE_PLAIN ? core12(nullptr, text, len) : ZARNEL_TAG_STR);
  return i;
}

uint32_t zrn_mut_collection(zrn_dom *s, unsigned kind) noexcept {
  if (!s || (kind != ZARNEL_NODE_SEQUENCE && kind != ZARNEL_NODE_MAPPING)) return ZRN_NONE;
  uint32_t i = dom_append(s, kind);
  if (i == ZRN_NONE || !mut_ready(s)) return ZRN_NONE;
  s->nodes[i].tag_id = kind == ZARNEL_NODE_SEQUENCE ? ZARNEL_TAG_SEQ : ZARNEL_TAG_MAP;
  return i;
}

int zrn_mut_seq_add(zrn_dom *s, uint32_t seq, uint32_t node) noexcept {
  if (!is_kind(s, seq, ZARNEL_NODE_SEQUENCE)) return ZRN_MUT_BAD;
  if (!mut_ready(s)) return ZRN_MUT_NOMEM;
  // The check reads attachment bits and depths, so mut_ready has to come first. Nothing is changed
  // until it passes.
  if (int r = mut_check_attach(s, seq, node)) return r;
  // mut_link extends the child cache itself, so an append needs no separate cache call, unlike the
  // set and delete below.
  mut_link(s, seq, node);
  mut_mark_under(s, seq, node);
  return ZRN_MUT_OK;
}

int zrn_mut_seq_set(zrn_dom *s, uint32_t seq, uint64_t i, uint32_t node) noexcept {
  if (!is_kind(s, seq, ZARNEL_NODE_SEQUENCE)) return ZRN_MUT_BAD;
  if (!mut_ready(s)) return ZRN_MUT_NOMEM;
  uint32_t old, prev;
  // An index equal to the child count is refused, so this replaces existing items and cannot
  // append.
  if (!nth_child(s, seq, i, &old, &prev)) return ZRN_MUT_BAD;
  int r = replace_child(s, seq, prev, old, node);
  // Updated only on success: a refused node leaves the list as it was, and the cache must still
  // match it.
  if (r == ZRN_MUT_OK) mut_cache_set(s, seq, i, node);
  return r;
}

int zrn_mut_seq_del(zrn_dom *s, uint32_t seq, uint64_t i) noexcept {
  if (!is_kind(s, seq, ZARNEL_NODE_SEQUENCE)) return ZRN_MUT_BAD;
  if (!mut_ready(s)) return ZRN_MUT_NOMEM;
  uint32_t old, prev;
  if (!nth_child(s, seq, i, &old, &prev)) return ZRN_MUT_BAD;
  // Unlinking reads old's next_sibling to close the gap, and detaching clears it, so this order
  // matters. Erasing the cache entry then moves the later items down one index, as in the list.
  mut_unlink(s, seq, prev, old);
  mut_mark_detached(s, old);
  mut_cache_erase(s, seq, i);
  return ZRN_MUT_OK;
}

int zrn_mut_map_add(zrn_dom *s, uint32_t map, const char *key, uint64_t len, uint32_t value) noexcept {
  if (!is_kind(s, map, ZARNEL_NODE_MAPPING)) return ZRN_MUT_BAD;
  if (!mut_ready(s)) return ZRN_MUT_NOMEM;
  uint32_t found, prev;
  // A duplicate is refused before place_pair makes a key node, so the store does not grow for it.
  if (find_key(s, map, key, len, &found, &prev)) return ZRN_MUT_DUPLICATE;
  return place_pair(s, map, key, len, value);
}

int zrn_mut_map_set(zrn_dom *s, uint32_t map, const char *key, uint64_t len, uint32_t value) noexcept {
  if (!is_kind(s, map, ZARNEL_NODE_MAPPING)) return ZRN_MUT_BAD;
  if (!mut_ready(s)) return ZRN_MUT_NOMEM;
  uint32_t found, prev;
  if (!find_key(s, map, key, len, &found, &prev)) return place_pair(s, map, key, len, value);
  uint32_t old = s->nodes[found].next_sibling;
  if (old >= s->node_count) return ZRN_MUT_BAD;
  // The value's predecessor in the list is its own key, so found is passed here and not the prev
  // from find_key. The key node stays where it is, which keeps the pair's position and its entry
  // in the key index valid.
  int r = replace_child(s, map, found, old, value);
  if (r != ZRN_MUT_OK) return r;
  // find_key yields a node and not its position, so the cache entry cannot be overwritten by index
  // as in zrn_mut_seq_set; the whole cached list is dropped instead.
  mut_changed(s, map);
  return ZRN_MUT_REPLACED;
}

int zrn_mut_map_add_node(zrn_dom *s, uint32_t map, uint32_t key_node, uint32_t value_node) noexcept {
  if (!is_kind(s, map, ZARNEL_NODE_MAPPING)) return ZRN_MUT_BAD;
  if (!mut_ready(s)) return ZRN_MUT_NOMEM;
  const char *text;
  uint64_t len;
  uint32_t found, prev;
  if (scalar_key_text(s, key_node, &text, &len) && find_key(s, map, text, len, &found, &prev))
    return ZRN_MUT_DUPLICATE;
  return attach_pair(s, map, key_node, value_node);
}

int zrn_mut_map_del(zrn_dom *s, uint32_t map, const char *key, uint64_t len) noexcept {
  if (!is_kind(s, map, ZARNEL_NODE_MAPPING)) return ZRN_MUT_BAD;
  if (!mut_ready(s)) return ZRN_MUT_NOMEM;
  uint32_t found, prev;
  if (!find_key(s, map, key, len, &found, &prev)) return ZRN_MUT_ABSENT;
  uint32_t value = s->nodes[found].next_sibling;
  if (value >= s->node_count) return ZRN_MUT_BAD;
  zrn_midx_removed(s, map, found);
  mut_unlink(s, map, prev, found);
  // With the key gone, the value follows the key's old predecessor, so the same prev serves both
  // calls. Removing b from a, 1, b, 2 first links 1 to 2, then unlinks 2 from 1.
  mut_unlink(s, map, prev, value);
  mut_mark_detached(s, found);
  mut_mark_detached(s, value);
  mut_changed(s, map);
  return ZRN_MUT_OK;
}

int zrn_mut_add_root(zrn_dom *s, uint32_t node) noexcept {
  if (!s) return ZRN_MUT_BAD;
  if (!mut_ready(s)) return ZRN_MUT_NOMEM;
  // Roots carry the attachment bit too, so a node cannot become a root twice, nor be a root and a
  // child at once.
  if (node >= s->node_count || mut_is_attached(s, node)) return ZRN_MUT_UNATTACHABLE;
  bool contains = false;
  // There is no parent to look for, so the probe is ZRN_NONE and only the height matters. A
  // negative height means that a link leaves the node array.
  int64_t h = mut_height(s, node, ZRN_NONE, &contains);
  if (h < 0) return ZRN_MUT_UNATTACHABLE;
  if (h > ZRN_NESTING_MAX - 1) return ZRN_MUT_DEPTH;
  if (int r = mut_check_documents(s, ZRN_NONE, node)) return r;
  // The append can fail, so the node is marked attached only after it; on failure the node is
  // still detached and can be used again.
  if (dom_root_append(s, node) < 0) return ZRN_MUT_NOMEM;
  mut_set_attached(s, node, true);
  mut_set_depths(s, node, 0);
  return ZRN_MUT_OK;
}
