// The recording sink shared by the pull parser, the recorder and the
// iterating parser: engine events kept as compact records whose texts live in
// an arena (or, where the owner allows it, stay in the source text).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/alloc.h"
#include "engine/events.h"
#include "vozarezaz.h"

// Bits of zrn_rec::flags. The low three are public; the source bits never
// appear on records a caller sees, only where source is set.
enum : uint8_t {
  ZRN_REC_FLOW = 1,
  ZRN_REC_EXPLICIT = 2,
  ZRN_REC_IMPLICIT = 4,
  ZRN_REC_VALUE_IN_SOURCE = 8,
  ZRN_REC_ANCHOR_IN_SOURCE = 16,
  ZRN_REC_TAG_IN_SOURCE = 32,
};

struct zrn_rec_state {
  const zrn_allocator *alloc;
  zrn_rec *records;
  size_t count;
  size_t cap;
  char *arena;
  uint64_t arena_len;
  uint64_t arena_cap;
  // Texts lying inside source[0, source_len) are kept as offsets into it
  // instead of being copied; null copies everything. The owner guarantees
  // the source outlives the records.
  const char *source;
  uint64_t source_len;
  uint8_t failed;  // an array could not grow: the run was stopped for memory
};

void zrn_rec_init(zrn_rec_state *s, const zrn_allocator *alloc) noexcept;
void zrn_rec_free(zrn_rec_state *s) noexcept;
// Forgets the records and texts, keeping the arrays for the next run.
inline void zrn_rec_clear(zrn_rec_state *s) noexcept {
  s->count = 0;
  s->arena_len = 0;
  s->failed = 0;
}

// The sink's on_event: user is a zrn_rec_state. 0, or -1 when an array
// cannot grow (failed is then set). Kinds outside 1..10 are ignored.
int zrn_rec_on_event(void *user, const zrn_event *event) noexcept;

// The public event of record r.
void zrn_rec_to_event(const zrn_rec_state *s, const zrn_rec *r, zarnel_event *out) noexcept;
