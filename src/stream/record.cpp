/*
 * Turns engine events into compact records that refer to their texts by 32-bit offset, so the
 * arena may move as it grows. zrn_rec_init must come first; zrn_rec_on_event then fills one slot
 * per public event, calling zrn_rec_arena_room through zrn_rec_keep_text when a copied text does
 * not fit. A failed allocation sets failed and returns -1.
 */
#include "stream/record.h"

#include <cstring>

namespace {

constexpr size_t k_first_records = 64;
constexpr uint64_t k_first_arena = 256;
// Arena offsets and lengths are 32-bit.
constexpr uint64_t k_arena_limit = UINT32_MAX;

}  // namespace

// Subtracting keeps the test from wrapping: with arena_len at 4294967290, a len of 10 exceeds the
// 5 bytes left and is refused.
bool zrn_rec_arena_room(zrn_rec_state *s, uint64_t len) noexcept {
  if (len > k_arena_limit - s->arena_len) return false;
  return zrn_grow_to(s->alloc, &s->arena, s->arena_len, &s->arena_cap, s->arena_len + len, k_first_arena);
}

void zrn_rec_init(zrn_rec_state *s, const zrn_allocator *alloc) noexcept {
  // Leaves source null, so texts are copied unless the owner sets it afterwards.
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
  if (!zrn_room_for_one(s->alloc, &s->records, s->count, &s->cap, k_first_records)) [[unlikely]] {
    s->failed = 1;
    return -1;
  }
  zrn_rec *r = &s->records[s->count];
  const bool scalar = ev->kind == ZARNEL_EVENT_SCALAR;
  const bool document = ev->kind == ZARNEL_EVENT_DOCUMENT_START || ev->kind == ZARNEL_EVENT_DOCUMENT_END;
  uint8_t flags = ev->flow ? ZRN_REC_FLOW : 0;
  // The style of a document event survives only as this flag, since r->style is zeroed for
  // non-scalars.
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
    // Slots are reused after zrn_rec_clear, so old offsets must be overwritten.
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
  // Counted only once every text is kept: a failed event leaves no half-filled record within
  // count.
  s->count++;
  return 0;
}
