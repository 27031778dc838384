// Per-mapping key indexes: hash tables from key text to key node, built on
// the first lookup of a mapping and kept in step as its keys change.
#pragma once

#include <cstdint>
#include <cstring>

#include "doc/store.h"

// True when node is a scalar whose text is exactly key[0, len); a scalar
// without text matches the empty key. Only scalars are keys to look up.
inline bool dom_scalar_key_is(const zrn_dom *s, uint32_t node, const char *key, uint64_t len) noexcept {
  if (node >= s->node_count) return false;
  const zrn_node &n = s->nodes[node];
  if (zrn_node_kind(n) != ZARNEL_NODE_SCALAR || zrn_span_len(n.value) != len) return false;
  return len == 0 || std::memcmp(zrn_dom_text(s, n.value), key, len) == 0;
}

enum : int { ZRN_MIDX_FOUND = 1, ZRN_MIDX_ABSENT = 0, ZRN_MIDX_UNAVAILABLE = -1 };

// Looks key up in the mapping's index, building the index first when the
// mapping has none. FOUND stores the first matching key node in document
// order; UNAVAILABLE when map is no mapping or no index can be had.
int zrn_midx_lookup(zrn_dom *s, uint32_t map, const char *key, uint64_t len, uint32_t *key_node) noexcept;
// Keep an existing index in step with the mapping: key was just linked at
// the end of its pairs, or is about to be unlinked.
void zrn_midx_added(zrn_dom *s, uint32_t map, uint32_t key) noexcept;
void zrn_midx_removed(zrn_dom *s, uint32_t map, uint32_t key) noexcept;
// Releases every index and the table of them.
void zrn_midx_destroy_all(zrn_dom *s) noexcept;
