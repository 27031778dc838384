// The general flow parser: "[...]" and "{...}" with every YAML flow form,
// holding back the events of a sequence entry until it is known whether it
// is the key of a single-pair mapping, or has grown too long to be one.
#include "engine/flow.h"
#include "engine/chartype.h"
#include "engine/engine.h"
#include "text/charclass.h"

namespace {

// Bytes after which an indicator stands alone: blanks, breaks, flow indicators, the end.
bool separates(const zrn_engine *e, uint64_t i) noexcept {
  return i >= e->cur.size || zrn_ct(e_byte_at(e, i), ZRN_CT_BLANK | ZRN_CT_BREAK | ZRN_CT_FLOW);
}

bool indicator_here(const zrn_engine *e, char c) noexcept {
  return e->cur.pos < e->cur.size && e->cur.text[e->cur.pos] == c && separates(e, e->cur.pos + 1);
}

bool at_closer(const zrn_engine *e) noexcept {
  char c = e->cur.text[e->cur.pos];
  return c == ',' || c == ']' || c == '}';
}

// The first line of a node, for keys that must stand on one line.
struct node_span {
  uint64_t start;
  uint64_t end;
  uint32_t line;
  bool json_like;  // quoted or a collection: a ':' right after it is a value indicator
  bool pending;    // a scalar or alias built and left to the caller to deliver
};

int flow_collection(zrn_engine *e, zrn_slice anchor, zrn_slice tag, uint32_t anchor_id, int level) noexcept;

// Every token of the parser starts on the engine's current line, which it
// keeps as it steps over breaks: a position needs no search of the lines.
uint32_t column_here(const zrn_engine *e, uint64_t offset) noexcept {
  return static_cast<uint32_t>(offset - e->cur.line_start_offset + 1);
}

// The end of *ev at offset on the current line, unless the sink never reads it.
void end_here(const zrn_engine *e, zrn_event *ev, uint64_t offset) noexcept {
  if (!e->cfg.end_positions) return;
  ev->end_line = e->cur.line;
  ev->end_column = column_here(e, offset);
}

int deliver_end(zrn_engine *e, uint32_t kind, uint64_t start, uint64_t end) noexcept {
  return e_flow_mark(e, kind, start, end, 0, zrn_slice{}, zrn_slice{}, 0);
}

int fail_end(zrn_engine *e) noexcept {
  return e_fail(e, ZRN_ERR_STATE, e->cur.size);
}

// Spaces, tabs, comments and line breaks between the tokens of a collection.
int flow_ws_slow(zrn_engine *e) noexcept {
  for (;;) {
    e_skip_blanks(e);
    if (e->cur.pos >= e->cur.size) return ZRN_OK;
    unsigned char c = e_byte_at(e, e->cur.pos);
    if (c == '#') {
      if (e->cur.pos > 0 && !zrn_ct(e_byte_at(e, e->cur.pos - 1), ZRN_CT_BLANK | ZRN_CT_BREAK)) return ZRN_OK;
      if (e_skip_to_eol(e) < 0) return ZRN_STOP;
      continue;
    }
    if (!zrn_is_break(c)) return ZRN_OK;
    e_line_done(e, e->cur.pos);
    if (e_flow_line_ok(e) < 0) return ZRN_FAIL;
  }
}

// Bytes at which the space between tokens may go on: blanks, breaks, '#'.
struct flow_space_table {
  bool bits[256];
  constexpr flow_space_table() : bits{} {
    for (unsigned c = 0; c < 256; ++c) bits[c] = zrn_cc(c, ZRN_CC_BLANK | ZRN_CC_BREAK | ZRN_CC_COMMENT);
  }
};
constexpr flow_space_table k_flow_space{};

// The same, inline for the common case: the next token follows at once or
// after one space.
inline int flow_ws(zrn_engine *e) noexcept {
  uint64_t i = e->cur.pos;
  if (i < e->cur.size && e->cur.text[i] == ' ') ++i;
  if (i < e->cur.size && !k_flow_space.bits[e_byte_at(e, i)]) {
    e->cur.pos = i;
    return ZRN_OK;
  }
  return flow_ws_slow(e);
}

// The scalar of a missing key or value.
int flow_empty(zrn_engine *e, uint8_t style, zrn_slice anchor, zrn_slice tag, uint32_t anchor_id) noexcept {
  zrn_event ev;
  e_empty_event(e, &ev, style, e->cur.pos, anchor, tag, anchor_id);
  return e_flow_event(e, &ev);
}

// Bytes that may end a plain scalar in flow context.
struct flow_stop_table {
  bool bits[256];
  constexpr flow_stop_table() : bits{} {
    for (unsigned c = 0; c < 256; ++c) bits[c] = zrn_cc_plain_stop(c, true);
  }
};
constexpr flow_stop_table k_flow_plain_stop{};

// Runs up to this long are scanned here byte by byte; a longer one goes to
// the vector kernel, whose setup costs more than a short scalar.
constexpr uint64_t k_flow_plain_near = 32;

// The run of a plain scalar's line at start, as zrn_scan_plain gives it in
// flow context; the bytes before from are known to hold no stop byte.
uint64_t flow_plain_run_full(const char *text, uint64_t size, uint32_t start, uint64_t from,
                             unsigned *stop) noexcept {
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  uint64_t limit = size - start <= k_flow_plain_near ? size : start + k_flow_plain_near;
  uint64_t i = from;
  uint64_t end;
  for (;;) {
    while (i < limit && !k_flow_plain_stop.bits[p[i]]) ++i;
    if (i >= size) {
      *stop = ZRN_PLAIN_END;
      end = size;
      break;
    }
    if (i == limit) return zrn_scan_plain(text, size, start, 1, stop);
    unsigned char c = p[i];
    if (c == '\n' || c == '\r') {
      *stop = ZRN_PLAIN_BREAK;
      end = i;
      break;
    }
    if (c == '#') {
      if (i == start) {
        *stop = ZRN_PLAIN_COMMENT;
        return (uint64_t{start} << 32) | start;
      }
      if (zrn_is_blank(p[i - 1])) {
        *stop = ZRN_PLAIN_COMMENT;
        end = i;
        break;
      }
      ++i;
      continue;
    }
    if (c == ':' && !(i + 1 >= size || zrn_ct(p[i + 1], ZRN_CT_BLANK | ZRN_CT_BREAK | ZRN_CT_FLOW))) {
      ++i;
      continue;
    }
    *stop = c == ':' ? ZRN_PLAIN_KEY : ZRN_PLAIN_FLOW;
    end = i;
    break;
  }
  while (end > start && zrn_is_blank(p[end - 1])) --end;
  return (end << 32) | start;
}

// The same for the common short scalar, inline: a word or number ended by a
// ',', ']', '}' or key indicator right after it; anything else goes the full way.
inline uint64_t flow_plain_run(const char *text, uint64_t size, uint32_t start, unsigned *stop) noexcept {
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  uint64_t limit = size - start <= k_flow_plain_near ? size : start + k_flow_plain_near;
  uint64_t i = start;
  while (i < limit && !k_flow_plain_stop.bits[p[i]]) ++i;
  if (i < limit && i > start && !zrn_is_blank(p[i - 1])) {
    if (zrn_ct(p[i], ZRN_CT_FLOW)) {
      *stop = ZRN_PLAIN_FLOW;
      return (i << 32) | start;
    }
    if (p[i] == ':' && (i + 1 >= size || zrn_ct(p[i + 1], ZRN_CT_BLANK | ZRN_CT_BREAK | ZRN_CT_FLOW))) {
      *stop = ZRN_PLAIN_KEY;
      return (i << 32) | start;
    }
  }
  return flow_plain_run_full(text, size, start, i, stop);
}

// A plain scalar in flow context, continued over later lines.
int flow_plain(zrn_engine *e, zrn_event *ev, node_span *span) noexcept {
  unsigned stop = 0;
  uint64_t run = flow_plain_run(e->cur.text, e->cur.size, static_cast<uint32_t>(e->cur.pos), &stop);
  uint32_t rs = zrn_run_start(run), re = zrn_run_end(run);
  if (rs == re) return e_fail(e, ZRN_ERR_STATE, e->cur.pos);
  ev->style = ZARNEL_STYLE_PLAIN;
  ev->implicit = 1;
  ev->in_source = 1;
  ev->value = zrn_slice{e->cur.text + rs, re - rs};
  end_here(e, ev, re);
  span->end = re;
  // Most scalars keep to one line: the first run is recorded only when another follows.
  e->scalar.count = 0;
  const uint32_t first_start = rs, first_end = re;
  int r;
  e->cur.pos = re;
  while (stop == ZRN_PLAIN_BREAK) {
    // Blank lines count as breaks; a line that cannot go on with the scalar ends it.
    uint32_t breaks = 0;
    for (;;) {
      e_skip_blanks(e);
      if (e->cur.pos >= e->cur.size || !zrn_is_break(e_byte_at(e, e->cur.pos))) break;
      e_line_done(e, e->cur.pos);
      if (e_flow_line_ok(e) < 0) return ZRN_FAIL;
      ++breaks;
    }
    if (e->cur.pos >= e->cur.size || zrn_ct(e_byte_at(e, e->cur.pos), ZRN_CT_FLOW) ||
        e->cur.text[e->cur.pos] == '#' || indicator_here(e, ':'))
      break;
    run = flow_plain_run(e->cur.text, e->cur.size, static_cast<uint32_t>(e->cur.pos), &stop);
    rs = zrn_run_start(run);
    re = zrn_run_end(run);
    if (e->scalar.count == 0 &&
        (r = e_record_line(e, e->cur.text + first_start, first_end - first_start, 0, 0)) < 0)
      return r;
    if ((r = e_record_line(e, e->cur.text + rs, re - rs, breaks, 0)) < 0) return r;
    end_here(e, ev, re);
    span->end = re;
    e->cur.pos = re;
  }
  if (e->scalar.count > 1) {
    int len = 0;
    const char *v = zrn_fold_plain(e->scalar.lines, e->scalar.count, e->pool, &len);
    if (len < 0) return e_fail(e, ZRN_ERR_NOMEM, e->cur.pos);
    ev->value = zrn_slice{v, static_cast<uint32_t>(len)};
    ev->in_source = 0;
    ev->multiline = 1;
  }
  return ZRN_OK;
}

// One node of a collection: properties, then a collection, a quoted or plain
// scalar, an alias, or nothing (an empty scalar with the properties). Given
// out, a node of one event is built there and left pending rather than
// delivered, so that a caller can still put a mapping start before it.
int flow_node(zrn_engine *e, int level, node_span *span, zrn_event *out = nullptr) noexcept {
  uint64_t n = e->cur.pos;
  *span = node_span{n, n, e->cur.line, false, false};
  zrn_slice anchor{}, tag{};
  uint32_t anchor_id = 0;
  if (e_props(e, &anchor, &tag) < 0) return ZRN_FAIL;
  if (anchor.len && e_new_anchor(e, anchor, &anchor_id) < 0) return ZRN_FAIL;
  bool props = anchor.len || tag.len;
  if (props && flow_ws(e) < 0) return ZRN_FAIL;
  if (e->cur.pos >= e->cur.size) return fail_end(e);
  if (props && (at_closer(e) || indicator_here(e, ':'))) {
    span->end = e->cur.pos;
    if (!out) return flow_empty(e, ZARNEL_STYLE_PLAIN, anchor, tag, anchor_id);
    e_empty_event(e, out, ZARNEL_STYLE_PLAIN, e->cur.pos, anchor, tag, anchor_id);
    span->pending = true;
    return ZRN_OK;
  }
  uint64_t p = e->cur.pos;
  unsigned char c = e_byte_at(e, p);
  int r;
  if (c == '[' || c == '{') {
    span->json_like = true;
    r = flow_collection(e, anchor, tag, anchor_id, level + 1);
    span->end = e->cur.pos;
    return r;
  }
  zrn_event local;
  zrn_event &ev = out ? *out : local;
  e_event_here(e, &ev, ZARNEL_EVENT_SCALAR, n, n);
  ev.anchor = anchor;
  ev.tag = tag;
  ev.anchor_id = anchor_id;
  if (c == '"' || c == '\'') {
    span->json_like = true;
    if ((r = e_quoted_floor(e, &ev, e->floor_check ? int64_t{e->floor_indent} : -1, e->floor_check)) < 0)
      return r;
    span->end = e->cur.pos;
    while (span->end > p && zrn_is_blank(e_byte_at(e, span->end - 1))) --span->end;
  } else if (c == '*') {
    if (props) return e_fail(e, ZRN_ERR_STATE, p);
    if ((r = e_alias(e, &ev)) < 0) return r;
    span->end = p + 1 + ev.value.len;
  } else {
    // A plain scalar may begin with '-', '?' or ':' only when a safe byte follows.
    bool opens = !zrn_ct(c, ZRN_CT_INDICATOR) || ((c == '-' || c == '?' || c == ':') && !separates(e, p + 1));
    if (!opens) return e_fail_indicator(e, p, true);
    if ((r = flow_plain(e, &ev, span)) < 0) return r;
  }
  if (out) {
    span->pending = true;
    return ZRN_OK;
  }
  return e_flow_event(e, &ev);
}

// The value after a ':' (already stepped over), or an empty one.
int flow_value(zrn_engine *e, int level) noexcept {
  if (flow_ws(e) < 0) return ZRN_FAIL;
  if (e->cur.pos >= e->cur.size) return fail_end(e);
  if (at_closer(e)) return flow_empty(e, ZARNEL_STYLE_PLAIN, zrn_slice{}, zrn_slice{}, 0);
  node_span span{};
  return flow_node(e, level, &span);
}

// After a key: a ':' and the value, or an empty value.
int key_value(zrn_engine *e, int level, bool json_key) noexcept {
  if (flow_ws(e) < 0) return ZRN_FAIL;
  if (e->cur.pos >= e->cur.size) return fail_end(e);
  if (e->cur.text[e->cur.pos] == ':' && (json_key || separates(e, e->cur.pos + 1))) {
    e->cur.pos++;
    return flow_value(e, level);
  }
  return flow_empty(e, ZARNEL_STYLE_PLAIN, zrn_slice{}, zrn_slice{}, 0);
}

// "? key : value", the '?' at pos; the key may be missing.
int explicit_pair(zrn_engine *e, int level) noexcept {
  e->cur.pos++;
  if (flow_ws(e) < 0) return ZRN_FAIL;
  if (e->cur.pos >= e->cur.size) return fail_end(e);
  if (at_closer(e) || indicator_here(e, ':')) {
    if (flow_empty(e, ZARNEL_STYLE_PLAIN, zrn_slice{}, zrn_slice{}, 0) < 0) return ZRN_STOP;
    return key_value(e, level, false);
  }
  node_span span{};
  int r = flow_node(e, level, &span);
  if (r < 0) return r;
  return key_value(e, level, span.json_like);
}

// ": value" with no key.
int empty_key_pair(zrn_engine *e, int level) noexcept {
  if (flow_empty(e, ZARNEL_STYLE_ANY, zrn_slice{}, zrn_slice{}, 0) < 0) return ZRN_STOP;
  e->cur.pos++;
  return flow_value(e, level);
}

int map_entry(zrn_engine *e, int level) noexcept {
  if (indicator_here(e, '?')) return explicit_pair(e, level);
  if (indicator_here(e, ':')) return empty_key_pair(e, level);
  node_span span{};
  int r = flow_node(e, level, &span);
  if (r < 0) return r;
  return key_value(e, level, span.json_like);
}

int emit_pair_end(zrn_engine *e) noexcept {
  if (flow_ws(e) < 0) return ZRN_FAIL;
  return deliver_end(e, ZARNEL_EVENT_MAPPING_END, e->cur.pos, e->cur.pos);
}

int open_pair(zrn_engine *e, uint64_t at) noexcept {
  return e_flow_mark(e, ZARNEL_EVENT_MAPPING_START, at, at, 1, zrn_slice{}, zrn_slice{}, 0);
}

// An entry of a sequence. A node followed by ':' on its line is the key of a
// single-pair mapping, whose start goes in front of the key's events: a
// scalar's one event waits in a local record, a collection's are held back.
int seq_entry(zrn_engine *e, int level) noexcept {
  int r;
  if (indicator_here(e, '?') || indicator_here(e, ':')) {
    bool is_explicit = e->cur.text[e->cur.pos] == '?';
    if ((r = open_pair(e, e->cur.pos)) < 0) return r;
    r = is_explicit ? explicit_pair(e, level) : empty_key_pair(e, level);
    return r < 0 ? r : emit_pair_end(e);
  }
  e_hold_begin(e);
  node_span span{};
  zrn_event key;
  if ((r = flow_node(e, level, &span, &key)) < 0) return r;
  if ((r = flow_ws(e)) < 0) return r;
  bool pair = e->cur.pos < e->cur.size && e->cur.text[e->cur.pos] == ':' &&
              (span.json_like || separates(e, e->cur.pos + 1));
  if (pair) {
    if (span.line != e->cur.line) return e_fail(e, ZRN_ERR_STATE, e->cur.pos);
    if ((r = e_simple_key_ok(e, span.start, span.end)) < 0) return r;
  }
  if (span.pending) {
    e_hold_drop(e);
    if (pair && open_pair(e, span.start) < 0) return ZRN_STOP;
    if (e_flow_event(e, &key) < 0) return ZRN_STOP;
  } else {
    if (pair) {
      zrn_event ev;
      e_event_here(e, &ev, ZARNEL_EVENT_MAPPING_START, span.start, span.start);
      ev.flow = 1;
      if (e_hold_insert(e, &ev) < 0) return ZRN_STOP;
    }
    if (e_hold_end(e) < 0) return ZRN_STOP;
  }
  if (!pair) return ZRN_OK;
  e->cur.pos++;
  if ((r = flow_value(e, level)) < 0) return r;
  return emit_pair_end(e);
}

int flow_collection(zrn_engine *e, zrn_slice anchor, zrn_slice tag, uint32_t anchor_id, int level) noexcept {
  uint64_t open = e->cur.pos;
  bool is_map = e->cur.text[open] == '{';
  if (level > e_flow_depth_limit(e)) return e_fail(e, ZRN_ERR_DEPTH, open);
  if (e_flow_mark(e, is_map ? ZARNEL_EVENT_MAPPING_START : ZARNEL_EVENT_SEQUENCE_START, open, open + 1, 1,
                  anchor, tag, anchor_id) < 0)
    return ZRN_STOP;
  e->cur.pos = open + 1;
  bool after_entry = false;
  for (;;) {
    int r = flow_ws(e);
    if (r < 0) return r;
    if (e->cur.pos >= e->cur.size) return fail_end(e);
    char c = e->cur.text[e->cur.pos];
    if (c == ']' || c == '}') {
      if ((c == '}') != is_map) return e_fail_flow_closer(e, open);
      uint64_t close = e->cur.pos;
      if (deliver_end(e, is_map ? ZARNEL_EVENT_MAPPING_END : ZARNEL_EVENT_SEQUENCE_END, close, close + 1) < 0)
        return ZRN_STOP;
      e->cur.pos = close + 1;
      return ZRN_OK;
    }
    if (c == ',') {
      // Every ',' ends an entry: an empty one is an error.
      if (!after_entry) return e_fail(e, ZRN_ERR_STATE, e->cur.pos);
      after_entry = false;
      e->cur.pos++;
      continue;
    }
    if (after_entry) return e_fail_flow_comma(e, open);
    r = is_map ? map_entry(e, level) : seq_entry(e, level);
    if (r < 0) return r;
    after_entry = true;
  }
}

}  // namespace

int e_flow_line_ok(zrn_engine *e) noexcept {
  uint64_t start = e->cur.pos;
  uint64_t i = start;
  while (i < e->cur.size && e->cur.text[i] == ' ') ++i;
  uint64_t spaces = i - start;
  if (spaces == 0 && i + 3 <= e->cur.size) {
    bool marker = (e->cur.text[i] == '-' && e->cur.text[i + 1] == '-' && e->cur.text[i + 2] == '-') ||
                  (e->cur.text[i] == '.' && e->cur.text[i + 1] == '.' && e->cur.text[i + 2] == '.');
    if (marker && zrn_is_blank_or_end(e->cur.text, e->cur.size, i + 3)) return e_fail(e, ZRN_ERR_STATE, i);
  }
  uint64_t j = i;
  while (j < e->cur.size && zrn_is_blank(e_byte_at(e, j))) ++j;
  if (j >= e->cur.size || zrn_is_break(e_byte_at(e, j)) || e->cur.text[j] == '#') return ZRN_OK;
  // Content lines sit deeper than the enclosing block; tabs may follow the spaces, never replace them.
  if (e->floor_check && spaces <= e->floor_indent)
    return e_fail(e, i < j ? ZRN_ERR_TAB : ZRN_ERR_INDENT, i < j ? i : j);
  return ZRN_OK;
}

template <e_flow_place Place>
int e_flow_node(zrn_engine *e, zrn_slice anchor, zrn_slice tag, uint32_t anchor_id) noexcept {
  e->flow_open = e->cur.pos;
  int r = e_flow_fast(e, Place, anchor, tag, anchor_id);
  if (r == 0) r = flow_collection(e, anchor, tag, anchor_id, 1);
  if (r < 0) [[unlikely]]
    return r == ZRN_FAIL ? e_flow_failed(e, e->flow_open) : r;
  e_skip_blanks(e);
  return ZRN_OK;
}
template int e_flow_node<E_FLOW_HELD>(zrn_engine *, zrn_slice, zrn_slice, uint32_t) noexcept;
template int e_flow_node<E_FLOW_VALUE>(zrn_engine *, zrn_slice, zrn_slice, uint32_t) noexcept;

int e_flow_value(zrn_engine *e, uint32_t indent) noexcept {
  e->flow_open = e->cur.pos;
  e_flow_floor(e, indent);
  int r = e_flow_fast(e, E_FLOW_ON_KEY_LINE, zrn_slice{}, zrn_slice{}, 0);
  if (r == 0) r = flow_collection(e, zrn_slice{}, zrn_slice{}, 0, 1);
  if (r < 0) [[unlikely]]
    return r == ZRN_FAIL ? e_flow_failed(e, e->flow_open) : r;
  e_skip_blanks(e);
  // On its key's line nothing may follow it.
  return e_at_eol(e) ? ZRN_OK : e_fail_after_flow(e, e->flow_open);
}
