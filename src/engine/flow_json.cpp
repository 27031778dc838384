// The JSON-shaped path: a flow collection written as JSON is offered whole
// to the sink, or walked and delivered without the general parser's state.
// It takes a collection only where the general parser would deliver exactly
// the same events; everything else is left to that parser untouched.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "engine/chartype.h"
#include "engine/flow.h"
#include "json/json_lex.h"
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

// The line of a recorded token.
line_walk token_line(const zrn_flow_token &t) noexcept {
  return line_walk{t.line, uint64_t{t.start} + 1 - t.column};
}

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
  e->cur.line = lw.line;
  e->cur.line_start_offset = lw.line_start;
  e->cur.pos = close + 1;
  e_skip_blanks(e);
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

// The token type of what starts with each byte in a collection the walker
// accepted: a bracket, a string, else a number or a literal.
struct token_type_table {
  uint8_t types[256];
  constexpr token_type_table() : types{} {
    // The types of brackets and strings are the bytes that open them.
    for (unsigned c = 0; c < 256; ++c) types[c] = ZRN_FT_PLAIN;
    for (uint8_t type : {ZRN_FT_SEQ_START, ZRN_FT_MAP_START, ZRN_FT_SEQ_END, ZRN_FT_MAP_END, ZRN_FT_QUOTED})
      types[type] = type;
  }
};
constexpr token_type_table k_token_type{};

// Delivers the events of the collection text[open, close], which the walker
// accepted whole but whose tokens were not recorded. Being known good, it is
// cut into tokens without a second walk and without converting its numbers.
// last_line, the engine's line on entry, is moved on to the line of the
// closing bracket.
int deliver_rescan(zrn_engine *e, uint64_t open, uint64_t close, line_walk *last_line) noexcept {
  const auto *p = reinterpret_cast<const unsigned char *>(e->cur.text);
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
    const uint8_t type = k_token_type.types[p[i]];
    if (type == ZRN_FT_QUOTED) {
      size_t quote = 0;
      if (!js_string(kernels, p, e->cur.size, start, &quote, &escaped))
        return e_fail(e, ZRN_ERR_STATE, start);
      i = quote + 1;
    } else if (type != ZRN_FT_PLAIN) {
      ++i;
    } else {
      // A number or a literal, ended by a blank, a break, ',', ':', ']' or '}'.
      while (!js_is(p[i], JS_TERM)) ++i;
      if (i == start) return e_fail(e, ZRN_ERR_STATE, start);
    }
    const zrn_flow_token t{static_cast<uint32_t>(start), static_cast<uint32_t>(i), lw.line,
                           static_cast<uint32_t>(start - lw.line_start + 1), type, static_cast<uint8_t>(escaped)};
    if (int r = e_flow_tokens(e, &t, 1, escaped != 0)) return r;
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
  uint64_t guess = (e->cur.size - e->cur.pos) / 4;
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

// The events after the opening one, count recorded tokens or none (then
// cut again from the text); last_line is left on the closing bracket's line.
constexpr uint32_t k_not_recorded = UINT32_MAX;

int deliver_rest(zrn_engine *e, uint64_t open, uint64_t close, uint32_t count, bool escapes,
                 line_walk *lw) noexcept {
  if (count == k_not_recorded) return deliver_rescan(e, open, close, lw);
  // Most collections hold no escapes and come while nothing is held: the run's own delivery.
  const bool plain = !escapes && e->hold.depth == 0 && e->cfg.flow_plain;
  if (int r = plain ? e->cfg.flow_plain(e, e->tokens, count) : e_flow_tokens(e, e->tokens, count, escapes)) return r;
  if (count) *lw = token_line(e->tokens[count - 1]);
  return ZRN_OK;
}

// The engine's own walk of a JSON-shaped collection, in one pass with its
// state in locals: the grammar of the JSON walker without number values,
// keys checked as YAML reads them, every token recorded as it is accepted.
struct walk_outcome {
  uint64_t close;  // offset of the closing bracket
  uint32_t count;  // tokens recorded, or k_not_recorded
  bool escapes;    // a recorded string holds escapes
  // Fewest spaces before the first byte of a line after a break, lines of
  // spaces alone aside; UINT32_MAX while there is none.
  uint32_t min_indent;
};

// How the walk reads a byte where a token may start.
enum : uint8_t { W_OTHER, W_OPEN, W_CLOSE_SEQ, W_CLOSE_MAP, W_STRING, W_SCALAR, W_COMMA, W_COLON, W_CLASSES };
struct walk_class_table {
  uint8_t cls[256];
  constexpr void set(const char *bytes, uint8_t c) {
    for (; *bytes; ++bytes) cls[static_cast<unsigned char>(*bytes)] = c;
  }
  constexpr walk_class_table() : cls{} {
    set("[{", W_OPEN);
    set("]", W_CLOSE_SEQ);
    set("}", W_CLOSE_MAP);
    set("\"", W_STRING);
    set("-0123456789tfn", W_SCALAR);
    set(",", W_COMMA);
    set(":", W_COLON);
  }
};
constexpr walk_class_table k_walk_class{};

// Where the walk stands in the innermost collection, which the state tells
// apart: an array or an object.
enum : uint8_t {
  S_ARR_FIRST,  // after '['
  S_ARR_VALUE,  // after ','
  S_ARR_AFTER,  // after a value
  S_OBJ_FIRST,  // after '{'
  S_OBJ_KEY,    // after ','
  S_OBJ_COLON,  // after a key
  S_OBJ_VALUE,  // after ':'
  S_OBJ_AFTER,  // after a value
  S_STATES
};

// What a token of each class does in each state.
enum : uint8_t { A_FAIL, A_CLOSE, A_COMMA, A_COLON, A_OPEN, A_STRING, A_SCALAR };
struct walk_action_table {
  uint8_t action[S_STATES][W_CLASSES];
  // The state after a value, and after the ',' that may follow it at once.
  uint8_t after_value[S_STATES];
  uint8_t after_comma[S_STATES];
  constexpr void values(uint8_t state, uint8_t after, uint8_t comma) {
    action[state][W_OPEN] = A_OPEN;
    action[state][W_STRING] = A_STRING;
    action[state][W_SCALAR] = A_SCALAR;
    after_value[state] = after;
    after_comma[state] = comma;
  }
  constexpr walk_action_table() : action{}, after_value{}, after_comma{} {
    values(S_ARR_FIRST, S_ARR_AFTER, S_ARR_VALUE);
    values(S_ARR_VALUE, S_ARR_AFTER, S_ARR_VALUE);
    values(S_OBJ_VALUE, S_OBJ_AFTER, S_OBJ_KEY);
    action[S_ARR_FIRST][W_CLOSE_SEQ] = action[S_ARR_AFTER][W_CLOSE_SEQ] = A_CLOSE;
    action[S_OBJ_FIRST][W_CLOSE_MAP] = action[S_OBJ_AFTER][W_CLOSE_MAP] = A_CLOSE;
    action[S_ARR_AFTER][W_COMMA] = action[S_OBJ_AFTER][W_COMMA] = A_COMMA;
    after_comma[S_ARR_AFTER] = S_ARR_VALUE;
    after_comma[S_OBJ_AFTER] = S_OBJ_KEY;
    action[S_OBJ_COLON][W_COLON] = A_COLON;
    // Keys are strings; a number or literal may stand only as the first,
    // and a collection never.
    action[S_OBJ_FIRST][W_STRING] = action[S_OBJ_KEY][W_STRING] = A_STRING;
    action[S_OBJ_FIRST][W_SCALAR] = A_SCALAR;
  }
};
constexpr walk_action_table k_walk{};

struct json_walk {
  const unsigned char *p;
  size_t len;
  uint32_t line;
  uint64_t line_start;
  uint32_t min_indent;

  // Past spaces and line breaks from i, following the lines.
  size_t skip_gap(size_t i) noexcept {
    // Most tokens follow the last at once or after one space.
    i += i + 1 < len && p[i] == ' ';
    if (i < len && p[i] > ' ') return i;
    while (i < len) {
      unsigned char c = p[i];
      if (c == ' ') {
        ++i;
        continue;
      }
      if (c != '\n' && c != '\r') return i;
      if (c == '\r' && i + 1 < len && p[i + 1] == '\n') ++i;
      ++line;
      line_start = ++i;
      i = js_skip_spaces(p, len, i);
      bool holds = i < len && p[i] != '\n' && p[i] != '\r';
      if (holds && i - line_start < min_indent) min_indent = static_cast<uint32_t>(i - line_start);
    }
    return i;
  }

  // The end of the number or literal at i, or 0.
  size_t scalar_end(size_t i) const noexcept {
    unsigned char ch = p[i];
    if (ch == '-' || js_is(ch, JS_DIGIT)) {
      // A short integer, the common case, is taken here; anything else
      // goes through the whole grammar.
      size_t digits = i + (ch == '-'), j = digits;
      while (j < len && js_is(p[j], JS_DIGIT)) ++j;
      if (j > digits && (p[digits] != '0' || j == digits + 1) && (j >= len || js_is(p[j], JS_TERM))) return j;
      js_number_facts facts;
      return js_number<false>(p, len, i, &facts) ? facts.end : 0;
    }
    size_t n = js_literal_length(ch);
    return n && js_literal(p, len, i, js_literal_word(ch), n) > 0 ? i + n : 0;
  }

  // A number or literal read as a key must be followed, past spaces and
  // line breaks, by a ':' and a blank, or in YAML the ':' would belong to the
  // key's own text. Anything else than a ':' stops the walk anyway.
  bool plain_key_separated(size_t i) const noexcept {
    i = js_skip_walk_space(p, len, i);
    if (i >= len || p[i] != ':') return true;
    ++i;
    return i == len || js_is(p[i], JS_WS);
  }
};

// Walks the collection whose bracket is at open: true when it is
// JSON-shaped to its closing bracket, with its tokens recorded after the
// opening one.
bool walk(zrn_engine *e, uint64_t open, walk_outcome *out) noexcept {
  json_walk w{reinterpret_cast<const unsigned char *>(e->cur.text), e->cur.size, e->cur.line,
              e->cur.line_start_offset, UINT32_MAX};
  const zrn_text_kernels *kernels = zrn_text_active();
  // Per open level, the state its parent goes on in once it closes.
  uint8_t resume[ZRN_JSON_DEPTH_MAX + 1];
  int32_t depth = 1;
  uint8_t state = e->cur.text[open] == '{' ? S_OBJ_FIRST : S_ARR_FIRST;
  const int32_t flow_limit = e_flow_depth_limit(e);
  const int32_t depth_max = flow_limit <= ZRN_JSON_DEPTH_MAX ? flow_limit : ZRN_JSON_DEPTH_MAX + 1;
  if (flow_limit < 1) return false;
  // The next record and the end of the room; once recording stopped, next
  // stays at the end and every later token stops at the check.
  zrn_flow_token *next = e->tokens, *room_end = e->tokens + e->token_cap;
  bool recording = true;
  uint32_t escapes = 0;
  auto record = [&](unsigned char type, size_t start, size_t end, uint32_t escaped) noexcept {
    if (next == room_end) {
      auto count = static_cast<uint32_t>(next - e->tokens);
      if (!recording || !(recording = token_room(e, count))) return;
      next = e->tokens + count;
      room_end = e->tokens + e->token_cap;
    }
    // Field by field: an aggregate is built aside and copied.
    zrn_flow_token &t = *next++;
    t.start = static_cast<uint32_t>(start);
    t.end = static_cast<uint32_t>(end);
    t.line = w.line;
    t.column = static_cast<uint32_t>(start - w.line_start + 1);
    t.type = type;
    t.escaped = static_cast<uint8_t>(escaped);
    escapes |= escaped;
  };
  size_t i = open + 1;
  for (;;) {
    i = w.skip_gap(i);
    if (i >= w.len) return false;
    const unsigned char c = w.p[i];
    size_t end;
    switch (k_walk.action[state][k_walk_class.cls[c]]) {
      case A_CLOSE:
        record(c, i, i + 1, 0);
        if (--depth == 0) {
          out->close = i;
          out->count = recording ? static_cast<uint32_t>(next - e->tokens) : k_not_recorded;
          out->escapes = escapes != 0;
          out->min_indent = w.min_indent;
          return true;
        }
        state = resume[depth];
        ++i;
        continue;
      case A_COMMA:
        state = k_walk.after_comma[state];
        ++i;
        continue;
      case A_COLON:
        state = S_OBJ_VALUE;
        ++i;
        continue;
      case A_OPEN:
        if (depth >= depth_max) return false;
        record(c, i, i + 1, 0);
        resume[depth++] = k_walk.after_value[state];
        state = c == '{' ? S_OBJ_FIRST : S_ARR_FIRST;
        ++i;
        continue;
      case A_STRING: {
        size_t quote;
        uint32_t escaped;
        if (!js_string(kernels, w.p, w.len, i, &quote, &escaped)) return false;
        end = quote + 1;
        record(ZRN_FT_QUOTED, i, end, escaped);
        break;
      }
      case A_SCALAR:
        end = w.scalar_end(i);
        if (end == 0 || (state == S_OBJ_FIRST && !w.plain_key_separated(end))) return false;
        record(ZRN_FT_PLAIN, i, end, 0);
        break;
      default:
        return false;
    }
    i = end;
    // The separator right after a key or value, taken without a turn of the loop.
    if (state == S_OBJ_FIRST || state == S_OBJ_KEY) {
      state = S_OBJ_COLON;
      if (i < w.len && w.p[i] == ':') state = S_OBJ_VALUE, ++i;
    } else if (i < w.len && w.p[i] == ',') {
      state = k_walk.after_comma[state];
      ++i;
    } else {
      state = k_walk.after_value[state];
    }
  }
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
  if (i >= size || !k_json_opening.bits[static_cast<unsigned char>(text[i])]) return false;
  // A word such as "total" starts as a literal would: only a whole literal goes on.
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  size_t n = js_literal_length(p[i]);
  return n == 0 || js_literal(p, size, i, js_literal_word(p[i]), n) > 0;
}

// The sink's build of the collection: 1 taken, 0 left to the engine, 2 walk it, -2 stop.
int offer(zrn_engine *e, zrn_slice anchor, zrn_slice tag, uint32_t anchor_id) noexcept {
  const zrn_sink *s = e->sink;
  uint64_t open = e->cur.pos;
  uint64_t close = 0;
  int r = s->on_flow_build(s->user, e->cur.text, open, e->cur.size, e->cur.line, e->cur.line_start_offset,
                           anchor, tag, anchor_id, e->cfg.depth_limit, &close);
  if (r < 0) return ZRN_STOP;
  if (r == 0) return 0;
  if (r != 1) return 2;
  if (close <= open || close >= e->cur.size || key_after(e->cur.text, e->cur.size, close) ||
      (e->floor_check && !floor_ok(e->cur.text, open, close, e->floor_indent))) {
    s->on_flow_rollback(s->user);
    return 0;
  }
  if (s->on_flow_commit(s->user) != 1) return ZRN_STOP;
  line_walk lw{e->cur.line, e->cur.line_start_offset};
  lw.advance(e->cur.text, open, close);
  step_past(e, lw, close);
  return 1;
}

}  // namespace

int e_flow_json(zrn_engine *e, zrn_slice anchor, zrn_slice tag, uint32_t anchor_id) noexcept {
  uint64_t open = e->cur.pos;
  if (e->cfg.general_only || e->cur.size - open < k_json_min_size || !json_opening(e->cur.text, e->cur.size, open)) return 0;
  if (e->hold.depth == 0 && e->sink && e->sink->on_flow_build) {
    int r = offer(e, anchor, tag, anchor_id);
    if (r != 2) return r;
  }
  walk_outcome walked;
  if (!walk(e, open, &walked)) return 0;
  uint64_t close = walked.close;
  if (key_after(e->cur.text, e->cur.size, close)) return 0;
  if (e->floor_check && walked.min_indent <= e->floor_indent) return 0;
  line_walk lw{e->cur.line, e->cur.line_start_offset};
  bool is_map = e->cur.text[open] == '{';
  int r = e_flow_mark(e, is_map ? ZARNEL_EVENT_MAPPING_START : ZARNEL_EVENT_SEQUENCE_START, open, open + 1, 1,
                      anchor, tag, anchor_id);
  if (r == 0) r = deliver_rest(e, open, close, walked.count, walked.escapes, &lw);
  if (r < 0) return r;
  step_past(e, lw, close);
  return 1;
}
