// The JSON-shaped path: a flow collection written as JSON is offered whole
// to the sink, or walked and delivered without the general parser's state.
// It takes a collection only where the general parser would deliver exactly
// the same events; everything else is left to that parser untouched.
#include "engine/chartype.h"
#include "engine/flow.h"
#include "json/json_walk.h"
#include "text/kernels.h"
#include "text/stopsets.h"

namespace {

// Shorter collections are cheaper through the general parser.
constexpr uint64_t k_json_min_size = 24;

bool is_break(char c) noexcept {
  return c == '\n' || c == '\r';
}

// A ':' key indicator after the bracket at close, past blanks.
bool key_after(const char *text, uint64_t size, uint64_t close) noexcept {
  uint64_t i = close + 1;
  while (i < size && zrn_is_blank(static_cast<unsigned char>(text[i]))) ++i;
  return i < size && text[i] == ':' && zrn_is_blank_or_end(text, size, i + 1);
}

// Offset of the first line break in text[from, to), or to.
uint64_t next_break(const zrn_text_kernels *kernels, const char *text, uint64_t from, uint64_t to) noexcept {
  ptrdiff_t hit = kernels->stopset_find(&zrn_break_stopset, text + from, to - from);
  return hit < 0 ? to : from + static_cast<uint64_t>(hit);
}

// Lines and the start of the last one, counted over text[from, to).
struct line_walk {
  uint32_t line;
  uint64_t line_start;

  void advance(const char *text, uint64_t from, uint64_t to) noexcept {
    const zrn_text_kernels *kernels = zrn_text_active();
    for (uint64_t i = next_break(kernels, text, from, to); i < to; i = next_break(kernels, text, i + 1, to)) {
      if (text[i] == '\r' && i + 1 < to && text[i + 1] == '\n') ++i;
      ++line;
      line_start = i + 1;
    }
  }
};

// Every line after a break in text[start, end] that holds a token is
// indented past floor spaces.
bool floor_ok(const char *text, uint64_t start, uint64_t end, uint32_t floor) noexcept {
  const zrn_text_kernels *kernels = zrn_text_active();
  for (uint64_t i = next_break(kernels, text, start, end); i < end;
       i = next_break(kernels, text, i + 1, end)) {
    if (is_break(text[i + 1])) continue;
    uint64_t j = i + 1;
    while (j < end && text[j] == ' ') ++j;
    if (!is_break(text[j]) && j - (i + 1) <= floor) return false;
  }
  return true;
}

// Moves the engine past the collection closing at close, whose last line lw tells.
void step_past(zrn_engine *e, const line_walk &lw, uint64_t close) noexcept {
  e->line = lw.line;
  e->line_start_offset = lw.line_start;
  e->pos = close + 1;
  e_skip_blanks(e);
}

zrn_event token_event(uint32_t kind, const line_walk &lw, uint64_t start, uint64_t end) noexcept {
  zrn_event ev;
  ev.kind = kind;
  ev.value = ev.anchor = ev.tag = zrn_slice{nullptr, 0};
  ev.style = ev.implicit = ev.flow = ev.multiline = ev.tag_id = ev.in_source = 0;
  ev.anchor_id = 0;
  ev.start_line = ev.end_line = lw.line;
  ev.start_column = static_cast<uint32_t>(start - lw.line_start + 1);
  ev.end_column = static_cast<uint32_t>(end - lw.line_start + 1);
  return ev;
}

// Bytes between the tokens of a collection the walker accepted: spaces,
// line breaks, ',' and ':'.
struct gap_table {
  bool bits[256];
  constexpr gap_table() : bits{} {
    for (const char *c = " \n\r,:"; *c; ++c) bits[static_cast<unsigned char>(*c)] = true;
  }
};
constexpr gap_table k_json_gap{};

// The string token text[open, close], its quotes included.
int string_value(zrn_engine *e, uint64_t open, uint64_t close, uint32_t escaped, zrn_event *ev) noexcept {
  auto start = static_cast<uint32_t>(open + 1), end = static_cast<uint32_t>(close);
  ev->style = ZARNEL_STYLE_DOUBLE_QUOTED;
  if (!escaped) {
    ev->value = zrn_slice{e->text + start, end - start};
    ev->in_source = 1;
    return ZRN_OK;
  }
  zrn_textbuf out = zrn_textbuf_make(e->pool);
  uint64_t bad = 0;
  unsigned err = finish_double_body(e->text, start, end, 0, &out, &bad);
  if (err == ZRN_ERR_ESCAPE) return e_fail(e, ZRN_ERR_ESCAPE, bad);
  if (err) return e_fail(e, ZRN_ERR_NOMEM, open);
  ev->value = zrn_slice{out.data ? out.data : e->text + start, static_cast<uint32_t>(out.len)};
  ev->in_source = 0;
  return ZRN_OK;
}

// Delivers the events of the collection text[open, close], which the walker
// accepted whole. Being known good, it is cut into tokens without a second
// walk and without converting its numbers. last_line, the engine's line on
// entry, is moved on to the line of the closing bracket.
int deliver(zrn_engine *e, uint64_t open, uint64_t close, zrn_slice anchor, zrn_slice tag, uint32_t anchor_id,
            line_walk *last_line) noexcept {
  const auto *p = reinterpret_cast<const unsigned char *>(e->text);
  const zrn_text_kernels *kernels = zrn_text_active();
  line_walk &lw = *last_line;
  bool is_map = p[open] == '{';
  zrn_event ev =
      token_event(is_map ? ZARNEL_EVENT_MAPPING_START : ZARNEL_EVENT_SEQUENCE_START, lw, open, open + 1);
  ev.flow = 1;
  ev.anchor = anchor;
  ev.tag = tag;
  ev.anchor_id = anchor_id;
  if (emit_now(e, &ev) < 0) return ZRN_STOP;
  // The closing bracket at close is no gap byte and ends every scan below.
  uint64_t i = open + 1;
  while (i <= close) {
    for (; k_json_gap.bits[p[i]]; ++i) {
      if (!is_break(static_cast<char>(p[i]))) continue;
      if (p[i] == '\r' && p[i + 1] == '\n') ++i;
      ++lw.line;
      lw.line_start = i + 1;
    }
    uint64_t start = i;
    switch (p[i]) {
      case '[':
      case '{':
        ev =
            token_event(p[i] == '{' ? ZARNEL_EVENT_MAPPING_START : ZARNEL_EVENT_SEQUENCE_START, lw, i, i + 1);
        ev.flow = 1;
        ++i;
        break;
      case ']':
      case '}':
        ev = token_event(p[i] == '}' ? ZARNEL_EVENT_MAPPING_END : ZARNEL_EVENT_SEQUENCE_END, lw, i, i + 1);
        ++i;
        break;
      case '"': {
        size_t quote = 0;
        uint32_t escaped = 0;
        if (!js_string(kernels, p, e->size, start, &quote, &escaped)) return e_fail(e, ZRN_ERR_STATE, start);
        i = quote + 1;
        ev = token_event(ZARNEL_EVENT_SCALAR, lw, start, i);
        if (string_value(e, start, quote, escaped, &ev) < 0) return ZRN_FAIL;
        break;
      }
      default:
        // A number or a literal, ended by a blank, a break, ',', ':', ']' or '}'.
        while (!js_is(p[i], JS_TERM)) ++i;
        if (i == start) return e_fail(e, ZRN_ERR_STATE, start);
        ev = token_event(ZARNEL_EVENT_SCALAR, lw, start, i);
        ev.style = ZARNEL_STYLE_PLAIN;
        ev.implicit = 1;
        ev.in_source = 1;
        ev.value = zrn_slice{e->text + start, static_cast<uint32_t>(i - start)};
        break;
    }
    if (emit_now(e, &ev) < 0) return ZRN_STOP;
  }
  return ZRN_OK;
}

// The sink's build of the collection: 1 taken, 0 left to the engine, 2 walk it, -2 stop.
int offer(zrn_engine *e, zrn_slice anchor, zrn_slice tag, uint32_t anchor_id) noexcept {
  const zrn_sink *s = e->sink;
  uint64_t open = e->pos;
  uint64_t close = 0;
  int r = s->on_flow_build(s->user, e->text, open, e->size, e->line, e->line_start_offset, anchor, tag,
                           anchor_id, e->depth_limit, &close);
  if (r < 0) return ZRN_STOP;
  if (r == 0) return 0;
  if (r != 1) return 2;
  if (close <= open || close >= e->size || key_after(e->text, e->size, close) ||
      (e->floor_check && !floor_ok(e->text, open, close, e->floor_indent))) {
    s->on_flow_rollback(s->user);
    return 0;
  }
  if (s->on_flow_commit(s->user) != 1) return ZRN_STOP;
  line_walk lw{e->line, e->line_start_offset};
  lw.advance(e->text, open, close);
  step_past(e, lw, close);
  return 1;
}

}  // namespace

int e_flow_json(zrn_engine *e, zrn_slice anchor, zrn_slice tag, uint32_t anchor_id) noexcept {
  uint64_t open = e->pos;
  if (e->size - open < k_json_min_size) return 0;
  if (e->hold_depth == 0 && e->sink && e->sink->on_flow_build) {
    int r = offer(e, anchor, tag, anchor_id);
    if (r != 2) return r;
  }
  zrn_json_walker w;
  if (!zrn_json_walk_begin(&w, e->text, e->size, open, e->depth_limit, 0)) return 0;
  w.values = 0;  // events carry number texts, never their values
  zrn_json_token t;
  int step;
  while ((step = zrn_json_walk_next(&w, &t)) == 0) {
  }
  if (step != 1) return 0;
  uint64_t close = w.root_end;
  if (key_after(e->text, e->size, close)) return 0;
  if (e->floor_check && !floor_ok(e->text, open, close, e->floor_indent)) return 0;
  line_walk lw{e->line, e->line_start_offset};
  int r = deliver(e, open, close, anchor, tag, anchor_id, &lw);
  if (r < 0) return r;
  step_past(e, lw, close);
  return 1;
}
