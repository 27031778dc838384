// The JSON-shaped path: a flow collection written as JSON is offered whole
// to the sink, or walked and delivered without the general parser's state.
// It takes a collection only where the general parser would deliver exactly
// the same events; everything else is left to that parser untouched.
#include <cstring>

#include "engine/chartype.h"
#include "engine/flow.h"
#include "json/json_walk.h"
#include "text/kernels.h"
#include "text/stopsets.h"

namespace {

// Shorter collections are cheaper through the general parser.
constexpr uint64_t k_json_min_size = 24;
// Most tokens of one collection recorded for delivery (20 bytes each).
constexpr uint32_t k_json_tokens_max = 1u << 18;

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
int string_value(zrn_engine *e, uint64_t open, uint64_t close, zrn_slice *value,
                 uint8_t *in_source) noexcept {
  auto start = static_cast<uint32_t>(open + 1), end = static_cast<uint32_t>(close);
  zrn_textbuf out = zrn_textbuf_make(e->pool);
  uint64_t bad = 0;
  unsigned err = finish_double_body(e->text, start, end, 0, &out, &bad);
  if (err == ZRN_ERR_ESCAPE) return e_fail(e, ZRN_ERR_ESCAPE, bad);
  if (err) return e_fail(e, ZRN_ERR_NOMEM, open);
  *value = zrn_slice{out.data ? out.data : e->text + start, static_cast<uint32_t>(out.len)};
  *in_source = 0;
  return ZRN_OK;
}

// What each token type the walker names becomes.
struct token_form {
  uint8_t kind;
  uint8_t style;
  uint8_t flow;
  uint8_t implicit;
  uint8_t quoted;  // the token's text holds its quotes
};
struct token_form_table {
  token_form forms[256];
  constexpr void set(char type, token_form form) { forms[static_cast<unsigned char>(type)] = form; }
  constexpr token_form_table() : forms{} {
    set('[', {ZARNEL_EVENT_SEQUENCE_START, 0, 1, 0, 0});
    set('{', {ZARNEL_EVENT_MAPPING_START, 0, 1, 0, 0});
    set(']', {ZARNEL_EVENT_SEQUENCE_END, 0, 0, 0, 0});
    set('}', {ZARNEL_EVENT_MAPPING_END, 0, 0, 0, 0});
    set('"', {ZARNEL_EVENT_SCALAR, ZARNEL_STYLE_DOUBLE_QUOTED, 0, 0, 1});
    set('#', {ZARNEL_EVENT_SCALAR, ZARNEL_STYLE_PLAIN, 0, 1, 0});
    set('a', {ZARNEL_EVENT_SCALAR, ZARNEL_STYLE_PLAIN, 0, 1, 0});
  }
};
constexpr token_form_table k_token_forms{};

// The value of a scalar token text[start, end), a string's escapes undone.
int token_value(zrn_engine *e, const token_form &f, uint32_t escaped, uint64_t start, uint64_t end,
                zrn_slice *value, uint8_t *in_source) noexcept {
  if (f.quoted && escaped) return string_value(e, start, end - 1, value, in_source);
  value->ptr = e->text + start + f.quoted;
  value->len = static_cast<uint32_t>(end - start - 2u * f.quoted);
  *in_source = 1;
  return ZRN_OK;
}

// Delivers one token of an accepted collection: type as the walker names
// it, text[start, end) with a string's quotes, on the line lw tells.
int emit_token(zrn_engine *e, unsigned char type, uint32_t escaped, uint64_t start, uint64_t end,
               const line_walk &lw) noexcept {
  const token_form &f = k_token_forms.forms[type];
  zrn_event ev = token_event(f.kind, lw, start, end);
  ev.style = f.style;
  ev.flow = f.flow;
  ev.implicit = f.implicit;
  if (f.kind == ZARNEL_EVENT_SCALAR && token_value(e, f, escaped, start, end, &ev.value, &ev.in_source) < 0)
    return ZRN_FAIL;
  return emit_now(e, &ev) < 0 ? ZRN_STOP : ZRN_OK;
}

// The recorded tokens as public events, straight to a sink that takes them.
int deliver_public(zrn_engine *e, const zrn_flow_token *tokens, uint32_t count,
                   line_walk *last_line) noexcept {
  zarnel_push_callback callback = e->sink->on_public;
  void *user = e->sink->public_user;
  zarnel_event out;
  out.explicit_ = 0;
  out.anchor = out.tag = nullptr;
  out.anchor_len = out.tag_len = 0;
  out.end_line = out.end_column = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const zrn_flow_token &t = tokens[i];
    const token_form &f = k_token_forms.forms[t.type];
    zrn_slice value{};
    uint8_t in_source = 0;
    if (f.kind == ZARNEL_EVENT_SCALAR && token_value(e, f, t.escaped, t.start, t.end, &value, &in_source) < 0)
      return ZRN_FAIL;
    out.kind = f.kind;
    out.style = f.style;
    out.flow = f.flow;
    out.implicit = f.implicit;
    out.value = value.len ? value.ptr : nullptr;
    out.value_len = value.len;
    out.start_line = t.line;
    out.start_column = t.start - t.line_start + 1;
    if (callback(user, &out)) return ZRN_STOP;
  }
  if (count) *last_line = line_walk{tokens[count - 1].line, tokens[count - 1].line_start};
  return ZRN_OK;
}

int emit_root(zrn_engine *e, uint64_t open, zrn_slice anchor, zrn_slice tag, uint32_t anchor_id,
              const line_walk &lw) noexcept {
  bool is_map = e->text[open] == '{';
  zrn_event ev =
      token_event(is_map ? ZARNEL_EVENT_MAPPING_START : ZARNEL_EVENT_SEQUENCE_START, lw, open, open + 1);
  ev.flow = 1;
  ev.anchor = anchor;
  ev.tag = tag;
  ev.anchor_id = anchor_id;
  return emit_now(e, &ev) < 0 ? ZRN_STOP : ZRN_OK;
}

// Delivers the events of the collection text[open, close], which the walker
// accepted whole but whose tokens were not recorded. Being known good, it is
// cut into tokens without a second walk and without converting its numbers.
// last_line, the engine's line on entry, is moved on to the line of the
// closing bracket.
int deliver_rescan(zrn_engine *e, uint64_t open, uint64_t close, line_walk *last_line) noexcept {
  const auto *p = reinterpret_cast<const unsigned char *>(e->text);
  const zrn_text_kernels *kernels = zrn_text_active();
  line_walk &lw = *last_line;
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
    uint32_t escaped = 0;
    unsigned char type = p[i];
    if (type == '"') {
      size_t quote = 0;
      if (!js_string(kernels, p, e->size, start, &quote, &escaped)) return e_fail(e, ZRN_ERR_STATE, start);
      i = quote + 1;
    } else if (type == '[' || type == '{' || type == ']' || type == '}') {
      ++i;
    } else {
      // A number or a literal, ended by a blank, a break, ',', ':', ']' or '}'.
      while (!js_is(p[i], JS_TERM)) ++i;
      if (i == start) return e_fail(e, ZRN_ERR_STATE, start);
      type = '#';
    }
    if (int r = emit_token(e, type, escaped, start, i, lw)) return r;
  }
  return ZRN_OK;
}

// Delivers the recorded tokens of an accepted collection and leaves last_line
// on the line of its closing bracket, the last of them.
int deliver_recorded(zrn_engine *e, const zrn_flow_token *tokens, uint32_t count,
                     line_walk *last_line) noexcept {
  for (uint32_t i = 0; i < count; ++i) {
    const zrn_flow_token &t = tokens[i];
    *last_line = line_walk{t.line, t.line_start};
    if (int r = emit_token(e, t.type, t.escaped, t.start, t.end, *last_line)) return r;
  }
  return ZRN_OK;
}

// Room for one more recorded token; false when the buffer is at its limit
// or cannot grow, and the collection is then delivered by a rescan.
bool token_room(zrn_engine *e, uint32_t count) noexcept {
  if (count < e->token_cap) return true;
  if (e->token_cap >= k_json_tokens_max) return false;
  // Sized at first for a collection running to the end of the text, at four
  // bytes a token: pages never touched cost nothing.
  uint64_t guess = (e->size - e->pos) / 4;
  uint64_t cap = e->token_cap ? uint64_t{e->token_cap} * 2 : guess < 1024 ? 1024 : guess;
  if (cap > k_json_tokens_max) cap = k_json_tokens_max;
  auto *grown = static_cast<zrn_flow_token *>(zrn_alloc(e->alloc, sizeof(zrn_flow_token) * cap));
  if (!grown) return false;
  if (count) std::memcpy(grown, e->tokens, sizeof(zrn_flow_token) * count);
  zrn_release(e->alloc, e->tokens);
  e->tokens = grown;
  e->token_cap = static_cast<uint32_t>(cap);
  return true;
}

// The events after the opening one, count recorded tokens or none: straight
// to a sink of public events, through the engine's records, or by a rescan.
constexpr uint32_t k_not_recorded = UINT32_MAX;

int deliver_rest(zrn_engine *e, uint64_t open, uint64_t close, uint32_t count, line_walk *lw) noexcept {
  if (count == k_not_recorded) return deliver_rescan(e, open, close, lw);
  if (e->sink && e->sink->on_public && e->hold_depth == 0) return deliver_public(e, e->tokens, count, lw);
  return deliver_recorded(e, e->tokens, count, lw);
}

// Bytes that can follow an opening bracket, past spaces, in a collection
// the walker accepts: a value, a key or a closing bracket.
struct opening_table {
  bool bits[256];
  constexpr opening_table() : bits{} {
    for (const char *c = "\"-0123456789tfn[]{}\n\r"; *c; ++c) bits[static_cast<unsigned char>(*c)] = true;
  }
};
constexpr opening_table k_json_opening{};

// Whether the collection at open can be JSON-shaped at all, told from its
// first token: most YAML flow collections are refused here, before a walk.
bool json_opening(const char *text, uint64_t size, uint64_t open) noexcept {
  uint64_t i = open + 1;
  while (i < size && text[i] == ' ') ++i;
  return i < size && k_json_opening.bits[static_cast<unsigned char>(text[i])];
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
  if (e->size - open < k_json_min_size || !json_opening(e->text, e->size, open)) return 0;
  if (e->hold_depth == 0 && e->sink && e->sink->on_flow_build) {
    int r = offer(e, anchor, tag, anchor_id);
    if (r != 2) return r;
  }
  zrn_json_walker w;
  if (!zrn_json_walk_begin(&w, e->text, e->size, open, e->depth_limit, 0)) return 0;
  w.values = 0;  // events carry number texts, never their values
  // The tokens are recorded as the walk accepts them, so that delivering
  // needs no second pass; a collection too large to record is rescanned.
  zrn_json_token t;
  int step;
  uint32_t count = 0;
  bool recorded = true;
  while ((step = zrn_json_walk_next(&w, &t)) != 2) {
    if (recorded && (recorded = token_room(e, count))) {
      uint64_t line_start = w.breaks ? w.line_start : e->line_start_offset;
      e->tokens[count++] = zrn_flow_token{static_cast<uint32_t>(t.start),
                                          static_cast<uint32_t>(t.end),
                                          e->line + w.breaks,
                                          static_cast<uint32_t>(line_start),
                                          t.type,
                                          static_cast<uint8_t>(t.escaped)};
    }
    if (step == 1) break;
  }
  if (step != 1) return 0;
  uint64_t close = w.root_end;
  if (key_after(e->text, e->size, close)) return 0;
  // The walk measured the indentation of every line after a break.
  if (e->floor_check && w.min_indent <= e->floor_indent) return 0;
  line_walk lw{e->line, e->line_start_offset};
  int r = emit_root(e, open, anchor, tag, anchor_id, lw);
  if (r == 0) r = deliver_rest(e, open, close, recorded ? count : k_not_recorded, &lw);
  if (r < 0) return r;
  step_past(e, lw, close);
  return 1;
}
