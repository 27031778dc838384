// The keys of a map: their encodings compared bytewise, to refuse a key
// written twice and, on request, to write the pairs in deterministic order.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cbor/encoder.h"
#include "cbor/scalar_item.h"
#include "core/hash.h"

namespace {

// Maps up to this many pairs are checked for duplicates pair by pair;
// larger ones through a hash table of their keys, or the sort when sorting.
constexpr uint32_t k_pairwise_max = 8;

template <typename T>
bool room_for(T **array, size_t *cap, size_t need) noexcept {
  if (need <= *cap) return true;
  size_t grown = *cap ? *cap : 16;
  while (grown < need) grown *= 2;
  auto *moved = static_cast<T *>(std::realloc(*array, grown * sizeof(T)));
  if (!moved) return false;
  *array = moved;
  *cap = grown;
  return true;
}

bool out_of_memory(zrn_cbor_encoder *e) noexcept {
  return cbor_encode_fail(e, ZARNEL_ERR_NOMEM, "out of memory");
}

// The encoding of a scalar key without tags, straight into the scratch: 1,
// 0 when the key needs the general way, -1 on failure.
int encode_scalar_key(zrn_cbor_encoder *e, const zrn_node &n, size_t at, cbor_key *key) noexcept {
  if (zrn_node_kind(n) != ZARNEL_NODE_SCALAR || zrn_span_len(zrn_node_tag(e->store, n))) return 0;
  cbor_scalar sc;
  if (!cbor_scalar_of(e, n, &sc)) return -1;
  const uint64_t size = cbor_scalar_size(sc);
  if (!room_for(&e->scratch, &e->scratch_cap, at + size)) return out_of_memory(e), -1;
  cbor_out out{e->scratch + at, e->scratch + at + size};
  cbor_scalar_write(sc, &out);
  key->offset = at;
  key->len = size;
  return 1;
}

// Appends the encoding of the tree at node to the scratch, as its own item.
bool encode_key(zrn_cbor_encoder *e, uint32_t node, size_t at, cbor_key *key) noexcept {
  if (const int done = encode_scalar_key(e, e->store->nodes[node], at, key); done != 0) return done > 0;
  zrn_cbor_encoder sub;
  cbor_encoder_init(&sub, e->store, e->sort);
  const uint64_t size = cbor_size_item(&sub, node);
  bool ok = size != 0;
  if (ok && !room_for(&e->scratch, &e->scratch_cap, at + size)) {
    ok = false;
    sub.status = ZARNEL_ERR_NOMEM;
  }
  if (ok) {
    cbor_out out{e->scratch + at, e->scratch + at + size};
    ok = cbor_write_item(&sub, node, &out) && out.p == out.end;
    key->offset = at;
    key->len = size;
  }
  const int status = sub.status;
  cbor_encoder_release(&sub);
  if (ok) return true;
  if (status == ZARNEL_ERR_NOMEM) return out_of_memory(e);
  e->status = status ? status : ZARNEL_ERR_ABORTED;
  return false;
}

// Bytewise order of encodings; a prefix sorts first.
int compare(const zrn_cbor_encoder *e, const cbor_key &a, const cbor_key &b) noexcept {
  const uint64_t n = a.len < b.len ? a.len : b.len;
  const int c = std::memcmp(e->scratch + a.offset, e->scratch + b.offset, n);
  if (c) return c;
  return a.len < b.len ? -1 : a.len > b.len;
}

// Stable merge sort of order[0, n) by the keys' encodings; tmp holds n entries.
void merge_sort(const zrn_cbor_encoder *e, uint32_t *order, uint32_t *tmp, size_t n) noexcept {
  if (n < 2) return;
  const size_t half = n / 2;
  merge_sort(e, order, tmp, half);
  merge_sort(e, order + half, tmp, n - half);
  if (compare(e, e->keys[order[half - 1]], e->keys[order[half]]) <= 0) return;
  std::memcpy(tmp, order, half * sizeof *order);
  size_t i = 0, j = half, k = 0;
  while (i < half && j < n) order[k++] = compare(e, e->keys[order[j]], e->keys[tmp[i]]) < 0 ? order[j++] : tmp[i++];
  while (i < half) order[k++] = tmp[i++];
}

bool duplicate(zrn_cbor_encoder *e, const cbor_key &key) noexcept {
  const zrn_node &n = e->store->nodes[key.key];
  char reason[128];
  if (zrn_node_kind(n) == ZARNEL_NODE_SCALAR) {
    const uint32_t len = zrn_span_len(n.value);
    std::snprintf(reason, sizeof reason, "the map key \"%.*s\"%s appears twice", static_cast<int>(len > 64 ? 64 : len),
                  zrn_dom_text(e->store, n.value), len > 64 ? "..." : "");
  } else {
    std::snprintf(reason, sizeof reason, "a collection map key (node %u) appears twice", key.key);
  }
  return cbor_encode_fail(e, ZARNEL_ERR_UNSUPPORTED, reason);
}

bool equal(const zrn_cbor_encoder *e, const cbor_key &a, const cbor_key &b) noexcept {
  return a.len == b.len && std::memcmp(e->scratch + a.offset, e->scratch + b.offset, a.len) == 0;
}

// Refuses the first key whose encoding an earlier one has, through a hash
// table of the keys' indexes (slots - 1 is a mask; ZRN_NONE marks a free slot).
bool check_hashed(zrn_cbor_encoder *e, uint32_t pairs, uint32_t *slots, uint32_t mask) noexcept {
  for (uint32_t i = 0; i <= mask; ++i) slots[i] = ZRN_NONE;
  for (uint32_t i = 0; i < pairs; ++i) {
    const cbor_key &k = e->keys[i];
    uint32_t at = zrn_view_hash(reinterpret_cast<const char *>(e->scratch + k.offset), static_cast<unsigned>(k.len)) & mask;
    for (; slots[at] != ZRN_NONE; at = (at + 1) & mask)
      if (equal(e, e->keys[slots[at]], k)) return duplicate(e, k);
    slots[at] = i;
  }
  return true;
}

}  // namespace

bool cbor_order_map(zrn_cbor_encoder *e, uint32_t map, uint32_t pairs) noexcept {
  if (!room_for(&e->keys, &e->keys_cap, pairs)) return out_of_memory(e);
  const zrn_dom *s = e->store;
  size_t used = 0;
  uint32_t k = s->nodes[map].kids.first;
  for (uint32_t i = 0; i < pairs; ++i) {
    const uint32_t v = s->nodes[k].next_sibling;
    if (!encode_key(e, k, used, &e->keys[i])) return false;
    e->keys[i].key = k;
    e->keys[i].value = v;
    used += e->keys[i].len;
    k = s->nodes[v].next_sibling;
  }
  if (!e->sort && pairs <= k_pairwise_max) {
    for (uint32_t i = 1; i < pairs; ++i)
      for (uint32_t j = 0; j < i; ++j)
        if (equal(e, e->keys[i], e->keys[j])) return duplicate(e, e->keys[i]);
    return true;
  }
  if (!e->sort) {
    uint32_t slots = 16;
    while (slots < 2 * pairs) slots *= 2;
    if (!room_for(&e->order_tmp, &e->order_tmp_cap, slots)) return out_of_memory(e);
    return check_hashed(e, pairs, e->order_tmp, slots - 1);
  }
  // The order, and before it the merge sort's room, in order_tmp; the map's
  // order is then kept in the orders array.
  const size_t record = e->orders_len;
  if (!room_for(&e->orders, &e->orders_cap, record + 1 + 2 * size_t{pairs}) ||
      !room_for(&e->order_tmp, &e->order_tmp_cap, 2 * size_t{pairs}))
    return out_of_memory(e);
  uint32_t *order = e->order_tmp + pairs;
  for (uint32_t i = 0; i < pairs; ++i) order[i] = i;
  merge_sort(e, order, e->order_tmp, pairs);
  for (uint32_t i = 1; i < pairs; ++i)
    if (equal(e, e->keys[order[i]], e->keys[order[i - 1]])) return duplicate(e, e->keys[order[i]]);
  uint32_t *out = e->orders + record;
  out[0] = pairs;
  for (uint32_t i = 0; i < pairs; ++i) {
    out[1 + 2 * i] = e->keys[order[i]].key;
    out[2 + 2 * i] = e->keys[order[i]].value;
  }
  e->orders_len = record + 1 + 2 * size_t{pairs};
  return true;
}
