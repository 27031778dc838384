/*
 * Maps anchor names to ids with linear probing over a power-of-two slot array. Names of up to
 * eight bytes live in the slot itself as a packed key; longer ones have key 0 and lead to an entry
 * in two parallel arrays, one of pointers into the text and one of ids. Lookup and entry share one
 * probe, and entry doubles the slot array when the load would pass 70 percent. Since long names
 * are not copied, their text must stay readable as long as the entries are used. Emptying keeps
 * all arrays for the next use.
 */
#include "core/nametab.h"

#include <bit>
#include <cstring>

#include "core/hash.h"

namespace {

// Eight bytes is the longest name a 64-bit key can hold whole.
constexpr uint32_t INLINE_MAX = 8;
constexpr uint32_t LONG_INITIAL_CAP = 16;

// The 70 percent limit in whole numbers: with 64 slots, 44 entries fit (4400 against 4480) and a
// 45th does not.
bool over_load(uint64_t entries, uint64_t slots) {
  return entries * 100 > slots * 70;
}

// Compares eight bytes at a time, then four, then the last zero to three: 15 bytes go as 8, 4 and
// 3. The loads copy through memcpy, so neither pointer needs alignment.
bool same_bytes(const char *a, const char *b, uint32_t n) {
  while (n >= 8) {
    if (zrn_hash_detail::load64(a) != zrn_hash_detail::load64(b)) return false;
    a += 8, b += 8, n -= 8;
  }
  if (n >= 4) {
    if (zrn_hash_detail::load32(a) != zrn_hash_detail::load32(b)) return false;
    a += 4, b += 4, n -= 4;
  }
  return std::memcmp(a, b, n) == 0;
}

// Slots do not store their hash, so it is rebuilt here: from the key for a short name, from the
// text for a long one. The slot must be occupied, as an empty one has no length.
uint32_t slot_hash(const zrn_nametab *t, const zrn_nametab_slot &s) {
  uint32_t len = s.slot_tag - 1;
  if (len <= INLINE_MAX) return zrn_short_key_hash(s.key, len);
  const zrn_long_name &ln = t->long_names[s.slot_value - 1];
  return zrn_view_hash(ln.ptr, ln.len);
}

// Index of the slot holding name, or of the empty slot that ends its probe.
uint32_t probe(const zrn_nametab *t, const char *name, unsigned len, uint64_t key, uint32_t hash) {
  uint32_t mask = t->slot_count - 1;
  // The loop has no bound of its own and relies on an empty slot to end a search for an absent
  // name; the load limit kept on entry provides it.
  for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
    const zrn_nametab_slot &s = t->slots[i];
    if (s.slot_tag == 0) return i;
    // Long names all share key 0, so for them this test compares lengths alone and the bytes
    // decide below.
    if (s.slot_tag != len + 1 || s.key != key) continue;
    if (len <= INLINE_MAX) return i;
    const zrn_long_name &ln = t->long_names[s.slot_value - 1];
    if (ln.len == len && same_bytes(ln.ptr, name, len)) return i;
  }
}

uint64_t name_key(const char *name, unsigned len) {
  return len <= INLINE_MAX ? zrn_short_key(name, len) : 0;
}

int grow_long_arrays(zrn_nametab *t) {
  const auto cap = static_cast<uint32_t>(
      zrn_grown_cap(t->long_cap, LONG_INITIAL_CAP, uint64_t{t->long_count} + 1, UINT32_MAX));
  if (!cap) return 0;
  auto *names = static_cast<zrn_long_name *>(zrn_alloc(t->alloc, sizeof(zrn_long_name) * cap));
  auto *ids = static_cast<uint32_t *>(zrn_alloc(t->alloc, sizeof(uint32_t) * cap));
  // Both arrays are obtained before the old ones are touched, so a failure leaves the table as it
  // was.
  if (!names || !ids) {
    zrn_release(t->alloc, names);
    zrn_release(t->alloc, ids);
    return 0;
  }
  // Before the first growth the old arrays are null, which memcpy must not be given even for zero
  // bytes.
  if (t->long_count) {
    std::memcpy(names, t->long_names, sizeof(zrn_long_name) * t->long_count);
    std::memcpy(ids, t->long_ids, sizeof(uint32_t) * t->long_count);
  }
  zrn_release(t->alloc, t->long_names);
  zrn_release(t->alloc, t->long_ids);
  t->long_names = names;
  t->long_ids = ids;
  t->long_cap = cap;
  return 1;
}

}  // namespace

int zrn_nametab_init(zrn_nametab *t, const zrn_allocator *alloc, uint32_t slot_count) noexcept {
  *t = zrn_nametab{};
  t->alloc = alloc;
  // On a blank table the rehash has nothing to move and simply obtains the first slot array.
  return nt_rehash(t, slot_count);
}

void zrn_nametab_free(zrn_nametab *t) noexcept {
  if (!t) return;
  zrn_release(t->alloc, t->slots);
  zrn_release(t->alloc, t->long_names);
  zrn_release(t->alloc, t->long_ids);
  // The allocator outlives the reset; with slot_count back at 0, lookups answer -1 and entries are
  // refused.
  const zrn_allocator *alloc = t->alloc;
  *t = zrn_nametab{};
  t->alloc = alloc;
}

int64_t zrn_nametab_get(const zrn_nametab *t, const char *name, unsigned len) noexcept {
  if (!t || t->slot_count == 0 || len == 0) return -1;
  const zrn_nametab_slot &s = t->slots[probe(t, name, len, name_key(name, len), zrn_view_hash(name, len))];
  if (s.slot_tag == 0) return -1;
  return len <= INLINE_MAX ? s.slot_value : t->long_ids[s.slot_value - 1];
}

int zrn_nametab_set(zrn_nametab *t, const char *name, unsigned len, unsigned id) noexcept {
  if (!t || t->slot_count == 0 || len == 0) return 0;
  uint64_t key = name_key(name, len);
  uint32_t hash = zrn_view_hash(name, len);
  uint32_t i = probe(t, name, len, key, hash);
  zrn_nametab_slot *s = &t->slots[i];
  // A known name just gets its new id, so updating causes no growth.
  if (s->slot_tag != 0) {
    if (len <= INLINE_MAX)
      s->slot_value = id;
    else
      t->long_ids[s->slot_value - 1] = id;
    return 1;
  }
  if (over_load(uint64_t(t->used) + 1, t->slot_count)) {
    if (t->slot_count > UINT32_MAX / 2 || !nt_rehash(t, t->slot_count * 2)) return 0;
    // The rehash replaced the array, so the old slot pointer is dead and the empty slot must be
    // found again.
    s = &t->slots[probe(t, name, len, key, hash)];
  }
  uint32_t value = id;
  if (len > INLINE_MAX) {
    // Failing here is harmless to the contents: the slot has not been written yet.
    if (t->long_count == t->long_cap && !grow_long_arrays(t)) return 0;
    t->long_names[t->long_count] = zrn_long_name{name, len};
    t->long_ids[t->long_count] = id;
    // Storing the index plus one: the first long name sits at index 0 and its slot holds 1.
    value = ++t->long_count;
  }
  *s = zrn_nametab_slot{key, value, len + 1};
  t->used++;
  if (t->entered_count < ZRN_NAMETAB_TRACKED)
    t->entered[t->entered_count] = static_cast<uint32_t>(s - t->slots);
  // The count stops at 33, one past the tracked 32, which is enough to say that the list is
  // incomplete.
  if (t->entered_count <= ZRN_NAMETAB_TRACKED) t->entered_count++;
  return 1;
}

void zrn_nametab_clear(zrn_nametab *t) noexcept {
  if (!t) return;
  // A table sized ahead for a whole stream is emptied at every document: only
  // touch the slots entered since, all of them when too many were.
  if (t->slots && t->used) {
    if (t->entered_count <= ZRN_NAMETAB_TRACKED)
      for (uint32_t i = 0; i < t->entered_count; i++) t->slots[t->entered[i]] = zrn_nametab_slot{};
    else
      std::memset(t->slots, 0, sizeof(zrn_nametab_slot) * t->slot_count);
  }
  t->used = 0;
  t->entered_count = 0;
  t->long_count = 0;
}

int nt_rehash(zrn_nametab *t, uint32_t n) noexcept {
  // The mask arithmetic needs a power of two, and fewer slots than entries could not hold them.
  if (n == 0 || (n & (n - 1)) != 0 || n < t->used) return 0;
  auto *fresh = static_cast<zrn_nametab_slot *>(zrn_alloc(t->alloc, sizeof(zrn_nametab_slot) * n));
  if (!fresh) return 0;
  std::memset(fresh, 0, sizeof(zrn_nametab_slot) * n);
  for (uint32_t i = 0; i < t->slot_count; i++) {
    const zrn_nametab_slot &s = t->slots[i];
    if (s.slot_tag == 0) continue;
    // Entries are already distinct, so the first free slot will do without comparing names.
    uint32_t j = slot_hash(t, s) & (n - 1);
    while (fresh[j].slot_tag != 0) j = (j + 1) & (n - 1);
    fresh[j] = s;
  }
  zrn_release(t->alloc, t->slots);
  t->slots = fresh;
  t->slot_count = n;
  // The entries moved: their old slots say nothing about where they are now.
  if (t->used) t->entered_count = ZRN_NAMETAB_TRACKED + 1;
  return 1;
}

int zrn_nametab_presize(zrn_nametab *t, uint64_t ampersands) noexcept {
  if (!t || t->slot_count == 0 || ampersands == 0 || !over_load(ampersands, t->slot_count)) return 1;
  // Rounds the division up: 100 anchors need 143 slots, which becomes 256 as a power of two.
  uint64_t want = (ampersands * 100 + 69) / 70;
  if (want > ZRN_NAMETAB_PRESIZE_CAP) want = ZRN_NAMETAB_PRESIZE_CAP;
  uint64_t n = std::bit_ceil(want < ZRN_NAMETAB_INITIAL_SLOTS ? uint64_t(ZRN_NAMETAB_INITIAL_SLOTS) : want);
  // A table that has already grown past the presize cap is not shrunk.
  if (n <= t->slot_count) return 1;
  return nt_rehash(t, static_cast<uint32_t>(n));
}
