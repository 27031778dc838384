// Key indexes: open addressing over {hash | 1, key node}, at most half full.
#include "doc/key_index.h"

#include "core/hash.h"
#include "core/limits.h"

namespace {

// Finds a scalar key of a mapping through a hash table that is built at the first lookup and kept
// in an array indexed by the mapping's node number. A lookup takes the store's lock, extends that
// array over all nodes, builds the table if there is none and probes it, comparing texts where
// hashes agree. Tables hold the keys as they were when built, so a change of keys must be followed
// by zrn_midx_invalidate. The guard class keeps the lock until its scope ends, which covers the
// early returns.
class store_lock {
 public:
  explicit store_lock(zrn_dom *s) noexcept : s_(s) { pthread_mutex_lock(&s_->lock); }
  ~store_lock() { pthread_mutex_unlock(&s_->lock); }
  store_lock(const store_lock &) = delete;
  store_lock &operator=(const store_lock &) = delete;

 private:
  zrn_dom *s_;
};

// Stored hashes have their lowest bit set.
uint32_t key_hash(const char *text, uint64_t len) noexcept {
  return zrn_view_hash(text, static_cast<unsigned>(len)) | 1u;
}

bool cover_all_nodes(zrn_dom *s) noexcept {
  if (s->key_index_len >= s->node_count) return true;
  const uint64_t len = zrn_grown_cap(s->key_index_len, 64, s->node_count, UINT32_MAX);
  if (!len) return false;
  auto *grown = static_cast<uint32_t **>(zrn_alloc(s->alloc, len * sizeof(uint32_t *)));
  if (!grown) return false;
  for (uint64_t i = 0; i < len; ++i) grown[i] = i < s->key_index_len ? s->key_index[i] : nullptr;
  zrn_release(s->alloc, s->key_index);
  s->key_index = grown;
  s->key_index_len = static_cast<uint32_t>(len);
  return true;
}

// Table layout: capacity K, then K slots of {hash, key node}.
uint32_t *table_slots(uint32_t *table) noexcept {
  return table + 1;
}

void insert_key(zrn_dom *s, uint32_t *table, uint32_t key) noexcept {
  const zrn_node &kn = s->nodes[key];
  const uint64_t mask = table[0] - 1;
  uint32_t *slots = table_slots(table);
  uint32_t h = key_hash(zrn_dom_text(s, kn.value), zrn_span_len(kn.value));
  uint64_t i = h & mask;
  while (slots[2 * i + 1] != ZRN_NONE) i = (i + 1) & mask;
  slots[2 * i] = h;
  slots[2 * i + 1] = key;
}

// Room for every key of the mapping at a load of at most one half.
uint32_t *build_index(zrn_dom *s, uint32_t map) noexcept {
  const zrn_node &m = s->nodes[map];
  uint64_t k = 8;
  while (k < (zrn_node_count(m) & ~1u)) k *= 2;
  auto *table = static_cast<uint32_t *>(zrn_alloc(s->alloc, (1 + 2 * k) * sizeof(uint32_t)));
  if (!table) return nullptr;
  table[0] = static_cast<uint32_t>(k);
  uint32_t *slots = table_slots(table);
  for (uint64_t i = 0; i < 2 * k; ++i) slots[i] = ZRN_NONE;
  // Keys go in in document order, so the first of equal keys is met first on a probe.
  for (uint32_t key = zrn_node_first(m); key < s->node_count;) {
    const zrn_node &kn = s->nodes[key];
    if (zrn_node_kind(kn) == ZARNEL_NODE_SCALAR) insert_key(s, table, key);
    uint32_t value = kn.next_sibling;
    if (value >= s->node_count) break;
    key = s->nodes[value].next_sibling;
  }
  return table;
}

// The mapping's index when it has one; only a lookup builds one.
uint32_t *existing_index(const zrn_dom *s, uint32_t map) noexcept {
  return s->key_index && map < s->key_index_len ? s->key_index[map] : nullptr;
}

// Empties slot i and moves later entries of its probe run back into the gap,
// so that no probe stops early and equal keys keep their order.
void remove_slot(uint32_t *table, uint64_t i) noexcept {
  const uint64_t mask = table[0] - 1;
  uint32_t *slots = table_slots(table);
  for (uint64_t j = (i + 1) & mask; slots[2 * j + 1] != ZRN_NONE; j = (j + 1) & mask) {
    const uint64_t home = slots[2 * j] & mask;
    // The entry may fill the gap unless its home lies cyclically in (i, j].
    const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (stays) continue;
    slots[2 * i] = slots[2 * j];
    slots[2 * i + 1] = slots[2 * j + 1];
    i = j;
  }
  slots[2 * i] = 0;
  slots[2 * i + 1] = ZRN_NONE;
}

}  // namespace

int zrn_midx_lookup(zrn_dom *s, uint32_t map, const char *key, uint64_t len, uint32_t *key_node) noexcept {
  if (!s || !s->lock_ready || map >= s->node_count || zrn_node_kind(s->nodes[map]) != ZARNEL_NODE_MAPPING)
    return ZRN_MIDX_UNAVAILABLE;
  if (len > ZRN_TEXT_LIMIT) return ZRN_MIDX_ABSENT;
  store_lock guard(s);
  if (!cover_all_nodes(s)) return ZRN_MIDX_UNAVAILABLE;
  uint32_t *table = s->key_index[map];
  if (!table && !(table = s->key_index[map] = build_index(s, map))) return ZRN_MIDX_UNAVAILABLE;
  const uint64_t k = table[0];
  const uint32_t *slots = table_slots(table);
  const uint32_t h = key_hash(key, len);
  for (uint64_t i = h & (k - 1);; i = (i + 1) & (k - 1)) {
    uint32_t node = slots[2 * i + 1];
    if (node == ZRN_NONE) return ZRN_MIDX_ABSENT;
    if (slots[2 * i] == h && dom_scalar_key_is(s, node, key, len)) {
      *key_node = node;
      return ZRN_MIDX_FOUND;
    }
  }
}

void zrn_midx_added(zrn_dom *s, uint32_t map, uint32_t key) noexcept {
  if (!s || !s->lock_ready) return;
  store_lock guard(s);
  uint32_t *table = existing_index(s, map);
  if (!table || zrn_node_kind(s->nodes[key]) != ZARNEL_NODE_SCALAR) return;
  if (zrn_node_count(s->nodes[map]) <= table[0]) {
    insert_key(s, table, key);
    return;
  }
  // The table doubles, so rebuilds cost a constant per added key; the new
  // key is linked already, so the rebuild takes it in.
  uint32_t *grown = build_index(s, map);
  zrn_release(s->alloc, table);
  s->key_index[map] = grown;
}

void zrn_midx_removed(zrn_dom *s, uint32_t map, uint32_t key) noexcept {
  if (!s || !s->lock_ready) return;
  store_lock guard(s);
  uint32_t *table = existing_index(s, map);
  if (!table || zrn_node_kind(s->nodes[key]) != ZARNEL_NODE_SCALAR) return;
  const zrn_node &kn = s->nodes[key];
  const uint64_t mask = table[0] - 1;
  const uint32_t *slots = table_slots(table);
  for (uint64_t i = key_hash(zrn_dom_text(s, kn.value), zrn_span_len(kn.value)) & mask;
       slots[2 * i + 1] != ZRN_NONE; i = (i + 1) & mask) {
    if (slots[2 * i + 1] == key) {
      remove_slot(table, i);
      return;
    }
  }
}

// Takes no lock, so no other thread may be using the store at this point.
void zrn_midx_destroy_all(zrn_dom *s) noexcept {
  for (uint32_t i = 0; i < s->key_index_len; ++i) zrn_release(s->alloc, s->key_index[i]);
  zrn_release(s->alloc, s->key_index);
  s->key_index = nullptr;
  s->key_index_len = 0;
}
