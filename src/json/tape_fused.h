// The one-pass tape builder behind the fast strict tape and the word-form
// tape, written once: Out says how a record is stored (three columns or one
// word), and the two switches how much is checked. It declines whatever it
// does not handle; the record walk takes such text.
#pragma once

#include "core/limits.h"
#include "json/json_lex.h"
#include "json/json_tape.h"

// Whitespace between tokens: space, LF, CR, and tab unless tabs decline.
template <bool tab>
inline size_t tf_skip_ws(const unsigned char *p, size_t len, size_t i) noexcept {
  constexpr uint8_t blank = tab ? JS_WS : JS_WALK_SPACE;
  while (i < len && js_is(p[i], blank)) {
    // Pretty-printed text indents each line with a run of spaces.
    if (p[i++] == '\n') i = js_skip_spaces(p, len, i);
  }
  return i;
}

// Whether n bytes of string content at p hold one of 0x80 and above.
inline bool tf_high_content(const unsigned char *p, size_t n) noexcept {
  size_t i = 0;
  for (; n - i >= 8; i += 8)
    if (swar_load(p + i) & k_swar_high) return true;
  for (; i < n; ++i)
    if (p[i] >= 0x80) return true;
  return false;
}

// Bytes that may continue a number run recorded unchecked.
inline bool tf_number_byte(unsigned char c) noexcept {
  return js_is(c, JS_DIGIT) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Records the container whose opening bracket is p[start] through out;
// ZRN_TAPE_BUILT with the record count in *count, or ZRN_TAPE_DECLINED.
template <class Out, bool check_numbers, bool check_strings>
int tf_build(const zrn_text_kernels *k, const unsigned char *p, size_t len, size_t start, Out &out,
             uint64_t *count) noexcept {
  uint8_t kinds[ZRN_JSON_TAPE_DEPTH_MAX + 1];
  uint32_t opens[ZRN_JSON_TAPE_DEPTH_MAX + 1];
  const bool root_object = p[start] == '{';
  int depth = 1;
  kinds[1] = root_object ? ZRN_JW_OBJECT : ZRN_JW_ARRAY;
  opens[1] = 1;
  out.put(0, ZARNEL_TAPE_HEAD, 0, 0);
  out.put(1, root_object ? ZARNEL_TAPE_OBJECT : ZARNEL_TAPE_ARRAY, 0, 0);
  uint32_t n = 2;
  // Where the loop stands: before a key, before a value, or just after an
  // opening bracket, where the closing one may come too.
  bool key = root_object;
  bool first = true;
  size_t i = start + 1;
  for (;;) {
    i = tf_skip_ws<!check_strings>(p, len, i);
    if (i >= len) return ZRN_TAPE_DECLINED;
    const unsigned char c = p[i];
    if (key && c != '"') {
      if (!(first && c == '}')) return ZRN_TAPE_DECLINED;
    } else if (first && c == ']' && kinds[depth] == ZRN_JW_ARRAY) {
    } else {
      switch (c) {
        case '"': {
          // The strict scanner decides short strings by one word, and jumps
          // through long ones to each quote, backslash or control byte.
          size_t close;
          uint32_t escaped;
          if (!js_string(k, p, len, i, &close, &escaped)) return ZRN_TAPE_DECLINED;
          if (check_strings && tf_high_content(p + i + 1, close - i - 1)) return ZRN_TAPE_DECLINED;
          if (!out.put(n++, ZARNEL_TAPE_STRING, i + 1, close - i - 1)) return ZRN_TAPE_DECLINED;
          i = close + 1;
          if (key) {
            // A key's colon follows at once, or after blanks.
            if (i < len && p[i] == ':') {
              ++i;
            } else {
              i = tf_skip_ws<!check_strings>(p, len, i);
              if (i >= len || p[i] != ':') return ZRN_TAPE_DECLINED;
              ++i;
            }
            key = first = false;
            continue;
          }
          break;
        }
        case '[':
        case '{':
          if (depth == ZRN_JSON_TAPE_DEPTH_MAX) return ZRN_TAPE_DECLINED;
          ++depth;
          kinds[depth] = c == '{' ? ZRN_JW_OBJECT : ZRN_JW_ARRAY;
          opens[depth] = n;
          out.put(n++, c == '{' ? ZARNEL_TAPE_OBJECT : ZARNEL_TAPE_ARRAY, 0, 0);
          key = c == '{';
          first = true;
          ++i;
          continue;
        case 't':
        case 'f':
        case 'n': {
          const size_t word = js_literal_length(c);
          if (js_literal(p, len, i, js_literal_word(c), word) != 1) return ZRN_TAPE_DECLINED;
          out.put(n++, js_literal_tape_type(c), i, word);
          i += word;
          break;
        }
        default: {
          size_t end;
          uint8_t type;
          if constexpr (check_numbers) {
            js_number_facts facts;
            if (!js_number<false>(p, len, i, &facts)) return ZRN_TAPE_DECLINED;
            end = facts.end;
            type = facts.is_float ? ZARNEL_TAPE_FLOAT : ZARNEL_TAPE_INT;
          } else {
            // A run of number bytes, which must at least begin as a number does.
            end = i + (c == '-');
            if (end >= len || !js_is(p[end], JS_DIGIT)) return ZRN_TAPE_DECLINED;
            for (;;) {
              end = js_skip_digits(p, len, end);
              if (end == len || !tf_number_byte(p[end])) break;
              ++end;
            }
            type = ZARNEL_TAPE_NUMBER;
          }
          if (!out.put(n++, type, i, end - i)) return ZRN_TAPE_DECLINED;
          i = end;
          break;
        }
      }
      // A value ended: a comma or closing brackets follow.
      i = tf_skip_ws<!check_strings>(p, len, i);
      if (i >= len) return ZRN_TAPE_DECLINED;
      if (p[i] == ',') {
        ++i;
        key = kinds[depth] == ZRN_JW_OBJECT;
        first = false;
        continue;
      }
    }
    // Closing brackets, one after another while they come.
    for (;;) {
      const unsigned char close = p[i];
      if (close != (kinds[depth] == ZRN_JW_OBJECT ? '}' : ']')) return ZRN_TAPE_DECLINED;
      const uint32_t partner = opens[depth--];
      out.link(partner, n);
      out.put(n++, ZARNEL_TAPE_END, partner, 0);
      ++i;
      if (depth == 0) {
        if (tf_skip_ws<!check_strings>(p, len, i) != len) return ZRN_TAPE_DECLINED;
        *count = n;
        return ZRN_TAPE_BUILT;
      }
      i = tf_skip_ws<!check_strings>(p, len, i);
      if (i >= len) return ZRN_TAPE_DECLINED;
      if (p[i] == ',') break;
    }
    ++i;
    key = kinds[depth] == ZRN_JW_OBJECT;
    first = false;
  }
}
