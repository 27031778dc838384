// Block structure: nodes at the start of a line, values after indicators,
// block collections, implicit and explicit keys.
#include "engine/chartype.h"
#include "engine/engine.h"
#include "engine/flow.h"

namespace {

bool indicator_at(const zrn_engine *e, uint64_t i, char c) noexcept {
  return i < e->cur.size && e->cur.text[i] == c && zrn_is_blank_or_end(e->cur.text, e->cur.size, i + 1);
}

// A line's node at the column of the innermost block mapping can only be
// that mapping's next implicit key: as a value it would shift every later
// pair. The node at n may have moved the engine on to later lines already.
bool key_required(const zrn_engine *e, int context, uint64_t n) noexcept {
  if (context != ZRN_CTX_LINE || e->depth == 0 || !e->stack[e->depth - 1].is_map) return false;
  uint64_t line_start = n;
  while (line_start > 0 && !zrn_is_break(e_byte_at(e, line_start - 1))) --line_start;
  return e->stack[e->depth - 1].indent == n - line_start;
}

int missing_colon(zrn_engine *e, uint64_t n) noexcept {
  return e_fail_message(e, ZRN_ERR_STATE, n, "could not find expected ':'");
}

struct props {
  zrn_slice anchor;
  zrn_slice tag;
  uint32_t anchor_id;
  bool any() const noexcept { return anchor.len || tag.len || anchor_id; }
};

props take_pending(zrn_engine *e) noexcept {
  props p{e->doc.pending_anchor, e->doc.pending_tag, e->doc.pending_anchor_id};
  e->doc.pending_anchor = e->doc.pending_tag = zrn_slice{};
  e->doc.pending_anchor_id = 0;
  return p;
}

// Properties of one node from two places (an earlier line and this one): at most one of each.
int merge_props(zrn_engine *e, const props &earlier, const props &here, uint64_t at, props *out) noexcept {
  if ((earlier.anchor.len && here.anchor.len) || (earlier.tag.len && here.tag.len))
    return e_fail(e, ZRN_ERR_STATE, at);
  out->anchor = here.anchor.len ? here.anchor : earlier.anchor;
  out->anchor_id = here.anchor.len ? here.anchor_id : earlier.anchor_id;
  out->tag = here.tag.len ? here.tag : earlier.tag;
  return ZRN_OK;
}

zrn_event scalar_event(const zrn_engine *e, uint64_t start, const props &p) noexcept {
  zrn_event ev = e_event_at(e, ZARNEL_EVENT_SCALAR, start, start);
  ev.anchor = p.anchor;
  ev.tag = p.tag;
  ev.anchor_id = p.anchor_id;
  return ev;
}

void set_end(const zrn_engine *e, zrn_event *ev, uint64_t end) noexcept {
  e_set_end(e, ev, end);
}

// The empty value of an indicator with nothing after it, carrying the pending properties.
int empty_value(zrn_engine *e, uint64_t at) noexcept {
  props p = take_pending(e);
  return e_emit_empty(e, ZARNEL_STYLE_PLAIN, at, p.anchor, p.tag, p.anchor_id) < 0 ? ZRN_STOP : ZRN_OK;
}

// An implicit key (already delivered or about to be) followed by ':': past the
// colon, the value.
int key_then_value(zrn_engine *e, uint32_t column) noexcept {
  e_skip_blanks(e);
  e->cur.pos++;  // the ':'
  return e_parse_value(e, ZRN_CTX_VALUE, column);
}

// Opens the mapping of an implicit key at column, with the properties that
// stood before the key's line.
int open_key_map(zrn_engine *e, uint64_t node_start, const props &mapping_props) noexcept {
  return e_open_map(e, e_column_of(e, node_start), node_start, mapping_props.anchor, mapping_props.tag,
                    mapping_props.anchor_id, 0);
}

int plain_node(zrn_engine *e, int context, int64_t parent_indent, uint64_t n, const props &pending,
               const props &here) noexcept {
  uint64_t p = e->cur.pos;
  unsigned stop = 0;
  uint64_t run = zrn_scan_plain(e->cur.text, e->cur.size, static_cast<uint32_t>(p), 0, &stop);
  uint32_t rs = zrn_run_start(run), re = zrn_run_end(run);
  int r;
  if (stop == ZRN_PLAIN_KEY) {
    if (context == ZRN_CTX_VALUE) {
      uint64_t colon = re;
      while (colon < e->cur.size && e->cur.text[colon] != ':') ++colon;
      return e_fail_value_colon(e, colon, p, true);
    }
    if (n > 0 && e->cur.text[n - 1] == '\t') return e_fail(e, ZRN_ERR_STATE, n);
    if ((r = e_simple_key_ok(e, rs, re)) < 0) return r;
    if ((here.anchor.len || here.tag.len) && e->on_marker_line_flag) return e_fail(e, ZRN_ERR_STATE, n);
    if ((r = open_key_map(e, n, pending)) < 0) return r;
    zrn_event key = scalar_event(e, n, here);
    key.style = ZARNEL_STYLE_PLAIN;
    key.implicit = 1;
    key.in_source = 1;
    key.value = zrn_slice{e->cur.text + rs, re - rs};
    set_end(e, &key, re);
    if (emit_now(e, &key) < 0) return ZRN_STOP;
    e->cur.pos = re;
    return key_then_value(e, e_column_of(e, n));
  }
  if (rs == re && stop != ZRN_PLAIN_END) return e_fail(e, ZRN_ERR_STATE, p);
  props all{};
  if ((r = merge_props(e, pending, here, n, &all)) < 0) return r;
  if (context == ZRN_CTX_LINE && e->depth > 0 && e_column_of(e, n) == e->stack[e->depth - 1].indent)
    return missing_colon(e, n);
  zrn_event ev = scalar_event(e, n, all);
  ev.style = ZARNEL_STYLE_PLAIN;
  ev.implicit = 1;
  ev.in_source = 1;
  ev.value = zrn_slice{e->cur.text + rs, re - rs};
  if ((r = e_plain_multiline(e, run, stop, parent_indent, &ev, e->depth == 0)) < 0) return r;
  return emit_now(e, &ev) < 0 ? ZRN_STOP : ZRN_OK;
}

// A node that may be an implicit key (quoted scalar, alias): with a ':'
// after it on its line it opens a mapping and becomes the key.
// The node's own first byte, past its properties, is at start.
int keyable_node(zrn_engine *e, int context, uint64_t n, uint64_t start, zrn_event *ev, const props &pending,
                 const props &here) noexcept {
  int r;
  if (e_colon_at(e, e->cur.pos)) {
    if (context == ZRN_CTX_VALUE) return e_fail_value_colon(e, e->cur.pos, start, false);
    if (ev->multiline) return e_fail(e, ZRN_ERR_STATE, e->cur.pos);
    if ((r = e_simple_key_ok(e, n, e->cur.pos)) < 0) return r;
    if ((r = open_key_map(e, n, pending)) < 0) return r;
    if (ev->kind == ZARNEL_EVENT_SCALAR) {
      ev->anchor = here.anchor;
      ev->tag = here.tag;
      ev->anchor_id = here.anchor_id;
    }
    if (emit_now(e, ev) < 0) return ZRN_STOP;
    return key_then_value(e, e_column_of(e, n));
  }
  if (key_required(e, context, n)) return missing_colon(e, n);
  if (!e_at_eol(e)) {
    if (ev->kind == ZARNEL_EVENT_SCALAR) return e_fail_after_quoted(e, start, false);
    return e_fail(e, ZRN_ERR_STATE, e->cur.pos);
  }
  if (ev->kind == ZARNEL_EVENT_ALIAS) {
    if (pending.any()) return e_fail(e, ZRN_ERR_STATE, n);
  } else {
    props all{};
    if ((r = merge_props(e, pending, here, n, &all)) < 0) return r;
    ev->anchor = all.anchor;
    ev->tag = all.tag;
    ev->anchor_id = all.anchor_id;
  }
  return emit_now(e, ev) < 0 ? ZRN_STOP : ZRN_OK;
}

// A flow collection that may be the implicit key of a block mapping. Until
// that is known its events are held back, so that the mapping's start can
// go in front of them. It starts with merged, the properties of both lines
// (null when they cannot merge), which are its own as a value; as a key it
// keeps those of its line. Gives 1 when it was a key and its value was parsed.
int flow_maybe_key(zrn_engine *e, bool key_only, uint64_t n, const props &pending, const props &here,
                   const props *merged) noexcept {
  uint32_t line = e->cur.line;
  e_hold_begin(e);
  const props &own = merged ? *merged : here;
  int r = e_flow_node<E_FLOW_HELD>(e, own.anchor, own.tag, own.anchor_id);
  if (r < 0) return r;
  if (e_colon_at(e, e->cur.pos)) {
    if (e->cur.line != line) return e_fail(e, ZRN_ERR_STATE, e->cur.pos);
    uint64_t end = e->cur.pos;
    while (end > n && zrn_is_blank(e_byte_at(e, end - 1))) --end;
    if ((r = e_simple_key_ok(e, n, end)) < 0) return r;
    // A key this short was held whole: its start is still at hand.
    zrn_event *key_start = e_hold_first(e);
    key_start->anchor = here.anchor;
    key_start->tag = here.tag;
    key_start->anchor_id = here.anchor_id;
    int32_t depth = e->depth;
    uint32_t column = e_column_of(e, n);
    if ((r = e_open_map(e, column, n, zrn_slice{}, zrn_slice{}, 0, 1)) < 0) return r;
    if (e->depth > depth) {
      zrn_event start = e_event_at(e, ZARNEL_EVENT_MAPPING_START, n, n);
      start.anchor = pending.anchor;
      start.tag = pending.tag;
      start.anchor_id = pending.anchor_id;
      if (e_hold_insert(e, &start) < 0) return ZRN_STOP;
    }
    if (e_hold_end(e) < 0) return ZRN_STOP;
    r = key_then_value(e, column);
    return r < 0 ? r : 1;
  }
  if (key_only) return missing_colon(e, n);
  // A value: the properties of both lines belong to the collection.
  if (!merged) return e_fail(e, ZRN_ERR_STATE, n);
  return e_hold_end(e) < 0 ? ZRN_STOP : ZRN_OK;
}

// A flow collection in block context: a value, or, with a ':' after it on
// its line, the implicit key of a block mapping.
int flow_in_block(zrn_engine *e, int context, int64_t parent_indent, uint64_t n, const props &pending,
                  const props &here) noexcept {
  const uint64_t open = e->cur.pos;
  e_flow_floor(e, parent_indent > 0 ? static_cast<uint32_t>(parent_indent) : 0);
  // One that can only be a key is not offered to a sink to build as a value.
  if (key_required(e, context, n)) {
    int r = flow_maybe_key(e, true, n, pending, here, nullptr);
    return r < 0 ? r : ZRN_OK;
  }
  int r = 0;
  // Properties from two lines that cannot merge belong to a mapping and its
  // key: only the general parser can tell.
  bool mergeable = !(pending.anchor.len && here.anchor.len) && !(pending.tag.len && here.tag.len);
  props all{};
  if (context == ZRN_CTX_VALUE) {
    // On its key's line it cannot be a key itself; properties that do not merge are refused here.
    if ((r = merge_props(e, pending, here, n, &all)) < 0) return r;
    if ((r = e_flow_node<E_FLOW_VALUE>(e, all.anchor, all.tag, all.anchor_id)) < 0) return r;
  } else {
    if (mergeable) {
      merge_props(e, pending, here, n, &all);
      if ((r = e_flow_fast(e, E_FLOW_MAYBE_KEY, all.anchor, all.tag, all.anchor_id)) < 0) return r;
    }
    if (r == 0 && (r = flow_maybe_key(e, false, n, pending, here, mergeable ? &all : nullptr)) != 0)
      return r < 0 ? r : ZRN_OK;
  }
  if (!e_at_eol(e)) return e_fail_after_flow(e, open);
  if (e->depth == 0) e->root_flow = 1;
  return ZRN_OK;
}

// A mapping whose first key is empty, opened at the ':' at colon with the pending properties.
int empty_key_entry(zrn_engine *e, uint64_t colon, uint8_t key_style) noexcept {
  props p = take_pending(e);
  uint32_t column = e_column_of(e, colon);
  int r = e_open_map(e, column, colon, p.anchor, p.tag, p.anchor_id, 0);
  if (r < 0) return r;
  if (e_emit_empty(e, key_style, colon, zrn_slice{}, zrn_slice{}, 0) < 0) return ZRN_STOP;
  e->cur.pos = colon + 1;
  return e_parse_value(e, ZRN_CTX_VALUE, column);
}

int explicit_key(zrn_engine *e, int context, uint64_t q, const props &pending, bool props_here) noexcept {
  if (context == ZRN_CTX_VALUE || props_here) return e_fail(e, ZRN_ERR_STATE, q);
  if (q > 0 && e->cur.text[q - 1] == '\t') return e_fail(e, ZRN_ERR_STATE, q);
  uint32_t column = e_column_of(e, q);
  int r = e_open_map(e, column, q, pending.anchor, pending.tag, pending.anchor_id, 0);
  if (r < 0) return r;
  int32_t level = e->depth;
  e->stack[level - 1].value_owed = 0;
  e->cur.pos = q + 1;
  if ((r = e_nest_enter(e)) < 0) return r;
  r = e_parse_value(e, ZRN_CTX_KEY, column);
  e_nest_leave(e);
  if (r < 0) return r;
  // Anything the key opened stays open until the ':' line closes it by
  // indentation; the mapping of this key owes the value until then.
  e->stack[level - 1].value_owed = 1;
  return ZRN_OK;
}

}  // namespace

int e_nest_enter(zrn_engine *e) noexcept {
  if (e->nest_count + 1 >= e->cfg.depth_limit) return e_fail(e, ZRN_ERR_DEPTH, e->cur.pos);
  e->nest_count++;
  return ZRN_OK;
}

bool e_colon_at(const zrn_engine *e, uint64_t offset) noexcept {
  return indicator_at(e, offset, ':');
}

int e_key_too_long(zrn_engine *e, uint64_t key_start) noexcept {
  return e_fail(e, ZRN_ERR_KEY_LENGTH, key_start);
}

namespace {

int open_collection(zrn_engine *e, bool is_map, uint32_t column, uint64_t start_offset, zrn_slice anchor,
                    zrn_slice tag, uint32_t anchor_id, int silent) noexcept {
  if (e->depth > 0) {
    const zrn_stack_entry &top = e->stack[e->depth - 1];
    if (top.is_map == is_map && top.indent == column) return ZRN_OK;
  }
  // Where the collection starts, whichever path read up to it.
  if (e->depth >= e->cfg.depth_limit) return e_fail(e, ZRN_ERR_DEPTH, start_offset);
  // A sequence right under a mapping key at the key's own column ends one column later.
  bool beside_map = false;
  for (int32_t i = e->depth - 1; i >= 0 && !is_map; --i) {
    if (e->stack[i].is_map) {
      beside_map = e->stack[i].indent == column;
      break;
    }
  }
  e->stack[e->depth++] = zrn_stack_entry{column, static_cast<uint8_t>(is_map), e->on_marker_line_flag, 0};
  e->on_marker_line_flag = 0;
  if (silent) return ZRN_OK;
  zrn_event ev = e_event_at(e, is_map ? ZARNEL_EVENT_MAPPING_START : ZARNEL_EVENT_SEQUENCE_START,
                            start_offset, start_offset);
  if (beside_map) ev.end_column++;
  ev.anchor = anchor;
  ev.tag = tag;
  ev.anchor_id = anchor_id;
  return emit_now(e, &ev) < 0 ? ZRN_STOP : ZRN_OK;
}

}  // namespace

int e_open_map(zrn_engine *e, uint32_t column, uint64_t start_offset, zrn_slice anchor, zrn_slice tag,
               uint32_t anchor_id, int silent) noexcept {
  return open_collection(e, true, column, start_offset, anchor, tag, anchor_id, silent);
}

int e_open_seq(zrn_engine *e, uint32_t column, uint64_t start_offset, zrn_slice anchor, zrn_slice tag,
               uint32_t anchor_id) noexcept {
  return open_collection(e, false, column, start_offset, anchor, tag, anchor_id, 0);
}

int e_node(zrn_engine *e, int context, int64_t parent_indent) noexcept {
  uint64_t n = e->cur.pos;
  props pending = take_pending(e);
  props here{};
  if (e_props(e, &here.anchor, &here.tag) < 0) return ZRN_FAIL;
  if (here.anchor.len && e_new_anchor(e, here.anchor, &here.anchor_id) < 0) return ZRN_FAIL;
  bool props_here = here.any();
  int r;
  e_skip_blanks(e);

  if (e_at_eol(e)) {
    // The properties stand alone: they belong to the node that follows,
    // which cannot be the key that this line owes.
    if (key_required(e, context, n)) return missing_colon(e, n);
    props all{};
    if ((r = merge_props(e, pending, here, n, &all)) < 0) return r;
    e->doc.pending_anchor = all.anchor;
    e->doc.pending_tag = all.tag;
    e->doc.pending_anchor_id = all.anchor_id;
    e->on_marker_line_flag = 0;
    if ((r = e_nest_enter(e)) < 0) return r;
    r = e_parse_value(e, context, parent_indent);
    e_nest_leave(e);
    return r;
  }

  uint64_t p = e->cur.pos;
  unsigned char c = e_byte_at(e, p);
  bool after_tab = p > 0 && e->cur.text[p - 1] == '\t';
  switch (c) {
    case ',':
    case '%':
    case '@':
    case ']':
    case '}':
    case '`':
      return e_fail_indicator(e, p, false);
    case '-':
      if (!indicator_at(e, p, '-')) break;
      if (after_tab || props_here) return e_fail(e, ZRN_ERR_STATE, p);
      if ((r = e_open_seq(e, e_column_of(e, p), p, pending.anchor, pending.tag, pending.anchor_id)) < 0)
        return r;
      e->cur.pos = p + 1;
      return e_parse_value(e, ZRN_CTX_ENTRY, e_column_of(e, p));
    case '?':
      if (!indicator_at(e, p, '?')) break;
      return explicit_key(e, context, p, pending, props_here);
    case '[':
    case '{':
      return flow_in_block(e, context, parent_indent, n, pending, here);
    case '"':
    case '\'': {
      zrn_event ev = scalar_event(e, n, here);
      if ((r = e_quoted_floor(e, &ev, parent_indent, e->depth > 0)) < 0) return r;
      return keyable_node(e, context, n, p, &ev, pending, here);
    }
    case '*': {
      if (props_here) return e_fail(e, ZRN_ERR_STATE, p);
      zrn_event ev{};
      if ((r = e_alias(e, &ev)) < 0) return r;
      return keyable_node(e, context, n, p, &ev, pending, here);
    }
    case '|':
    case '>': {
      if (key_required(e, context, n)) return missing_colon(e, n);
      props all{};
      if ((r = merge_props(e, pending, here, n, &all)) < 0) return r;
      zrn_event ev = scalar_event(e, n, all);
      if ((r = e_block_scalar(e, &ev, e->depth > 0 ? parent_indent : -1)) < 0) return r;
      return emit_now(e, &ev) < 0 ? ZRN_STOP : ZRN_OK;
    }
    default:
      break;
  }
  return plain_node(e, context, parent_indent, n, pending, here);
}

namespace {

// The value found on the line at first, deeper than the indicator or held
// at its column: a deeper line reads alike below a key and below a dash.
int value_on_line(zrn_engine *e, int h, int64_t indent, uint64_t first, int64_t j) noexcept {
  e->cur.pos = first;
  int r = e_nest_enter(e);
  if (r < 0) return r;
  r = (h == ZRN_CTX_VALUE_BELOW || h == ZRN_CTX_ENTRY) && j > indent ? e_quick_open(e, first) : 0;
  r = r == 0 ? e_node(e, h, indent) : r < 0 ? r : ZRN_OK;
  e_nest_leave(e);
  return r;
}

}  // namespace

int e_value_below(zrn_engine *e, int context, int64_t indent, uint64_t indicator_end) noexcept {
  int h = context == ZRN_CTX_VALUE ? ZRN_CTX_VALUE_BELOW : context;
  const zrn_line *cls = nullptr;
  uint64_t first = 0;
  // Mostly the very next line holds the value, deeper than its indicator.
  if (e->cur.pos < e->cur.size) {
    cls = e_line_info_here(e);
    first = e->cache.facts.first_nonspace;
    if (cls->flags == 0 && cls->indent > indent && !e_colon_at(e, first))
      return value_on_line(e, h, indent, first, cls->indent);
  }
  while (e->cur.pos < e->cur.size) {
    cls = e_line_info_here(e);
    first = e->cache.facts.first_nonspace;
    // Tabs may separate the value from its indentation, never make it.
    while (first < cls->end && zrn_is_blank(e_byte_at(e, first))) ++first;
    if (!(cls->flags & ZRN_LINE_BLANK) && e->cur.text[first] != '#') break;
    if (e_comment(e, first, cls->end) < 0) return ZRN_STOP;
    e_line_done(e, cls->end);
  }
  if (e->cur.pos >= e->cur.size || (cls->flags & (ZRN_LINE_DOC_START | ZRN_LINE_DOC_END)))
    return empty_value(e, indicator_end);
  int64_t j = cls->indent;
  unsigned char k = e_byte_at(e, first);
  if ((cls->flags & ZRN_LINE_TAB) && j <= indent) return empty_value(e, indicator_end);
  bool open = e->depth > 0;
  bool dash = k == '-' && zrn_is_blank_or_end(e->cur.text, e->cur.size, first + 1);
  const zrn_stack_entry *top = open ? &e->stack[e->depth - 1] : nullptr;
  bool holds = j > indent || !open ||
               (h == ZRN_CTX_VALUE_BELOW && j == indent && (k == '|' || k == '>')) ||
               (j == indent && dash &&
                (h == ZRN_CTX_VALUE_BELOW || context == ZRN_CTX_KEY ||
                 (context == ZRN_CTX_ENTRY && top->is_map && top->indent == indent)));
  if (!holds) return empty_value(e, indicator_end);
  if (k == ':' && zrn_is_blank_or_end(e->cur.text, e->cur.size, first + 1)) {
    e->cur.pos = first;
    return empty_key_entry(e, first, ZARNEL_STYLE_PLAIN);
  }
  return value_on_line(e, h, indent, first, j);
}

int e_parse_value(zrn_engine *e, int context, int64_t indent) noexcept {
  uint64_t indicator_end = e->cur.pos;
  e_skip_blanks(e);
  if (e->cur.pos >= e->cur.size) return empty_value(e, indicator_end);
  int r;
  if (e_at_eol(e)) {
    // The value, if any, starts on a later line.
    if (e_skip_to_eol(e) < 0) return ZRN_STOP;
    e_line_done(e, e->cur.pos);
    return e_value_below(e, context, indent, indicator_end);
  }

  uint64_t v = e->cur.pos;
  // "- : v": a compact mapping whose first key is empty.
  if ((context == ZRN_CTX_ENTRY || context == ZRN_CTX_KEY) && indicator_at(e, v, ':'))
    return empty_key_entry(e, v, ZARNEL_STYLE_ANY);
  if (context == ZRN_CTX_VALUE && indicator_at(e, v, '-')) return e_fail(e, ZRN_ERR_STATE, v);
  uint32_t line = e->cur.line;
  if ((r = e_node(e, context, indent)) < 0) return r;
  if (e->cur.line != line && e->cur.pos == e->cur.line_start_offset) return ZRN_OK;
  e_skip_blanks(e);
  if (!e_at_eol(e)) return e_fail(e, ZRN_ERR_STATE, e->cur.pos);
  return ZRN_OK;
}
