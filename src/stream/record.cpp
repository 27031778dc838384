/*
 * Packs engine events into fixed-size records and unpacks them again. zrn_rec_on_event appends one
 * record for an event and stores its texts through zrn_rec_keep_text, which calls
 * zrn_rec_arena_room when the arena is full. Records hold offsets rather than pointers, so the
 * arena may move while it fills; zrn_rec_to_event adds the base back. zrn_rec_init must come
 * first, and a source can be set only after it, since it zeroes the whole state.
 */
#include "stream/record.h"

#include <cstring>

namespace {

constexpr size_t k_first_records = 64;
constexpr uint64_t k_first_arena = 256;
// Arena offsets and lengths are 32-bit.
constexpr uint64_t k_arena_limit = UINT32_MAX;

bool grow_records(zrn_rec_state *s) noexcept {
  size_t cap = s->cap ? s->cap * 2 : k_first_records;
  // The doubled byte count must fit size_t; cap may have wrapped above but is not used before this
  // test.
  if (s->cap > SIZE_MAX / 2 / sizeof(zrn_rec)) return false;
  auto *grown = static_cast<zrn_rec *>(zrn_alloc(s->alloc, cap * sizeof(zrn_rec)));
  if (!grown) return false;
  if (s->count) std::memcpy(grown, s->records, s->count * sizeof(zrn_rec));
  // The old array goes only after the copy, so a failed allocation leaves the state as it was.
  zrn_release(s->alloc, s->records);
  s->records = grown;
  s->cap = cap;
  return true;
}

}  // namespace

bool zrn_rec_arena_room(zrn_rec_state *s, uint64_t len) noexcept {
  if (len > k_arena_limit - s->arena_len) return false;
  uint64_t need = s->arena_len + len;
  // Doubles until the need fits: with arena_cap 256, arena_len 250 and len 300, need is 550 and
  // cap becomes 1024.
  uint64_t cap = s->arena_cap ? s->arena_cap : k_first_arena;
  while (cap < need) cap *= 2;  // need <= 2^32, so cap cannot wrap
  auto *grown = static_cast<char *>(zrn_alloc(s->alloc, static_cast<size_t>(cap)));
  if (!grown) return false;
  if (s->arena_len) std::memcpy(grown, s->arena, static_cast<size_t>(s->arena_len));
  zrn_release(s->alloc, s->arena);
  s->arena = grown;
  s->arena_cap = cap;
  return true;
}

namespace {

// An empty text comes out as null with length 0. Other pointers lead straight into the source or
// arena, so they go stale once the arena grows or is freed.
inline void give_text(const zrn_rec_state *s, const zrn_rec *r, uint32_t off, uint32_t len,
                      uint8_t in_source_bit, const char **ptr, uint64_t *out_len) noexcept {
  *out_len = len;
  if (!len)
    *ptr = nullptr;
  else
    *ptr = ((r->flags & in_source_bit) ? s->source : s->arena) + off;
}

}  // namespace

void zrn_rec_init(zrn_rec_state *s, const zrn_allocator *alloc) noexcept {
  std::memset(static_cast<void *>(s), 0, sizeof *s);
  s->alloc = alloc;
}

void zrn_rec_free(zrn_rec_state *s) noexcept {
  zrn_release(s->alloc, s->records);
  zrn_release(s->alloc, s->arena);
  s->records = nullptr;
  s->arena = nullptr;
  s->count = s->cap = 0;
  s->arena_len = s->arena_cap = 0;
}

int zrn_rec_on_event(void *user, const zrn_event *ev) noexcept {
  if (ev->kind < ZARNEL_EVENT_STREAM_START || ev->kind > ZARNEL_EVENT_ALIAS) return 0;
  auto *s = static_cast<zrn_rec_state *>(user);
  // Growth moves the array, so it must come before the slot's address is taken.
  if (s->count == s->cap && !grow_records(s)) [[unlikely]] {
    s->failed = 1;
    return -1;
  }
  zrn_rec *r = &s->records[s->count];
  const bool scalar = ev->kind == ZARNEL_EVENT_SCALAR;
  const bool document = ev->kind == ZARNEL_EVENT_DOCUMENT_START || ev->kind == ZARNEL_EVENT_DOCUMENT_END;
  uint8_t flags = ev->flow ? ZRN_REC_FLOW : 0;
  // A document's style survives only as this flag; the style field is 0 for everything but
  // scalars.
  if (document && ev->style == 1) flags |= ZRN_REC_EXPLICIT;
  if (scalar && ev->implicit) flags |= ZRN_REC_IMPLICIT;
  r->kind = static_cast<uint8_t>(ev->kind);
  r->style = scalar ? ev->style : 0;
  r->tag_id = scalar ? ev->tag_id : 0;
  r->start_line = ev->start_line;
  r->start_column = ev->start_column;
  r->end_line = ev->end_line;
  r->end_column = ev->end_column;
  bool kept = zrn_rec_keep_text(s, ev->value, &r->value_off, &r->value_len, &flags, ZRN_REC_VALUE_IN_SOURCE);
  // Most events have neither anchor nor tag: one test for both.
  if ((ev->anchor.len | ev->tag.len) == 0) {
    // After zrn_rec_clear slots are reused with old contents, so absent texts need explicit
    // zeroes.
    r->anchor_off = r->anchor_len = r->tag_off = r->tag_len = 0;
  } else {
    kept =
        kept &&
        zrn_rec_keep_text(s, ev->anchor, &r->anchor_off, &r->anchor_len, &flags, ZRN_REC_ANCHOR_IN_SOURCE) &&
        zrn_rec_keep_text(s, ev->tag, &r->tag_off, &r->tag_len, &flags, ZRN_REC_TAG_IN_SOURCE);
  }
  if (!kept) [[unlikely]] {
    s->failed = 1;
    return -1;
  }
  r->flags = flags;
  // Counting comes last: a record whose texts could not all be kept stays outside count.
  s->count++;
  return 0;
}

void zrn_rec_to_event(const zrn_rec_state *s, const zrn_rec *r, zarnel_event *out) noexcept {
  out->kind = r->kind;
  out->style = r->style;
  out->flow = r->flags & ZRN_REC_FLOW ? 1 : 0;
  out->explicit_ = r->flags & ZRN_REC_EXPLICIT ? 1 : 0;
  out->implicit = r->flags & ZRN_REC_IMPLICIT ? 1 : 0;
  give_text(s, r, r->value_off, r->value_len, ZRN_REC_VALUE_IN_SOURCE, &out->value, &out->value_len);
  give_text(s, r, r->anchor_off, r->anchor_len, ZRN_REC_ANCHOR_IN_SOURCE, &out->anchor, &out->anchor_len);
  give_text(s, r, r->tag_off, r->tag_len, ZRN_REC_TAG_IN_SOURCE, &out->tag, &out->tag_len);
  out->start_line = r->start_line;
  out->start_column = r->start_column;
  out->end_line = r->end_line;
  out->end_column = r->end_column;
}
