// The structural walker.
#include "json/json_walk.h"

#include "json/json_scan.h"

namespace {

// States in which the open collection may close: just opened, or after a value.
constexpr bool k_jw_close_ok[] = {true, false, true, false, false, true};
constexpr uint8_t k_jw_state_count = sizeof k_jw_close_ok;

// Past spaces and line breaks from i, counting the breaks and measuring the
// indentation of the lines they begin. Most tokens follow the last one at once.
size_t jw_skip_space(zrn_json_walker *w, const unsigned char *p, size_t len, size_t i) noexcept {
  while (i < len) {
    unsigned char c = p[i];
    if (c > ' ') return i;
    if (c == ' ') {
      i = js_skip_spaces(p, len, i);
      continue;
    }
    if (c != '\n' && c != '\r') return i;
    if (c == '\r' && i + 1 < len && p[i + 1] == '\n') ++i;
    ++w->breaks;
    w->line_start = ++i;
    i = js_skip_spaces(p, len, i);
    bool holds = i < len && p[i] != '\n' && p[i] != '\r';
    if (holds && i - w->line_start < w->min_indent) w->min_indent = static_cast<uint32_t>(i - w->line_start);
  }
  return i;
}

int jw_stop(zrn_json_walker *w, size_t at) noexcept {
  w->pos = at;
  return 2;
}

// A number or literal read as a key must be followed, past spaces and line
// breaks, by a ':' and a blank, or in YAML the ':' would belong to the key's
// own text. Anything else than a ':' stops the next step anyway.
bool jw_plain_key_separated(const unsigned char *p, size_t len, size_t i) noexcept {
  i = js_skip_walk_space(p, len, i);
  if (i >= len || p[i] != ':') return true;
  ++i;
  return i == len || js_is(p[i], JS_WS);
}

// The scalar at p[i], a number or a literal, into the token; its end, or 0.
size_t jw_plain_scalar(const zrn_json_walker *w, size_t i, zrn_json_token *token) noexcept {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(w->data);
  unsigned char ch = p[i];
  if (ch == '-' || js_is(ch, JS_DIGIT)) {
    size_t end = i;
    if (!w->values) {
      // The grammar inline: the exported scanner's checks cost more than a short number.
      js_number_facts facts;
      if (!js_number<false>(p, w->len, i, &facts)) return 0;
      token->is_float = facts.is_float;
      token->type = '#';
      return facts.end;
    }
    if (!zrn_json_number_scan(w->data, w->len, &end, &token->num_kind, &token->ival, &token->dval)) return 0;
    token->type = '#';
    token->is_float = token->num_kind == ZRN_JSON_NUM_FLOAT;
    return end;
  }
  size_t n = js_literal_length(ch);
  if (n == 0 || js_literal(p, w->len, i, js_literal_word(ch), n) <= 0) return 0;
  token->type = 'a';
  return i + n;
}

}  // namespace

bool zrn_json_walk_begin(zrn_json_walker *w, const char *data, size_t len, size_t start, int32_t depth_limit,
                         int32_t strict_keys) noexcept {
  if (!w || !data || start >= len || (data[start] != '[' && data[start] != '{')) return false;
  bool object = data[start] == '{';
  w->data = data;
  w->len = len;
  w->depth_limit = depth_limit;
  w->pos = start + 1;
  w->root_end = 0;
  w->long_key = 0;
  w->saw_tab = 0;
  w->strict_keys = strict_keys;
  w->values = 1;
  w->breaks = 0;
  w->line_start = 0;
  w->min_indent = UINT32_MAX;
  w->kinds[0] = object ? ZRN_JW_OBJECT : ZRN_JW_ARRAY;
  w->states[0] = object ? ZRN_JW_OBJECT_FIRST : ZRN_JW_ARRAY_FIRST;
  w->depth = 1;
  return true;
}

int zrn_json_walk_next(zrn_json_walker *w, zrn_json_token *token) noexcept {
  if (!token) return 2;
  *token = zrn_json_token{};
  if (!w || !w->data || w->depth <= 0 || w->depth > ZRN_JSON_DEPTH_MAX + 1) return 2;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(w->data);
  const size_t len = w->len;
  size_t i = w->pos;
  for (;;) {
    i = jw_skip_space(w, p, len, i);
    if (i >= len) return jw_stop(w, len);
    const unsigned char ch = p[i];
    if (ch == '\t') {
      w->saw_tab = 1;
      return jw_stop(w, i);
    }
    const int top = w->depth - 1;
    const uint8_t state = w->states[top];
    const uint8_t kind = w->kinds[top];
    if (state >= k_jw_state_count) return jw_stop(w, i);

    if (ch == ']' || ch == '}') {
      if (kind != (ch == '}' ? ZRN_JW_OBJECT : ZRN_JW_ARRAY) || !k_jw_close_ok[state]) return jw_stop(w, i);
      token->start = i;
      token->end = i + 1;
      token->type = ch;
      w->depth = top;
      w->pos = i + 1;
      if (top == 0) {
        w->root_end = i;
        return 1;
      }
      // Collections never stand in key position, so the parent awaited a value.
      w->states[top - 1] = ZRN_JW_AFTER;
      return 0;
    }
    if (state == ZRN_JW_AFTER) {
      if (ch != ',') return jw_stop(w, i);
      w->states[top] = kind == ZRN_JW_OBJECT ? ZRN_JW_KEY : ZRN_JW_VALUE;
      ++i;
      continue;
    }
    if (state == ZRN_JW_COLON) {
      if (ch != ':') return jw_stop(w, i);
      w->states[top] = ZRN_JW_VALUE;
      ++i;
      continue;
    }

    const bool key = state == ZRN_JW_OBJECT_FIRST || state == ZRN_JW_KEY;
    if (ch == '[' || ch == '{') {
      // A collection key could only be delivered as a value: refuse it.
      if (key || w->depth > ZRN_JSON_DEPTH_MAX || w->depth >= w->depth_limit) return jw_stop(w, i);
      token->start = i;
      token->end = i + 1;
      token->type = ch;
      w->kinds[w->depth] = ch == '{' ? ZRN_JW_OBJECT : ZRN_JW_ARRAY;
      w->states[w->depth] = ch == '{' ? ZRN_JW_OBJECT_FIRST : ZRN_JW_ARRAY_FIRST;
      ++w->depth;
      w->pos = i + 1;
      return 0;
    }

    size_t end;
    if (ch == '"') {
      size_t close;
      if (!js_string(zrn_text_active(), p, len, i, &close, &token->escaped)) return jw_stop(w, i);
      end = close + 1;
      if (key && end - i > ZRN_KEY_LENGTH_MAX) w->long_key = 1;
      token->type = '"';
    } else {
      if (key && (w->strict_keys || state == ZRN_JW_KEY)) return jw_stop(w, i);
      end = jw_plain_scalar(w, i, token);
      if (end == 0 || (key && !jw_plain_key_separated(p, len, end))) {
        *token = zrn_json_token{};
        return jw_stop(w, i);
      }
    }
    token->start = i;
    token->end = end;
    w->states[top] = key ? ZRN_JW_COLON : ZRN_JW_AFTER;
    w->pos = end;
    return 0;
  }
}
