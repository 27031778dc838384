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
  while (i < len) {
    const unsigned char c = p[i];
    if (c == ' ' || c == '\n' || c == '\r' || (tab && c == '\t')) {
      ++i;
      // Pretty-printed text indents each line with a run of spaces.
      if (c == '\n') i = js_skip_spaces(p, len, i);
      continue;
    }
    break;
  }
  return i;
}

// Lanes of w that string content may not hold: bytes below 0x20, and with
// high those of 0x80 and above.
template <bool high>
inline uint64_t tf_bad_lanes(uint64_t w) noexcept {
  return swar_below_space(w) | (high ? w & k_swar_high : 0);
}

// Whether n bytes of string content at p hold a byte they may not.
template <bool controls, bool high>
inline bool tf_bad_content(const unsigned char *p, size_t n) noexcept {
  size_t i = 0;
  for (; n - i >= 8; i += 8) {
    const uint64_t w = swar_load(p + i);
    if ((controls ? swar_below_space(w) : 0) | (high ? w & k_swar_high : 0)) return true;
  }
  for (; i < n; ++i)
    if ((controls && p[i] < 0x20) || (high && p[i] >= 0x80)) return true;
  return false;
}

// The closing quote of a string that the eight-byte test did not settle.
template <bool check_strings>
inline bool tf_long_string(const zrn_text_kernels *k, const unsigned char *p, size_t len, size_t quote,
                           size_t *close) noexcept {
  const size_t content = quote + 1;
  int escaped = 0;
  const ptrdiff_t hit = k->quote_scan(reinterpret_cast<const char *>(p) + content, len - content, '"', &escaped);
  if (hit < 0 || escaped) {
    uint32_t any_escape;
    if (!js_string(k, p, len, quote, close, &any_escape)) return false;
    return !check_strings || !tf_bad_content<false, true>(p + content, *close - content);
  }
  *close = content + static_cast<size_t>(hit);
  return !tf_bad_content<true, check_strings>(p + content, static_cast<size_t>(hit));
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
  uint8_t state = root_object ? ZRN_JW_OBJECT_FIRST : ZRN_JW_ARRAY_FIRST;
  size_t i = start + 1;
  for (;;) {
    i = tf_skip_ws<!check_strings>(p, len, i);
    if (i >= len) return ZRN_TAPE_DECLINED;
    const unsigned char c = p[i];
    if (c == ']' || c == '}') {
      if (state != ZRN_JW_AFTER && state != ZRN_JW_ARRAY_FIRST && state != ZRN_JW_OBJECT_FIRST)
        return ZRN_TAPE_DECLINED;
      if ((c == '}') != (kinds[depth] == ZRN_JW_OBJECT)) return ZRN_TAPE_DECLINED;
      const uint32_t partner = opens[depth--];
      out.link(partner, n);
      out.put(n++, ZARNEL_TAPE_END, partner, 0);
      ++i;
      if (depth == 0) break;
      state = ZRN_JW_AFTER;
      continue;
    }
    if (state == ZRN_JW_AFTER) {
      if (c != ',') return ZRN_TAPE_DECLINED;
      state = kinds[depth] == ZRN_JW_OBJECT ? ZRN_JW_KEY : ZRN_JW_VALUE;
      ++i;
      continue;
    }
    if (state == ZRN_JW_COLON) {
      if (c != ':') return ZRN_TAPE_DECLINED;
      state = ZRN_JW_VALUE;
      ++i;
      continue;
    }
    const bool key = state == ZRN_JW_OBJECT_FIRST || state == ZRN_JW_KEY;
    if (key && c != '"') return ZRN_TAPE_DECLINED;
    switch (c) {
      case '"': {
        const size_t content = i + 1;
        size_t close = 0;
        bool settled = false;
        // Most strings are short: one word decides them.
        if (len - content >= 8) {
          const uint64_t w = swar_load(p + content);
          const uint64_t stops = swar_eq(w, '"') | swar_eq(w, '\\') | tf_bad_lanes<check_strings>(w);
          if (stops) {
            const size_t lane = swar_first_lane(stops);
            settled = p[content + lane] == '"';
            close = content + lane;
          }
        }
        if (!settled && !tf_long_string<check_strings>(k, p, len, i, &close)) return ZRN_TAPE_DECLINED;
        if (!out.put(n, ZARNEL_TAPE_STRING, content, close - content)) return ZRN_TAPE_DECLINED;
        i = close + 1;
        break;
      }
      case '[':
      case '{':
        if (depth == ZRN_JSON_TAPE_DEPTH_MAX) return ZRN_TAPE_DECLINED;
        ++depth;
        kinds[depth] = c == '{' ? ZRN_JW_OBJECT : ZRN_JW_ARRAY;
        opens[depth] = n;
        out.put(n++, c == '{' ? ZARNEL_TAPE_OBJECT : ZARNEL_TAPE_ARRAY, 0, 0);
        state = c == '{' ? ZRN_JW_OBJECT_FIRST : ZRN_JW_ARRAY_FIRST;
        ++i;
        continue;
      case 't':
      case 'f':
      case 'n': {
        const size_t word = js_literal_length(c);
        if (js_literal(p, len, i, js_literal_word(c), word) != 1) return ZRN_TAPE_DECLINED;
        const uint8_t type = c == 't' ? ZARNEL_TAPE_TRUE : c == 'f' ? ZARNEL_TAPE_FALSE : ZARNEL_TAPE_NULL;
        out.put(n, type, i, word);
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
          end = js_skip_digits(p, len, end);
          while (end < len && tf_number_byte(p[end])) ++end;
          type = ZARNEL_TAPE_NUMBER;
        }
        if (!out.put(n, type, i, end - i)) return ZRN_TAPE_DECLINED;
        i = end;
        break;
      }
    }
    ++n;
    state = key ? ZRN_JW_COLON : ZRN_JW_AFTER;
  }
  if (tf_skip_ws<!check_strings>(p, len, i) != len) return ZRN_TAPE_DECLINED;
  *count = n;
  return ZRN_TAPE_BUILT;
}
