// The strict JSON lexer shared by the exported scanners, the validator and
// the walker: byte classes, and inline scanners that the hot loops inline.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/limits.h"
#include "text/kernels.h"
#include "text/swar.h"

// Parse states of one open collection, shared by the validator and the walker.
enum : uint8_t {
  ZRN_JW_ARRAY_FIRST = 0,   // array just opened: a value or "]" may come
  ZRN_JW_VALUE = 1,         // a value must come (after "," in an array, ":" in an object)
  ZRN_JW_OBJECT_FIRST = 2,  // object just opened: a key or "}" may come
  ZRN_JW_KEY = 3,           // a key must come (after "," in an object)
  ZRN_JW_COLON = 4,         // ":" must come
  ZRN_JW_AFTER = 5,         // a value ended: "," or the closing bracket must come
};

// Kinds of an open collection.
enum : uint8_t { ZRN_JW_ARRAY = 0, ZRN_JW_OBJECT = 1 };

// Byte classes.
enum : uint8_t {
  JS_WS = 0x01,           // JSON whitespace: space, tab, LF, CR
  JS_TERM = 0x02,         // may follow a number or literal
  JS_STRING_STOP = 0x04,  // ends the plain run of a string: '"', '\\', below 0x20
  JS_DIGIT = 0x08,
  JS_ESCAPE = 0x10,      // one-letter escape after a backslash: " / \ b f n r t
  JS_WALK_SPACE = 0x20,  // skipped between the walker's tokens: space, LF, CR
};

struct js_class_table {
  uint8_t bits[256];
  int8_t hex[256];  // value of a hex digit, -1 for any other byte
  constexpr void mark(const char *set, uint8_t cls) {
    for (; *set; ++set) bits[static_cast<unsigned char>(*set)] |= cls;
  }
  constexpr js_class_table() : bits{}, hex{} {
    for (unsigned b = 0; b < 256; ++b) {
      hex[b] = -1;
      if (b < 0x20) bits[b] |= JS_STRING_STOP;
    }
    mark(" \t\n\r", JS_WS | JS_TERM);
    mark(" \n\r", JS_WALK_SPACE);
    mark(",:}]", JS_TERM);
    mark("\"\\", JS_STRING_STOP);
    mark("\"/\\bfnrt", JS_ESCAPE);
    mark("0123456789", JS_DIGIT);
    for (unsigned c = 0; c < 10; ++c) hex['0' + c] = static_cast<int8_t>(c);
    for (unsigned c = 0; c < 6; ++c) hex['a' + c] = hex['A' + c] = static_cast<int8_t>(10 + c);
  }
};

inline constexpr js_class_table k_js_class{};

inline bool js_is(unsigned char c, uint8_t cls) noexcept {
  return (k_js_class.bits[c] & cls) != 0;
}

// True when the number or literal that ends at `end` is properly terminated.
inline bool js_terminated(const unsigned char *p, size_t len, size_t end) noexcept {
  return end >= len || js_is(p[end], JS_TERM);
}

// Value of the four hex digits at p[i, i + 4), or -1.
inline int32_t js_hex4(const unsigned char *p, size_t len, size_t i) noexcept {
  if (len - i < 4) return -1;
  const int8_t *hex = k_js_class.hex;
  int32_t a = hex[p[i]], b = hex[p[i + 1]], c = hex[p[i + 2]], d = hex[p[i + 3]];
  if ((a | b | c | d) < 0) return -1;
  return (a << 12) | (b << 8) | (c << 4) | d;
}

// Length of the escape sequence whose backslash is at p[i], or 0 when it is
// invalid. A \u escape must not name a lone surrogate.
inline size_t js_escape_length(const unsigned char *p, size_t len, size_t i) noexcept {
  if (len - i < 2) return 0;
  unsigned char e = p[i + 1];
  if (js_is(e, JS_ESCAPE)) return 2;
  if (e != 'u') return 0;
  int32_t v = js_hex4(p, len, i + 2);
  if (v < 0 || (v & 0xFC00) == 0xDC00) return 0;
  if ((v & 0xFC00) != 0xD800) return 6;
  if (len - i < 12 || p[i + 6] != '\\' || p[i + 7] != 'u') return 0;
  int32_t low = js_hex4(p, len, i + 8);
  return low >= 0 && (low & 0xFC00) == 0xDC00 ? 12 : 0;
}

// Scans the string whose opening quote is at p[pos]: the offset of the
// closing quote in *close and whether an escape occurred. False when the
// string is invalid or unterminated.
inline bool js_string(const zrn_text_kernels *kernels, const unsigned char *p, size_t len, size_t pos,
                      size_t *close, uint32_t *escaped) noexcept {
  size_t i = pos + 1;
  // Short strings are decided here, eight bytes at once, without a kernel call.
  if (len - i >= 8) {
    uint64_t w = swar_load(p + i);
    uint64_t stops = swar_eq(w, '"') | swar_eq(w, '\\') | swar_below_space(w);
    if (stops == 0) {
      i += 8;
    } else {
      i += swar_first_lane(stops);
      if (p[i] == '"') {
        *close = i;
        *escaped = 0;
        return true;
      }
    }
  } else {
    for (; i < len; ++i) {
      if (js_is(p[i], JS_STRING_STOP)) {
        if (p[i] != '"') break;
        *close = i;
        *escaped = 0;
        return true;
      }
    }
  }
  uint32_t any_escape = 0;
  for (;;) {
    ptrdiff_t hit = kernels->qbc_find(reinterpret_cast<const char *>(p) + i, len - i);
    if (hit < 0) return false;
    i += static_cast<size_t>(hit);
    if (p[i] == '"') {
      *close = i;
      *escaped = any_escape;
      return true;
    }
    if (p[i] != '\\') return false;  // a control byte
    size_t n = js_escape_length(p, len, i);
    if (n == 0) return false;
    i += n;
    any_escape = 1;
  }
}

// Eight ASCII digits in the lanes of w.
inline bool js_eight_digits(uint64_t w) noexcept {
  constexpr uint64_t high_nibbles = 0xF0F0F0F0F0F0F0F0ull;
  return ((w & high_nibbles) | (((w + 0x0606060606060606ull) & high_nibbles) >> 4)) == 0x3333333333333333ull;
}

// The value of eight digits, lane 0 the most significant.
inline uint64_t js_eight_digit_value(uint64_t w) noexcept {
  w -= 0x3030303030303030ull;
  w = (w * 10 + (w >> 8)) & 0x00FF00FF00FF00FFull;
  w = (w * 100 + (w >> 16)) & 0x0000FFFF0000FFFFull;
  return (w * 10000 + (w >> 32)) & 0xFFFFFFFFull;
}

// What the number scanner learned besides the grammar.
struct js_number_facts {
  size_t end;
  bool is_float;
  bool negative;
  bool overflow;       // the integer part exceeds 2^64 - 1
  uint64_t magnitude;  // the integer part, when it did not overflow
};

// Largest accumulated value that eight more digits cannot carry past 2^64 - 1.
constexpr uint64_t k_js_eight_digit_room = 184467440736ull;

// Lanes of w whose byte is no ASCII digit. Past xor with '0' a digit is a
// byte below 10: bit 7 clear, and its low seven bits less 10 borrow (from a
// bit 7 set first, so that no borrow leaves its lane).
inline uint64_t js_nondigit_lanes(uint64_t w) noexcept {
  const uint64_t y = w ^ (k_swar_ones * '0');
  return (((y | k_swar_high) - k_swar_ones * 10) | y) & k_swar_high;
}

// Past the digits from i: the first byte that is no digit is found in the
// word that holds it, not byte by byte.
inline size_t js_skip_digits(const unsigned char *p, size_t len, size_t i) noexcept {
  while (len - i >= 8) {
    const uint64_t other = js_nondigit_lanes(swar_load(p + i));
    if (other) return i + swar_first_lane(other);
    i += 8;
  }
  while (i < len && js_is(p[i], JS_DIGIT)) ++i;
  return i;
}

// The number grammar from p[pos]. With_value accumulates the integer part
// exactly; without it only the shape is found.
template <bool with_value>
inline bool js_number(const unsigned char *p, size_t len, size_t pos, js_number_facts *facts) noexcept {
  size_t i = pos;
  bool negative = i < len && p[i] == '-';
  i += negative;
  if (i >= len || !js_is(p[i], JS_DIGIT)) return false;
  uint64_t value = static_cast<uint64_t>(p[i] - '0');
  bool overflow = false;
  ++i;
  if (value != 0) {
    if constexpr (with_value) {
      // One to three digits followed by a terminator: the common short key or count.
      size_t short_end = i;
      while (short_end < len && short_end - pos < 3u + negative && js_is(p[short_end], JS_DIGIT))
        value = value * 10 + static_cast<uint64_t>(p[short_end++] - '0');
      i = short_end;
      if (js_terminated(p, len, i)) {
        facts->end = i;
        facts->is_float = false;
        facts->negative = negative;
        facts->overflow = false;
        facts->magnitude = value;
        return true;
      }
      while (len - i >= 8 && value <= k_js_eight_digit_room) {
        uint64_t w = swar_load(p + i);
        if (!js_eight_digits(w)) break;
        value = value * 100000000 + js_eight_digit_value(w);
        i += 8;
      }
      for (; i < len && js_is(p[i], JS_DIGIT); ++i) {
        uint64_t d = static_cast<uint64_t>(p[i] - '0');
        if (overflow || value > (UINT64_MAX - d) / 10) {
          overflow = true;
        } else {
          value = value * 10 + d;
        }
      }
    } else {
      i = js_skip_digits(p, len, i);
    }
  }
  bool is_float = false;
  if (i < len && p[i] == '.') {
    ++i;
    if (i >= len || !js_is(p[i], JS_DIGIT)) return false;
    i = js_skip_digits(p, len, i);
    is_float = true;
  }
  if (i < len && (p[i] | 0x20) == 'e') {
    ++i;
    if (i < len && (p[i] == '+' || p[i] == '-')) ++i;
    if (i >= len || !js_is(p[i], JS_DIGIT)) return false;
    i = js_skip_digits(p, len, i);
    is_float = true;
  }
  if (!js_terminated(p, len, i)) return false;
  facts->end = i;
  facts->is_float = is_float;
  facts->negative = negative;
  facts->overflow = overflow;
  facts->magnitude = value;
  return true;
}

// The bytes of `word` (n of them) at p[pos]. 1 for a match followed by a
// terminator or the end, 0 for a mismatch or a text ending inside the word,
// -1 for a complete word followed by another byte.
inline int js_literal(const unsigned char *p, size_t len, size_t pos, const char *word, size_t n) noexcept {
  if (len - pos < n || std::memcmp(p + pos, word, n) != 0) return 0;
  return js_terminated(p, len, pos + n) ? 1 : -1;
}

// Length of the literal "true", "false" or "null" that its first byte names, or 0.
inline size_t js_literal_length(unsigned char first) noexcept {
  return first == 'f' ? 5 : (first == 't' || first == 'n') ? 4 : 0;
}

inline const char *js_literal_word(unsigned char first) noexcept {
  return first == 'f' ? "false" : first == 't' ? "true" : "null";
}

// The tape's record type of the literal its first byte names.
inline uint8_t js_literal_tape_type(unsigned char first) noexcept {
  return first == 'f' ? ZARNEL_TAPE_FALSE : first == 't' ? ZARNEL_TAPE_TRUE : ZARNEL_TAPE_NULL;
}

// Offset of the first byte at or after i that is no JSON whitespace.
inline size_t js_skip_ws(const unsigned char *p, size_t len, size_t i) noexcept {
  while (i < len && js_is(p[i], JS_WS)) ++i;
  return i;
}

// Past the spaces from i, eight at a time: the indentation of
// pretty-printed text.
inline size_t js_skip_spaces(const unsigned char *p, size_t len, size_t i) noexcept {
  while (len - i >= 8) {
    uint64_t other = swar_ne(swar_load(p + i), ' ');
    if (other) return i + static_cast<size_t>(std::countr_zero(other)) / 8;
    i += 8;
  }
  while (i < len && p[i] == ' ') ++i;
  return i;
}

// Offset of the first byte at or after i that is no space, LF or CR.
inline size_t js_skip_walk_space(const unsigned char *p, size_t len, size_t i) noexcept {
  while (i < len && js_is(p[i], JS_WALK_SPACE)) ++i;
  return i;
}

// The double value of a number text that passed the grammar, correctly
// rounded whatever its length.
double zrn_json_number_f64(const char *text, size_t n) noexcept;
