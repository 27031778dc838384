// Shared pieces of the integer and float readers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scalar/scalar_class.h"

// Longest separator-free text the readers convert; anything longer is refused
// before a byte of it is copied past the buffer.
constexpr unsigned ZRN_NUM_TEXT_MAX = 79;

// The text with its '_' and ',' separators removed.
struct zrn_num_text {
  char bytes[ZRN_NUM_TEXT_MAX + 1];
  unsigned len;
  uint8_t seen;  // union of the k_scalar_class bits of the kept bytes
};

// Copies the text without its separators into dst, which has room for cap
// bytes; false when more remain. *n gets the bytes kept and *seen the union
// of their k_scalar_class bits.
inline bool zrn_num_strip(const char *text, size_t len, char *dst, size_t cap, size_t *n, uint8_t *seen) noexcept {
  size_t kept = 0;
  uint8_t classes = 0;
  for (size_t i = 0; i < len; ++i) {
    uint8_t cls = k_scalar_class[static_cast<unsigned char>(text[i])];
    if (cls & ZRN_SC_SEP) continue;
    if (kept == cap) return false;
    dst[kept++] = text[i];
    classes |= cls;
  }
  *n = kept;
  *seen = classes;
  return true;
}

// False for a null or empty text, or when more than ZRN_NUM_TEXT_MAX bytes remain.
inline bool zrn_num_copy(const char *text, size_t len, zrn_num_text *w) noexcept {
  size_t n = 0;
  if (!text || !zrn_num_strip(text, len, w->bytes, ZRN_NUM_TEXT_MAX, &n, &w->seen)) return false;
  w->len = static_cast<unsigned>(n);
  return n > 0;
}

constexpr uint64_t ZRN_NUM_I64_MAX = 9223372036854775807ull;

// Largest magnitude an int64 of this sign holds: 2^63 - 1, or 2^63 when negative.
constexpr uint64_t zrn_num_limit(bool negative) {
  return ZRN_NUM_I64_MAX + (negative ? 1 : 0);
}

constexpr int64_t zrn_num_signed(uint64_t magnitude, bool negative) {
  return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

// Reads the digits of `base` in [p, end) into *out. False when there is no
// digit, another byte, or a value above `limit`; *out is then unspecified.
bool zrn_num_magnitude(const char *p, const char *end, unsigned base, uint64_t limit, uint64_t *out) noexcept;

// Base-60 readers over the text after its sign: groups of digits joined by one
// or two ':' ("190:20:30" is 685230). The float form allows a fraction, possibly
// empty, on the last group. Both return 0 and store the value, or 1.
int zrn_num_sexagesimal_i64(const char *p, const char *end, bool negative, int64_t *out) noexcept;
int zrn_num_sexagesimal_f64(const char *p, const char *end, bool negative, double *out) noexcept;

// Converts digits [. digits] [e|E [sign] digits] of any length (no sign, at
// least one mantissa digit), correctly rounded; a value beyond the double
// range becomes infinity, one below it zero. 0 and the value, or 1 for any other text.
int zrn_num_decimal_slow(const char *p, const char *end, double *out) noexcept;
