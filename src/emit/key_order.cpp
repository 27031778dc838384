// Sorted keys: every mapping's pairs in bytewise order of their keys'
// texts, computed once before writing so that both passes, the anchor plan
// and every layout see the same order.
//
// A key that is an alias sorts as the scalar it stands for; in canonical
// output a scalar sorts as the text written for its value. Keys with no
// text of their own (collections, aliases of collections, broken aliases)
// come after the scalar keys, in their stored order, as do keys of equal
// text: the sort is stable.
#include <algorithm>

#include "core/alloc.h"
#include "core/error.h"
#include "emit/emit.h"

namespace {

struct pair_entry {
  const char *text;  // null for a key without text
  uint32_t len;
  uint32_t key;  // the key's place; pairs are written key, value
  uint32_t value;
};

bool before(const pair_entry &a, const pair_entry &b) noexcept {
  if (!a.text || !b.text) return a.text && !b.text;
  const uint32_t common = a.len < b.len ? a.len : b.len;
  const int c = common ? std::memcmp(a.text, b.text, common) : 0;
  return c != 0 ? c < 0 : a.len < b.len;
}

using canonical_text = char[ZRN_CANONICAL_TEXT_MAX];

// The key's sort text: stored, or as canonical output writes it when
// `canonical` is given (room for it).
pair_entry entry_of(const zrn_dom *s, uint32_t key, uint32_t value, canonical_text *canonical) noexcept {
  uint32_t node = key;
  if (zrn_node_kind(s->nodes[node]) == ZARNEL_NODE_ALIAS) node = zrn_alias_end(s, key);
  if (node == ZRN_NONE || zrn_node_kind(s->nodes[node]) != ZARNEL_NODE_SCALAR) return {nullptr, 0, key, value};
  if (canonical) {
    const zrn_name_view t = em_canonical_text(s, s->nodes[node], *canonical);
    return {t.text, t.len, key, value};
  }
  const zrn_span v = s->nodes[node].value;
  return {zrn_dom_text(s, v), zrn_span_len(v), key, value};
}

// Links the mapping's pairs in sorted order; entries (and canonical, when
// given) have room for them all.
void order_mapping(zrn_key_order *o, const zrn_dom *s, uint32_t map, pair_entry *entries,
                   canonical_text *canonical) noexcept {
  uint32_t count = 0;
  for (uint32_t k = zrn_node_first(s->nodes[map]); k != ZRN_NONE;) {
    const uint32_t v = s->nodes[k].next_sibling;
    if (v == ZRN_NONE) break;
    entries[count] = entry_of(s, k, v, canonical ? canonical + count : nullptr);
    ++count;
    k = s->nodes[v].next_sibling;
  }
  if (count < 2) return;
  std::stable_sort(entries, entries + count, before);
  o->first[map] = entries[0].key;
  for (uint32_t i = 0; i < count; ++i) o->next[entries[i].value] = i + 1 < count ? entries[i + 1].key : ZRN_NONE;
}

}  // namespace

bool zrn_key_order_make(zrn_key_order *o, const zrn_dom *s, bool canonical) noexcept {
  const uint64_t n = s->node_count;
  const zrn_allocator *a = &zrn_system_allocator;
  o->first = static_cast<uint32_t *>(zrn_alloc(a, n * 4 + 4));
  o->next = static_cast<uint32_t *>(zrn_alloc(a, n * 4 + 4));
  // A mapping holds at most half the nodes as pairs.
  const uint64_t most_pairs = n / 2 + 1;
  auto *entries = static_cast<pair_entry *>(zrn_alloc(a, most_pairs * sizeof(pair_entry)));
  canonical_text *texts =
      canonical ? static_cast<canonical_text *>(zrn_alloc(a, most_pairs * sizeof(canonical_text))) : nullptr;
  const bool ok = o->first && o->next && entries && (texts || !canonical);
  if (ok) {
    for (uint64_t i = 0; i < n; ++i) {
      o->first[i] = zrn_node_kind(s->nodes[i]) == ZARNEL_NODE_SCALAR || zrn_node_kind(s->nodes[i]) == ZARNEL_NODE_ALIAS
                        ? ZRN_NONE
                        : zrn_node_first(s->nodes[i]);
      o->next[i] = s->nodes[i].next_sibling;
    }
    for (uint64_t i = 0; i < n; ++i)
      if (zrn_node_kind(s->nodes[i]) == ZARNEL_NODE_MAPPING)
        order_mapping(o, s, static_cast<uint32_t>(i), entries, texts);
  }
  zrn_release(a, entries);
  zrn_release(a, texts);
  if (!ok) {
    zrn_key_order_free(o);
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
  }
  return ok;
}

void zrn_key_order_free(zrn_key_order *o) noexcept {
  zrn_release(&zrn_system_allocator, o->first);
  zrn_release(&zrn_system_allocator, o->next);
  *o = zrn_key_order{};
}
