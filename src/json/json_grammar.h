// The strict JSON grammar over a whole text, written once for the validator
// and for the record walk of the tape: the walk hands every token it accepts
// to a recorder, and the validator's recorder does nothing, so that it
// compiles to the bare grammar.
#pragma once

#include "json/json_lex.h"

// What a recorder is told, in document order: open(type) and close() for
// brackets, scalar(type, start, length) for strings (their content), numbers
// and literals, with the tape's record types.

// States in which the open collection may close: just opened, or after a value.
inline constexpr bool k_jg_close_ok[] = {true, false, true, false, false, true};

inline bool jg_fail(size_t *fail, size_t at) noexcept {
  *fail = at;
  return false;
}

// After the outermost value only whitespace may follow.
inline bool jg_rest_is_ws(const unsigned char *p, size_t len, size_t i, size_t *fail) noexcept {
  i = js_skip_ws(p, len, i);
  return i == len || jg_fail(fail, i);
}

// True when p[0, len) is one JSON value with whitespace around it and at most
// depth_max collections open at once; else false with the offset where the
// text went wrong in *fail.
template <int depth_max, class Recorder>
bool jg_walk(const zrn_text_kernels *kernels, const unsigned char *p, size_t len, Recorder &rec,
             size_t *fail) noexcept {
  // Level 0 is a sentinel standing for the document itself, which takes one value.
  uint8_t kinds[depth_max + 1];
  uint8_t states[depth_max + 1];
  kinds[0] = ZRN_JW_ARRAY;
  states[0] = ZRN_JW_VALUE;
  int depth = 0;
  size_t i = 0;
  for (;;) {
    i = js_skip_ws(p, len, i);
    if (i == len) return jg_fail(fail, len);
    const size_t t = i;
    const unsigned char ch = p[i];
    const uint8_t state = states[depth];

    if (ch == ']' || ch == '}') {
      uint8_t kind = ch == '}' ? ZRN_JW_OBJECT : ZRN_JW_ARRAY;
      if (depth == 0 || kinds[depth] != kind || !k_jg_close_ok[state]) return jg_fail(fail, t);
      rec.close();
      --depth;
      ++i;
      if (depth == 0) return jg_rest_is_ws(p, len, i, fail);
      states[depth] = ZRN_JW_AFTER;
      continue;
    }
    if (state == ZRN_JW_AFTER) {
      if (ch != ',') return jg_fail(fail, t);
      states[depth] = kinds[depth] == ZRN_JW_OBJECT ? ZRN_JW_KEY : ZRN_JW_VALUE;
      ++i;
      continue;
    }
    if (state == ZRN_JW_COLON) {
      if (ch != ':') return jg_fail(fail, t);
      states[depth] = ZRN_JW_VALUE;
      ++i;
      continue;
    }

    // Only objects are ever in these two states.
    const bool key = state == ZRN_JW_OBJECT_FIRST || state == ZRN_JW_KEY;
    switch (ch) {
      case '[':
      case '{':
        if (depth == depth_max || key) return jg_fail(fail, t);
        rec.open(ch == '{' ? ZARNEL_TAPE_OBJECT : ZARNEL_TAPE_ARRAY);
        ++depth;
        kinds[depth] = ch == '{' ? ZRN_JW_OBJECT : ZRN_JW_ARRAY;
        states[depth] = ch == '{' ? ZRN_JW_OBJECT_FIRST : ZRN_JW_ARRAY_FIRST;
        ++i;
        continue;
      case '"': {
        size_t close;
        uint32_t escaped;
        if (!js_string(kernels, p, len, i, &close, &escaped)) return jg_fail(fail, t);
        rec.scalar(ZARNEL_TAPE_STRING, t + 1, close - t - 1);
        i = close + 1;
        break;
      }
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': {
        js_number_facts facts;
        if (!js_number<false>(p, len, i, &facts)) return jg_fail(fail, t);
        i = facts.end;
        if (key) return jg_fail(fail, i);
        rec.scalar(facts.is_float ? ZARNEL_TAPE_FLOAT : ZARNEL_TAPE_INT, t, i - t);
        break;
      }
      case 'f':
      case 'n':
      case 't': {
        size_t n = js_literal_length(ch);
        int matched = js_literal(p, len, i, js_literal_word(ch), n);
        if (matched == 0) return jg_fail(fail, t);
        i += n;
        if (matched < 0 || key) return jg_fail(fail, i);
        rec.scalar(js_literal_tape_type(ch), t, n);
        break;
      }
      default:
        return jg_fail(fail, t);
    }
    if (depth == 0) return jg_rest_is_ws(p, len, i, fail);
    states[depth] = key ? ZRN_JW_COLON : ZRN_JW_AFTER;
  }
}
