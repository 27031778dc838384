// The one-line shortcut: "key: value" and "- value" lines without the
// general node parser.
#include "engine/chartype.h"
#include "engine/engine.h"

namespace {

uint32_t column_of(const zrn_engine *e, uint64_t offset) noexcept {
  return static_cast<uint32_t>(offset - e->line_start_offset);
}

// The plain value of a simple line, continued over later lines and delivered.
int plain_value(zrn_engine *e, const zrn_line_shape *s, uint32_t floor, zrn_slice anchor,
                uint32_t anchor_id) noexcept {
  uint64_t run = (uint64_t{s->plain_end} << 32) | s->plain_start;
  uint64_t start = anchor.len ? anchor.ptr - 1 - e->text : s->plain_start;
  zrn_event ev = e_event_at(e, ZARNEL_EVENT_SCALAR, start, start);
  ev.style = ZARNEL_STYLE_PLAIN;
  ev.implicit = 1;
  ev.in_source = 1;
  ev.value = zrn_slice{e->text + s->plain_start, s->plain_end - s->plain_start};
  ev.anchor = anchor;
  ev.anchor_id = anchor_id;
  e->pos = s->plain_start;
  int r = e_plain_multiline(e, run, s->plain_stop, floor, &ev, 0);
  if (r < 0) return r;
  return emit_now(e, &ev) < 0 ? ZRN_STOP : 1;
}

int pair(zrn_engine *e, const zrn_line_shape *s) noexcept {
  uint32_t g = column_of(e, s->key_start);
  int r;
  if ((r = e_simple_key_ok(e, s->key_start, s->key_end)) < 0) return r;
  if ((r = e_open_map(e, g, s->key_start, zrn_slice{}, zrn_slice{}, 0, 0)) < 0) return r;
  zrn_event key = e_event_at(e, ZARNEL_EVENT_SCALAR, s->key_start, s->key_end);
  key.style = ZARNEL_STYLE_PLAIN;
  key.implicit = 1;
  key.in_source = 1;
  key.value = zrn_slice{e->text + s->key_start, s->key_end - s->key_start};
  if (emit_now(e, &key) < 0) return ZRN_STOP;
  zrn_slice anchor{};
  uint32_t anchor_id = 0;
  switch (s->value_kind) {
    case ZRN_VALUE_EMPTY:
      e->pos = s->colon + 1;
      r = e_parse_value(e, ZRN_CTX_VALUE, g);
      return r < 0 ? r : 1;
    case ZRN_VALUE_ALIAS: {
      e->pos = s->value_start;
      zrn_event ev{};
      if ((r = e_alias(e, &ev)) < 0) return r;
      if (e_colon_at(e, e->pos) || !e_at_eol(e)) return e_fail(e, ZRN_ERR_STATE, e->pos);
      return emit_now(e, &ev) < 0 ? ZRN_STOP : 1;
    }
    case ZRN_VALUE_ANCHORED_PLAIN:
      anchor = zrn_slice{e->text + s->value_start + 1, s->anchor_end - s->value_start - 1};
      if ((r = e_new_anchor(e, anchor, &anchor_id)) < 0) return r;
      return plain_value(e, s, g, anchor, anchor_id);
    default:
      return plain_value(e, s, g, anchor, anchor_id);
  }
}

int entry(zrn_engine *e, const zrn_line_shape *s) noexcept {
  uint32_t col = column_of(e, s->dash);
  int r;
  if ((r = e_open_seq(e, col, s->dash, zrn_slice{}, zrn_slice{}, 0)) < 0) return r;
  if (s->value_kind == ZRN_VALUE_EMPTY) {
    e->pos = s->dash + 1;
    r = e_parse_value(e, ZRN_CTX_ENTRY, col);
    return r < 0 ? r : 1;
  }
  return plain_value(e, s, col, zrn_slice{}, 0);
}

}  // namespace

int e_classified(zrn_engine *e) noexcept {
  // Only at the first non-space byte of a line whose facts are cached from its start.
  if (!e->facts_valid || e->cache_start != e->line_start_offset || e->facts.first_nonspace != e->pos)
    return 0;
  const zrn_line_shape *s = e_shape_here(e);
  if (s->form == ZRN_FORM_PAIR &&
      (s->value_kind == ZRN_VALUE_EMPTY || s->value_kind == ZRN_VALUE_PLAIN ||
       s->value_kind == ZRN_VALUE_ALIAS || s->value_kind == ZRN_VALUE_ANCHORED_PLAIN))
    return pair(e, s);
  if (s->form == ZRN_FORM_ENTRY && (s->value_kind == ZRN_VALUE_EMPTY || s->value_kind == ZRN_VALUE_PLAIN))
    return entry(e, s);
  return 0;
}
