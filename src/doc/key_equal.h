// Equality of mapping keys as nodes, and a set of keys of one mapping, for
// the passes that compare keys after the parse.
#pragma once

#include <cstdint>

#include "doc/store.h"

// The node an alias refers to, through aliases of aliases; node itself when
// it is no alias; ZRN_NONE for a chain without end or a bad index.
uint32_t dom_seen_through(const zrn_dom *store, uint32_t node) noexcept;

// Whether two keys are equal nodes: scalars with the same tag and text,
// collections of the same kind and tag whose children are equal in order;
// aliases compare as the nodes they refer to. Comparisons that would take
// very long (alias-heavy keys) answer false.
bool dom_keys_equal(const zrn_dom *store, uint32_t a, uint32_t b) noexcept;

// Keys of one mapping, by hash; reused from mapping to mapping.
struct zrn_key_set {
  uint32_t *slots;
  uint32_t room;  // slots allocated
  uint32_t cap;   // slots in use, a power of two
};

// Empties the set, with room for n keys; false when it cannot be had.
bool dom_key_set_reset(const zrn_dom *store, zrn_key_set *set, uint32_t n) noexcept;
// Adds key unless an equal key is in the set: ZRN_NONE when added, else that key.
uint32_t dom_key_set_add(const zrn_dom *store, zrn_key_set *set, uint32_t key) noexcept;
void dom_key_set_free(const zrn_dom *store, zrn_key_set *set) noexcept;
