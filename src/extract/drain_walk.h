// The value walk: documents turned into flat value records in document
// order, their texts packed into one string buffer, both grown with the
// platform's realloc because the caller releases them with free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "doc/store.h"
#include "vozarezaz.h"

// Containers whose children carry a key toggle; deeper ones mark none.
constexpr uint32_t ZRN_WALK_TOGGLE_DEPTH = 1024;

// Why a walk stopped.
enum : uint8_t {
  ZRN_WALK_NOMEM = 1,     // an array could not grow
  ZRN_WALK_TOO_LONG = 2,  // the texts would pass the 32-bit offsets of the records
};

struct zrn_value_walk {
  zarnel_value *records;
  uint64_t count;
  uint64_t cap;
  char *strings;
  uint64_t strings_len;
  uint64_t strings_cap;
  uint8_t failed;    // ZRN_WALK_*, 0 while the walk goes on
  uint8_t compat11;  // integers read by the YAML 1.1 rules
  uint32_t depth;    // containers open
  uint8_t toggles[ZRN_WALK_TOGGLE_DEPTH];
};

// What a finished walk hands out.
struct zrn_values {
  zarnel_value *records;  // null when there are none
  uint64_t count;
  char *strings;  // never null
  uint64_t strings_len;
};

void zrn_walk_init(zrn_value_walk *walk, bool compat11) noexcept;
void zrn_walk_release(zrn_value_walk *walk) noexcept;
// Hands the records and strings out, or releases them and records the reason
// in the thread's error record. Returns a zarnel_status.
int zrn_walk_finish(zrn_value_walk *walk, zrn_values *out) noexcept;

// Room for one more record; false (failed set) when the array cannot grow.
bool zrn_walk_grow_records(zrn_value_walk *walk) noexcept;
// Room for n more string bytes; false (failed set) when the buffer cannot grow.
bool zrn_walk_grow_strings(zrn_value_walk *walk, uint64_t n) noexcept;

// The key toggle of the next child at the current depth: 1, 0, 1 ... among
// the children of one container (the keys of a mapping), 0 outside any.
inline uint8_t zrn_walk_toggle(zrn_value_walk *w) noexcept {
  if (w->depth == 0 || w->depth > ZRN_WALK_TOGGLE_DEPTH) return 0;
  return w->toggles[w->depth - 1] ^= 1;
}

// Appends a record; its text, when len is not 0, is copied with a NUL.
inline void zrn_walk_put(zrn_value_walk *w, uint8_t kind, uint8_t tag, uint8_t is_key, uint8_t flag,
                         int64_t number, const char *text, uint32_t len) noexcept {
  if (w->count == w->cap && !zrn_walk_grow_records(w)) [[unlikely]]
    return;
  zarnel_value &v = w->records[w->count];
  v.kind = kind;
  v.tag = tag;
  v.is_key = is_key;
  v.flag = flag;
  v.str_off = 0;
  v.str_len = 0;
  v.number = number;
  if (len) {
    if (w->strings_cap - w->strings_len < uint64_t{len} + 1 && !zrn_walk_grow_strings(w, uint64_t{len} + 1))
        [[unlikely]]
      return;
    v.str_off = static_cast<uint32_t>(w->strings_len);
    v.str_len = len;
    std::memcpy(w->strings + w->strings_len, text, len);
    w->strings[w->strings_len + len] = 0;
    w->strings_len += uint64_t{len} + 1;
  }
  w->count++;
}

inline void zrn_walk_document(zrn_value_walk *w) noexcept {
  zrn_walk_put(w, ZARNEL_VALUE_DOCUMENT, 0, 0, 0, 0, nullptr, 0);
}
inline void zrn_walk_anchor(zrn_value_walk *w, const char *name, uint32_t len) noexcept {
  zrn_walk_put(w, ZARNEL_VALUE_ANCHOR, 0, 0, 0, 0, name, len);
}
inline void zrn_walk_alias(zrn_value_walk *w, const char *name, uint32_t len) noexcept {
  zrn_walk_put(w, ZARNEL_VALUE_ALIAS, 0, zrn_walk_toggle(w), 0, 0, name, len);
}
// The start of a sequence or mapping (kind ZARNEL_VALUE_SEQ_START or _MAP_START).
inline void zrn_walk_open(zrn_value_walk *w, uint8_t kind, uint8_t tag) noexcept {
  zrn_walk_put(w, kind, tag, zrn_walk_toggle(w), 0, 0, nullptr, 0);
  if (++w->depth <= ZRN_WALK_TOGGLE_DEPTH) w->toggles[w->depth - 1] = 0;
}
inline void zrn_walk_close(zrn_value_walk *w) noexcept {
  zrn_walk_put(w, ZARNEL_VALUE_END, 0, 0, 0, 0, nullptr, 0);
  if (w->depth) w->depth--;
}
// A scalar's record, its kind chosen by its tag id and whether its text converts.
void zrn_walk_scalar(zrn_value_walk *w, uint8_t tag, bool plain, const char *text, uint32_t len) noexcept;

// Appends, for each root of the store, a document record and the records of
// its tree. Integers of each document read by that document's schema.
void zrn_walk_store(zrn_value_walk *w, const zrn_dom *store) noexcept;
