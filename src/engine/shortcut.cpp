// The one-line shortcut: "key: value" and "- value" lines without the
// general node parser.
#include "engine/chartype.h"
#include "engine/engine.h"

namespace {

uint32_t column_of(const zrn_engine *e, uint64_t offset) noexcept {
  return static_cast<uint32_t>(offset - e->line_start_offset);
}

// The plain value of a simple line, continued over later lines.
int plain_value(zrn_engine *e, const zrn_line_shape *s, uint32_t floor, zrn_slice anchor, uint32_t anchor_id,
                zrn_event *ev) noexcept {
  uint64_t run = (uint64_t{s->plain_end} << 32) | s->plain_start;
  uint64_t start = anchor.len ? anchor.ptr - 1 - e->text : s->plain_start;
  e_event_init(e, ev, ZARNEL_EVENT_SCALAR, start, start);
  ev->style = ZARNEL_STYLE_PLAIN;
  ev->implicit = 1;
  ev->in_source = 1;
  ev->value = zrn_slice{e->text + s->plain_start, s->plain_end - s->plain_start};
  ev->anchor = anchor;
  ev->anchor_id = anchor_id;
  e->pos = s->plain_start;
  return e_plain_multiline(e, run, s->plain_stop, floor, ev, 0);
}

zrn_event key_event(const zrn_engine *e, const zrn_line_shape *s) noexcept {
  zrn_event key = e_event_at(e, ZARNEL_EVENT_SCALAR, s->key_start, s->key_end);
  key.style = ZARNEL_STYLE_PLAIN;
  key.implicit = 1;
  key.in_source = 1;
  key.value = zrn_slice{e->text + s->key_start, s->key_end - s->key_start};
  return key;
}

// The innermost collection is a mapping (or a sequence) with its entries at column.
bool open_at(const zrn_engine *e, bool is_map, uint32_t column) noexcept {
  return e->depth > 0 && e->stack[e->depth - 1].is_map == is_map && e->stack[e->depth - 1].indent == column;
}

// "key:" opening a mapping, offered to the sink whole. 1 taken, 0 not, or a failure.
int offer_open(zrn_engine *e, const zrn_line_shape *s, uint32_t g) noexcept {
  const zrn_sink *sink = e->sink;
  zrn_slice key{e->text + s->key_start, s->key_end - s->key_start};
  int r = sink->on_block_open(sink->user, &key, e->line, g, s->key_start);
  if (r < 0) return ZRN_STOP;
  if (r != 1) return 0;
  if ((r = e_open_map(e, g, s->key_start, zrn_slice{}, zrn_slice{}, 0, 1)) < 0) return r;
  e->pos = s->colon + 1;
  r = e_parse_value(e, ZRN_CTX_VALUE, g);
  return r < 0 ? r : 1;
}

// The value of a one-line pair: a plain scalar (anchored or not) or an alias.
int pair_value(zrn_engine *e, const zrn_line_shape *s, uint32_t g, zrn_event *ev) noexcept {
  int r;
  if (s->value_kind == ZRN_VALUE_ALIAS) {
    e->pos = s->value_start;
    if ((r = e_alias(e, ev)) < 0) return r;
    if (e_colon_at(e, e->pos) || !e_at_eol(e)) return e_fail(e, ZRN_ERR_STATE, e->pos);
    return ZRN_OK;
  }
  zrn_slice anchor{};
  uint32_t anchor_id = 0;
  if (s->value_kind == ZRN_VALUE_ANCHORED_PLAIN) {
    anchor = zrn_slice{e->text + s->value_start + 1, s->anchor_end - s->value_start - 1};
    if ((r = e_new_anchor(e, anchor, &anchor_id)) < 0) return r;
  }
  return plain_value(e, s, g, anchor, anchor_id, ev);
}

uint8_t block_value_kind(const zrn_event &ev) noexcept {
  if (ev.kind == ZARNEL_EVENT_ALIAS) return ZRN_VALUE_ALIAS;
  return ev.anchor.len ? ZRN_VALUE_ANCHORED_PLAIN : ZRN_VALUE_PLAIN;
}

int pair(zrn_engine *e, const zrn_line_shape *s) noexcept {
  uint32_t g = column_of(e, s->key_start);
  int r;
  if ((r = e_simple_key_ok(e, s->key_start, s->key_end)) < 0) return r;
  const zrn_sink *sink = e->sink;
  if (s->value_kind == ZRN_VALUE_EMPTY && sink && sink->on_block_open && !open_at(e, true, g)) {
    if ((r = offer_open(e, s, g)) != 0) return r;
  }
  if (!open_at(e, true, g) && (r = e_open_map(e, g, s->key_start, zrn_slice{}, zrn_slice{}, 0, 0)) < 0)
    return r;
  if (s->value_kind == ZRN_VALUE_EMPTY || s->value_kind == ZRN_VALUE_FLOW) {
    zrn_event key = key_event(e, s);
    if (emit_now(e, &key) < 0) return ZRN_STOP;
    e->pos = s->value_kind == ZRN_VALUE_EMPTY ? s->colon + 1 : s->value_start;
    r = e_parse_value(e, ZRN_CTX_VALUE, g);
    return r < 0 ? r : 1;
  }
  // The key's event is made only for a sink that does not take the pair
  // whole, and then before the value moves on to the next line.
  bool whole = sink && sink->on_block_pair;
  zrn_event key;
  if (!whole) key = key_event(e, s);
  uint32_t line = e->line;
  uint32_t value_column = column_of(e, s->value_start);
  zrn_event value;
  if ((r = pair_value(e, s, g, &value)) < 0) return r;
  if (whole) {
    zrn_slice key_text{e->text + s->key_start, s->key_end - s->key_start};
    zrn_block_value bv{block_value_kind(value), value.in_source, value.value, value.anchor, value.anchor_id};
    r = sink->on_block_pair(sink->user, &key_text, &bv, line, g, value_column);
    if (r < 0) return ZRN_STOP;
    if (r == 1) return 1;
    key = key_event(e, s);
  }
  if (emit_now(e, &key) < 0 || emit_now(e, &value) < 0) return ZRN_STOP;
  return 1;
}

int entry(zrn_engine *e, const zrn_line_shape *s) noexcept {
  uint32_t col = column_of(e, s->dash);
  int r;
  if (!open_at(e, false, col) && (r = e_open_seq(e, col, s->dash, zrn_slice{}, zrn_slice{}, 0)) < 0) return r;
  if (s->value_kind != ZRN_VALUE_PLAIN) {
    e->pos = s->value_kind == ZRN_VALUE_EMPTY ? s->dash + 1 : s->value_start;
    r = e_parse_value(e, ZRN_CTX_ENTRY, col);
    return r < 0 ? r : 1;
  }
  zrn_event ev;
  if ((r = plain_value(e, s, col, zrn_slice{}, 0, &ev)) < 0) return r;
  const zrn_sink *sink = e->sink;
  if (sink && sink->on_block_item) {
    zrn_block_value bv{ZRN_VALUE_PLAIN, ev.in_source, ev.value, zrn_slice{}, 0};
    r = sink->on_block_item(sink->user, &bv, &ev.value);
    if (r < 0) return ZRN_STOP;
    if (r == 1) return 1;
  }
  return emit_now(e, &ev) < 0 ? ZRN_STOP : 1;
}

}  // namespace

int e_classified(zrn_engine *e) noexcept {
  // Only at the first non-space byte of a line whose facts are cached from its start.
  if (!e->facts_valid || e->cache_start != e->line_start_offset || e->facts.first_nonspace != e->pos)
    return 0;
  const zrn_line_shape *s = e_shape_here(e);
  if (s->form == ZRN_FORM_PAIR && s->value_kind != ZRN_VALUE_NOT_SIMPLE) return pair(e, s);
  if (s->form == ZRN_FORM_ENTRY && (s->value_kind == ZRN_VALUE_EMPTY || s->value_kind == ZRN_VALUE_PLAIN ||
                                    s->value_kind == ZRN_VALUE_FLOW))
    return entry(e, s);
  return 0;
}
