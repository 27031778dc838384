// Byte classes and small word helpers shared by the resolvers and the readers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vozarezaz.h"

// Class bits of a byte inside a number-like scalar.
enum : uint8_t {
  ZRN_SC_DIGIT = 1,   // 0-9
  ZRN_SC_OCTAL = 2,   // 0-7
  ZRN_SC_HEX = 4,     // 0-9 a-f A-F
  ZRN_SC_SIGN = 8,    // + -
  ZRN_SC_DOT = 16,    // .
  ZRN_SC_EXP = 32,    // e E
  ZRN_SC_SEP = 64,    // _ , (digit separators of YAML 1.1)
  ZRN_SC_COLON = 128  // : (base-60 groups)
};

struct zrn_byte_table {
  uint8_t v[256];
  constexpr uint8_t operator[](unsigned char c) const { return v[c]; }
};

// Sets `bits` on every byte of `bytes`.
constexpr void zrn_table_set(zrn_byte_table &t, const char *bytes, uint8_t bits) {
  for (; *bytes; ++bytes) t.v[static_cast<unsigned char>(*bytes)] |= bits;
}

constexpr zrn_byte_table zrn_make_scalar_class() {
  zrn_byte_table t{};
  zrn_table_set(t, "0123456789", ZRN_SC_DIGIT | ZRN_SC_HEX);
  zrn_table_set(t, "01234567", ZRN_SC_OCTAL);
  zrn_table_set(t, "abcdefABCDEF", ZRN_SC_HEX);
  zrn_table_set(t, "eE", ZRN_SC_EXP);
  zrn_table_set(t, "+-", ZRN_SC_SIGN);
  zrn_table_set(t, ".", ZRN_SC_DOT);
  zrn_table_set(t, "_,", ZRN_SC_SEP);
  zrn_table_set(t, ":", ZRN_SC_COLON);
  return t;
}

inline constexpr zrn_byte_table k_scalar_class = zrn_make_scalar_class();

// Digit value in bases up to 16; 0xFF for any other byte.
constexpr zrn_byte_table zrn_make_digit_value() {
  zrn_byte_table t{};
  for (int c = 0; c < 256; ++c) t.v[c] = 0xFF;
  for (int c = '0'; c <= '9'; ++c) t.v[c] = static_cast<uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) t.v[c] = static_cast<uint8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) t.v[c] = static_cast<uint8_t>(c - 'A' + 10);
  return t;
}

inline constexpr zrn_byte_table k_digit_value = zrn_make_digit_value();

// ASCII A-Z folded to a-z; every other byte unchanged.
constexpr zrn_byte_table zrn_make_fold_lower() {
  zrn_byte_table t{};
  for (int c = 0; c < 256; ++c) t.v[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return t;
}

inline constexpr zrn_byte_table k_fold_lower = zrn_make_fold_lower();

// Words of at most 8 bytes are compared as one integer: bytes packed in
// reading order, so a word and its packed constant compare whole.
constexpr uint64_t zrn_word(const char *w, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(w[i]);
  return v;
}

template <size_t N>
constexpr uint64_t zrn_word(const char (&w)[N]) {
  return zrn_word(w, N - 1);
}

// The packed word of a text of at most 8 bytes, with A-Z folded to a-z.
inline uint64_t zrn_word_folded(const char *text, size_t n) noexcept {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | k_fold_lower[static_cast<unsigned char>(text[i])];
  return v;
}

// Tag of the decimal forms shared by both schemas: digits with one '.' and an
// optional exponent. With separators, '_' and ',' are skipped in the mantissa.
// The answer is ZARNEL_TAG_INT, ZARNEL_TAG_FLOAT or ZARNEL_TAG_STR.
zarnel_tag_id zrn_decimal_tag(const char *p, const char *end, bool separators) noexcept;
