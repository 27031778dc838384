// Delivery of the one-line pairs and plain items the shortcuts read: whole
// to the sink's slot, or as the key's and the value's events. Internal to
// the shortcut's translation unit, so that its hot steps inline as before.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace {

// The text of the key text[start, end): plain, or double-quoted without
// escapes and its quotes included.
zrn_slice key_text_of(const zrn_engine *e, uint32_t start, uint32_t end, bool quoted) noexcept {
  return quoted ? zrn_slice{e->cur.text + start + 1, end - start - 2}
                : zrn_slice{e->cur.text + start, end - start};
}

void key_fields(const zrn_engine *e, zrn_event *key, uint32_t start, uint32_t end, bool quoted) noexcept {
  key->style = quoted ? ZARNEL_STYLE_DOUBLE_QUOTED : ZARNEL_STYLE_PLAIN;
  key->implicit = !quoted;
  key->in_source = 1;
  key->value = key_text_of(e, start, end, quoted);
}

// The line a pair's key stands on, kept while its value is read.
struct key_line {
  uint32_t line;
  uint64_t start;  // offset of the line's first byte
};

key_line key_line_here(const zrn_engine *e) noexcept {
  return key_line{e->cur.line, e->cur.line_start_offset};
}

// The sink's slot for one-line pairs with such a key, or null.
auto pair_slot(const zrn_engine *e, bool quoted) noexcept {
  return e->cfg.pair_slots[quoted];
}

// A one-line pair whose value is parsed, offered whole to the sink: 1 taken
// or delivered as the key's and the value's events, or a failure.
int offer_pair(zrn_engine *e, uint32_t key_start, uint32_t key_end, zrn_event *value, key_line at, uint32_t g,
               uint32_t value_column, bool quoted) noexcept {
  const zrn_sink *sink = e->sink;
  zrn_slice key_text = key_text_of(e, key_start, key_end, quoted);
  zrn_block_value bv{value->in_source, value->value, quoted};
  int r = pair_slot(e, quoted)(sink->user, &key_text, &bv, at.line, g, value_column);
  if (r < 0) return ZRN_STOP;
  if (r == 1) return 1;
  // Declined: the value may have moved the engine past the key's line.
  zrn_event key;
  e_event_init_on(e, &key, ZARNEL_EVENT_SCALAR, key_start, key_end, at.line, at.start);
  key_fields(e, &key, key_start, key_end, quoted);
  return emit_now(e, &key) < 0 || emit_now(e, value) < 0 ? ZRN_STOP : 1;
}

// A sequence entry's plain value, offered to a sink that takes items: 1 taken or delivered, or a failure.
int deliver_item(zrn_engine *e, zrn_event *ev) noexcept {
  const zrn_sink *sink = e->sink;
  if (sink && sink->on_block_item) {
    zrn_block_value bv{ev->in_source, ev->value, 0};
    int r = sink->on_block_item(sink->user, &bv, &ev->value);
    if (r < 0) return ZRN_STOP;
    if (r == 1) return 1;
  }
  return emit_now(e, ev) < 0 ? ZRN_STOP : 1;
}

}  // namespace
