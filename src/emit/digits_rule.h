// What both digit generators share: the digit-pair table, the first
// estimate of the point position, the digit limit, the making of digits in
// groups and the rule that settles the last digit.
#pragma once

#include <cstring>

#include "emit/d2s.h"

// "00" "01" ... "99": digits are produced and written two at a time.
inline constexpr char k_digit_pairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// floor(log10(2^(mantissa_len - 1 + exponent))) + 1: the decimal point
// position of a value with a mantissa of mantissa_len bits, or one short of
// it. Exact in the logarithm for |exponent| <= 2500.
inline int d2s_point_estimate(int mantissa_len, int exponent) noexcept {
  return (((mantissa_len - 1 + exponent) * 315653) >> 20) + 1;
}

// A 24-bit significand needs at most 9 digits to be told apart, 53 bits 17.
inline int d2s_digit_limit(int mantissa_bits) noexcept {
  return mantissa_bits <= 23 ? 9 : 17;
}

// Whether the last digit goes up by one. low: the digits as they stand lie
// within the lower margin; high: with the last digit one higher they lie
// within the upper margin. When both hold, or neither (the digit limit), the
// nearer wins and an exact tie goes to the even digit; twice_rem_cmp()
// gives the sign of 2 x remainder - scale.
template <class Cmp>
bool d2s_round_up(bool low, bool high, Cmp twice_rem_cmp, char last) noexcept {
  if (low != high) return high;
  const int c = twice_rem_cmp();
  return c > 0 || (c == 0 && ((last - '0') & 1) != 0);
}

// Stores buf[0..n) with point position p, raised by one in the last place
// when up: the carry runs through trailing nines (which drop off), and a
// carry out of the first digit leaves "1" one place higher.
inline void d2s_store(const char *buf, int n, int p, bool up, zrn_digits *out) noexcept {
  std::memcpy(out->digits, buf, sizeof out->digits);  // a fixed size copies fastest
  if (up) {
    while (n > 0 && out->digits[n - 1] == '9') --n;
    if (n == 0) {
      out->digits[0] = '1';
      n = 1;
      ++p;
    } else {
      ++out->digits[n - 1];
    }
  }
  out->n = n;
  out->p = p;
}

// Digits are made a group of G at a time: scaled by 10^G, the remainder
// yields a quotient of G digits. The stopping tests hold from their first
// digit on (the truncated digits only grow towards the value, and one more
// in the last place only shrinks towards it), so the group's last digit is
// tested first and the group searched only when that stops or the digit
// limit falls inside it.
template <int G>
struct d2s_group {
  static_assert(G == 4 || G == 8);
  static constexpr uint32_t scale = G == 4 ? 10000 : 100000000;
  // The quotient estimate reads this many leading bits of the scale, and
  // the bits of G-scaled r at the same place, which stay below 2^64.
  static constexpr int top_bits = G == 4 ? 50 : 37;
};

// floor(2^(62 + Bits) / (top + 1)) less a little, for
// 2^(Bits - 1) <= top < 2^Bits, top being the scale's Bits leading bits.
// With q = (x * reciprocal) >> (64 + Bits - 2) for x the bits of 10^G r at
// the same place, the group quotient is never too large and at most one
// too small. One floating division instead of a 128-bit one: the quotient
// is good to 2^-52 relatively, i.e. 2^11 at this size, and taking 2^12 off
// keeps the reciprocal from ever exceeding the exact one.
template <int Bits>
uint64_t d2s_reciprocal(uint64_t top) noexcept {
  const double x = static_cast<double>(uint64_t{1} << 62) * static_cast<double>(uint64_t{1} << Bits) /
                   static_cast<double>(top + 1);
  return static_cast<uint64_t>(static_cast<int64_t>(x - 0x1p12));
}

template <int Bits>
uint32_t d2s_group_quotient(uint64_t x, uint64_t reciprocal) noexcept {
  __extension__ typedef unsigned __int128 u128;
  return static_cast<uint32_t>(static_cast<uint64_t>((static_cast<u128>(x) * reciprocal) >> 64) >>
                               (Bits - 2));
}

template <int G>
void d2s_write_group(char *buf, uint32_t q) noexcept {
  for (int i = G / 2 - 1; i >= 0; --i, q /= 100) std::memcpy(buf + 2 * i, k_digit_pairs + 2 * (q % 100), 2);
}

// Settles the group of G digits that stands at buf[j..j + G). Tests
// answers for the group's i-th digit, where the remainder was
// (r + tail s) / (scale s), with scale = 10^(G - i) and tail the group's
// last G - i digits: low(tail), high(tail, scale), twice_cmp(tail, scale).
template <int G, class Tests>
void d2s_settle(const Tests &t, char *buf, int j, int limit, int k, zrn_digits *out) noexcept {
  uint32_t tails[G], scales[G];
  uint32_t tail = 0, scale = 1;
  for (int i = G; i >= 1; --i) {
    tails[i - 1] = tail;
    scales[i - 1] = scale;
    tail += static_cast<uint32_t>(buf[j + i - 1] - '0') * scale;
    scale *= 10;
  }
  const int last = limit - j < G ? limit - j : G;
  for (int i = 1;; ++i) {
    const bool low = t.low(tails[i - 1]), high = t.high(tails[i - 1], scales[i - 1]);
    if (low || high || i == last) {
      bool up = d2s_round_up(
          low, high, [&] { return t.twice_cmp(tails[i - 1], scales[i - 1]); }, buf[j + i - 1]);
      d2s_store(buf, j + i, k, up, out);
      return;
    }
  }
}
