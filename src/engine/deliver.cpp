// The one delivery step of every event: tag id, held-back buffer, sink.
#include <cstring>

#include "engine/engine.h"
#include "engine/flow.h"

namespace {

uint8_t settle_tag_id(const zrn_engine *e, const zrn_event *ev) noexcept {
  if (ev->kind != ZARNEL_EVENT_SCALAR) return 0;
  zarnel_tag_id id = zrn_tag_settle(e->cfg.schema, ev->tag.len ? ev->tag.ptr : nullptr, ev->tag.len,
                                    ev->implicit != 0, ev->value.ptr, ev->value.len);
  return static_cast<uint8_t>(id);
}

// Room for one more held event.
int hold_room(zrn_engine *e) noexcept {
  if (e->hold.count == e->hold.cap) {
    uint32_t cap = e->hold.cap ? e->hold.cap * 2 : 16;
    auto *grown = static_cast<zrn_event *>(zrn_pool_alloc(e->pool, sizeof(zrn_event) * uint64_t{cap}, 16));
    if (!grown || cap < e->hold.cap) {
      e_fail(e, ZRN_ERR_NOMEM, e->cur.pos);
      return ZRN_STOP;
    }
    if (e->hold.count) std::memcpy(grown, e->hold.events, sizeof(zrn_event) * e->hold.count);
    e->hold.events = grown;
    e->hold.cap = cap;
  }
  return ZRN_OK;
}

// Whether the entry of a level has grown past the longest key by now.
bool too_long_for_key(const zrn_engine *e, int32_t level) noexcept {
  return e->cur.pos > e->hold.levels[level].start + ZRN_KEY_LENGTH_MAX;
}

// Hands held[0, count) to the sink, which takes held events by the generic
// callback only, scalars included.
int hand_on(zrn_engine *e, uint32_t count) noexcept {
  const zrn_sink *s = e->sink;
  if (!s) return ZRN_OK;
  for (uint32_t i = 0; i < count; ++i)
    if (s->on_event(s->user, &e->hold.events[i])) return ZRN_STOP;
  return ZRN_OK;
}

// An entry longer than the longest key can be a key no more: the outer
// levels whose entry passed that length let their events go, and holding
// goes on from the first level still short enough.
int let_go(zrn_engine *e) noexcept {
  int32_t level = e->hold.open - e->hold.depth;
  while (level < e->hold.open && too_long_for_key(e, level)) ++level;
  e->hold.depth = e->hold.open - level;
  const uint32_t count = level < e->hold.open ? e->hold.levels[level].mark : e->hold.count;
  if (hand_on(e, count) < 0) return ZRN_STOP;
  e->hold.count -= count;
  // Nothing may be held yet, the buffer then unmade.
  if (e->hold.count) std::memmove(e->hold.events, e->hold.events + count, sizeof(zrn_event) * e->hold.count);
  for (; level < e->hold.open; ++level) e->hold.levels[level].mark -= count;
  return ZRN_OK;
}

int deliver_now(zrn_engine *e, zrn_event *ev) noexcept {
  const zrn_sink *s = e->sink;
  if (!s) return ZRN_OK;
  int r;
  if (ev->kind == ZARNEL_EVENT_SCALAR && s->on_scalar)
    r = s->on_scalar(s->user, &ev->value, &ev->tag, &ev->anchor, ev->anchor_id, ev->tag_id, ev->style,
                     ev->implicit, ev->flow, ev->in_source);
  else
    r = s->on_event(s->user, ev);
  return r ? ZRN_STOP : ZRN_OK;
}

}  // namespace

int e_emit_settled(zrn_engine *e, zrn_event *ev) noexcept {
  ev->tag_id = e->cfg.tag_ids ? settle_tag_id(e, ev) : 0;
  if (e->hold.depth > 0 && too_long_for_key(e, e->hold.open - e->hold.depth) && let_go(e) < 0)
    return ZRN_STOP;
  if (e->hold.depth == 0) return deliver_now(e, ev);
  if (hold_room(e) < 0) return ZRN_STOP;
  e->hold.events[e->hold.count++] = *ev;
  return ZRN_OK;
}

int e_emit_simple(zrn_engine *e, uint32_t kind, uint8_t style, uint64_t start, uint64_t end) noexcept {
  zrn_event ev = e_event_at(e, kind, start, end);
  ev.style = style;
  return emit_now(e, &ev);
}

void e_empty_event(const zrn_engine *e, zrn_event *ev, uint8_t style, uint64_t offset, zrn_slice anchor,
                   zrn_slice tag, uint32_t anchor_id) noexcept {
  e_event_init(e, ev, ZARNEL_EVENT_SCALAR, offset, offset);
  ev->style = style;
  ev->implicit = 1;
  ev->in_source = 1;
  ev->value = zrn_slice{e->cur.text + (offset < e->cur.size ? offset : e->cur.size), 0};
  ev->anchor = anchor;
  ev->tag = tag;
  ev->anchor_id = anchor_id;
}

int e_emit_empty(zrn_engine *e, uint8_t style, uint64_t offset, zrn_slice anchor, zrn_slice tag,
                 uint32_t anchor_id) noexcept {
  zrn_event ev;
  e_empty_event(e, &ev, style, offset, anchor, tag, anchor_id);
  return emit_now(e, &ev);
}

int e_emit_owed_value(zrn_engine *e) noexcept {
  e->stack[e->depth - 1].value_owed = 0;
  return e_emit_empty(e, ZARNEL_STYLE_PLAIN, e->cur.pos, zrn_slice{}, zrn_slice{}, 0);
}

void e_hold_begin(zrn_engine *e) noexcept {
  e->hold.levels[e->hold.open++] = zrn_hold_level{e->cur.pos, e->hold.count};
  e->hold.depth++;
}

int e_hold_insert(zrn_engine *e, const zrn_event *ev) noexcept {
  if (hold_room(e) < 0) return ZRN_STOP;
  const uint32_t index = e->hold.levels[e->hold.open - 1].mark;
  std::memmove(e->hold.events + index + 1, e->hold.events + index,
               sizeof(zrn_event) * (e->hold.count - index));
  e->hold.events[index] = *ev;
  e->hold.count++;
  return ZRN_OK;
}

zrn_event *e_hold_first(zrn_engine *e) noexcept {
  return e->hold.events + e->hold.levels[e->hold.open - 1].mark;
}

int e_hold_end(zrn_engine *e) noexcept {
  --e->hold.open;
  // A level let go has nothing left held; an inner one still holding keeps it for the outer.
  if (e->hold.depth == 0 || --e->hold.depth > 0) return ZRN_OK;
  uint32_t count = e->hold.count;
  e->hold.count = 0;
  return hand_on(e, count);
}
