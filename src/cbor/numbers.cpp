// Half-precision floats and decimal integers for CBOR.
#include "cbor/numbers.h"

#include <cmath>
#include <cstring>

double cbor_half(uint16_t bits) noexcept {
  const int exponent = (bits >> 10) & 0x1F;
  const int fraction = bits & 0x3FF;
  double value;
  if (exponent == 0)
    value = std::ldexp(fraction, -24);
  else if (exponent != 31)
    value = std::ldexp(fraction + 1024, exponent - 25);
  else
    value = fraction == 0 ? INFINITY : NAN;
  return bits & 0x8000 ? -value : value;
}

uint16_t cbor_d2h(double x) noexcept {
  if (std::isnan(x)) return 0x7E00;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const auto sign = static_cast<uint16_t>((bits >> 48) & 0x8000);
  const double magnitude = std::fabs(x);
  if (magnitude >= 65520.0) return sign | 0x7C00;  // rounds past 65504
  // Below 2^-14 halves are subnormal: steps of 2^-24, rounded to even.
  if (magnitude < 0x1p-14) return sign | static_cast<uint16_t>(std::nearbyint(magnitude * 0x1p24));
  const int exp = static_cast<int>((bits >> 52) & 0x7FF) - 1023;  // -14..15
  // 10 fraction bits kept from 52: round the dropped 42 to nearest, ties to even.
  const uint64_t mantissa = (bits & 0xFFFFFFFFFFFFFull) | (uint64_t{1} << 52);
  uint64_t kept = mantissa >> 42;
  const uint64_t dropped = mantissa & ((uint64_t{1} << 42) - 1);
  const uint64_t half_way = uint64_t{1} << 41;
  if (dropped > half_way || (dropped == half_way && (kept & 1))) ++kept;
  // kept holds the leading 1 at bit 10; a carry to bit 11 moves the exponent up.
  const uint32_t biased = static_cast<uint32_t>(exp + 15) + static_cast<uint32_t>(kept >> 11);
  if (kept >> 11) kept >>= 1;
  return static_cast<uint16_t>(sign | (biased << 10) | (kept & 0x3FF));
}

size_t cbor_u65dec(uint64_t low, unsigned high, char *out) noexcept {
  unsigned __int128 v = (static_cast<unsigned __int128>(high) << 64) | low;
  char digits[CBOR_U65_DIGITS];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  } while (v);
  for (size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}
