// The recording sink shared by the pull parser, the recorder and the
// iterating parser: engine events kept as compact records whose texts live in
// an arena (or, where the owner allows it, stay in the source text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/alloc.h"
#include "core/within.h"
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

// Room for len more arena bytes; false when the arena cannot grow.
bool zrn_rec_arena_room(zrn_rec_state *s, uint64_t len) noexcept;

// Stores one text as an offset into the source or a copy in the arena;
// sets in_source_bit in *flags for the former. False when the arena cannot grow.
inline bool zrn_rec_keep_text(zrn_rec_state *s, const zrn_slice &text, uint32_t *off, uint32_t *len,
                              uint8_t *flags, uint8_t in_source_bit) noexcept {
  *off = 0;
  *len = 0;
  if (!text.len || !text.ptr) return true;
  uint64_t at;
  if (s->source && zrn_within(s->source, s->source_len, text.ptr, text.len, &at)) {
    *off = static_cast<uint32_t>(at);
    *len = text.len;
    *flags = static_cast<uint8_t>(*flags | in_source_bit);
    return true;
  }
  if (s->arena_len + text.len > s->arena_cap && !zrn_rec_arena_room(s, text.len)) return false;
  std::memcpy(s->arena + s->arena_len, text.ptr, text.len);
  *off = static_cast<uint32_t>(s->arena_len);
  *len = text.len;
  s->arena_len += text.len;
  return true;
}

// The sink's on_event: user is a zrn_rec_state. 0, or -1 when an array
// cannot grow (failed is then set). Kinds outside 1..10 are ignored.
int zrn_rec_on_event(void *user, const zrn_event *event) noexcept;

