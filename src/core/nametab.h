// Anchor name table: open addressing from anchor names to numeric ids.
#pragma once

#include <cstdint>

#include "core/alloc.h"

struct zrn_nametab_slot {
  uint64_t key;         // inline name bytes; 0 for a long name
  uint32_t slot_value;  // id of an inline name; index + 1 into long_names otherwise
  uint32_t slot_tag;    // name length + 1; 0 marks an empty slot
};

struct zrn_long_name {
  const char *ptr;  // into the parsed text, valid during the run only
  uint32_t len;
};

// Slots entered since the table was last emptied that it remembers, so that
// emptying a large table after a few entries touches only theirs.
constexpr uint32_t ZRN_NAMETAB_TRACKED = 32;

struct zrn_nametab {
  const zrn_allocator *alloc;
  zrn_nametab_slot *slots;
  zrn_long_name *long_names;
  uint32_t *long_ids;
  uint32_t long_count;
  uint32_t long_cap;
  uint32_t used;
  uint32_t slot_count;  // a power of two
  // Entries made since the last emptying; past ZRN_NAMETAB_TRACKED, or after
  // a rehash moved them, their slots are not all in `entered`.
  uint32_t entered_count;
  uint32_t entered[ZRN_NAMETAB_TRACKED];
};

constexpr uint32_t ZRN_NAMETAB_INITIAL_SLOTS = 64;
// Sizing ahead of a run never asks for more than this; the table still grows on demand.
constexpr uint32_t ZRN_NAMETAB_PRESIZE_CAP = 65536;

// Sets up an empty table of slot_count slots (a power of two); 1 on success, 0
// when the slot array cannot be obtained (the table then has no slots).
int zrn_nametab_init(zrn_nametab *t, const zrn_allocator *alloc, uint32_t slot_count) noexcept;
// Releases the arrays; null is allowed.
void zrn_nametab_free(zrn_nametab *t) noexcept;

// The id of name, or -1 when absent (or the table is null or slotless).
int64_t zrn_nametab_get(const zrn_nametab *t, const char *name, unsigned len) noexcept;
// Enters or updates name; 1 done, 0 for a null or slotless table or when an array cannot grow.
int zrn_nametab_set(zrn_nametab *t, const char *name, unsigned len, unsigned id) noexcept;
// Empties the table, keeping its capacities; null is allowed.
void zrn_nametab_clear(zrn_nametab *t) noexcept;
// Moves every entry into new_slot_count slots; 0 (table unchanged) when they cannot be obtained.
int nt_rehash(zrn_nametab *t, uint32_t new_slot_count) noexcept;
// Sizes the table for `ampersands` anchors so the run needs no regrowth,
// capped at ZRN_NAMETAB_PRESIZE_CAP slots. 1 when nothing was needed or done,
// 0 when the rehash failed (harmless: the table grows on demand).
int zrn_nametab_presize(zrn_nametab *t, uint64_t ampersands) noexcept;
