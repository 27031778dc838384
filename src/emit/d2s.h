// Shortest round-trip text of doubles: digit generation and text layout.
#pragma once

#include <cstddef>
#include <cstdint>

// The digits d1..dn of 0.d1 d2 ... dn x 10^p: the shortest digit string
// that reads back as the value, without leading or trailing zeros.
struct zrn_digits {
  char digits[17];  // '0'..'9', digits[0] != '0'
  int n;            // count of digits, 1..17
  int p;            // decimal point position: p digits stand before the point
};

// Longest text zrn_d2s_shortest writes: "-1.7976931348623157e+308".
constexpr size_t ZRN_D2S_MAX = 24;

// Writes the shortest text of x that reads back as x, always with a '.',
// into out (no terminating zero). out must hold ZRN_D2S_MAX bytes, all of
// which may be written; the text is the first ones. Returns the length of
// the text; 0, with nothing written, when x is infinite or NaN or the
// digits cannot be made.
size_t zrn_d2s_shortest(char *out, double x) noexcept;

// Both digit generators take the value mantissa x 2^exponent (mantissa > 0)
// and the facts the rounding interval needs: mantissa_bits is the width of
// the stored fraction (52 for doubles, 23 for floats; at most 23 allows
// 9 digits, more allows 17), lower_closer says the gap to the next smaller
// value is half the gap to the next larger one, accept_bounds that a text
// exactly on a boundary still reads back as the value.

// The exact generator on 128-bit integers. Returns 1 and fills out, or 0
// (out untouched) when exponent is outside [-95, 75] or a value of the
// computation would not fit in 128 bits.
int zrn_u128_shortest(uint64_t mantissa, int exponent, int mantissa_bits, bool lower_closer,
                      bool accept_bounds, zrn_digits *out) noexcept;

// The general generator on big integers of up to 44 words of 32 bits.
// Returns 0 and fills out, or non-zero when a value would need more words
// (or the mantissa is 0).
int zrn_dragon_shortest(uint64_t mantissa, int exponent, int mantissa_bits, bool lower_closer,
                        bool accept_bounds, zrn_digits *out) noexcept;

// Lays out d as text (fixed notation for -3 <= p <= 16, scientific
// otherwise), with a leading '-' when negative, into out, which must hold
// ZRN_D2S_MAX bytes, all of which may be written. Returns the length of the
// text, at most ZRN_D2S_MAX.
size_t zrn_float_render(const zrn_digits *d, bool negative, char *out) noexcept;
