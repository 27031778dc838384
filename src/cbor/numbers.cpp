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

bool cbor_half_exact(double x, uint16_t *half) noexcept {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const auto sign = static_cast<uint16_t>((bits >> 48) & 0x8000);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;
  if (biased == 0x7FF) {  // infinities and NaN
    *half = fraction ? 0x7E00 : sign | 0x7C00;
    return true;
  }
  if (biased == 0 && fraction == 0) {
    *half = sign;
    return true;
  }
  const int exp = biased - 1023;
  if (exp >= -14 && exp <= 15) {  // normal halves keep 10 of the 52 fraction bits
    if (fraction & ((uint64_t{1} << 42) - 1)) return false;
    *half = static_cast<uint16_t>(sign | static_cast<unsigned>(exp + 15) << 10 | fraction >> 42);
    return true;
  }
  if (exp < -24 || exp > 15 || biased == 0) return false;
  // Subnormal halves are k x 2^-24: the 53-bit significand shifted down must lose nothing.
  const uint64_t significand = fraction | uint64_t{1} << 52;
  const int shift = 28 - exp;
  if (significand & ((uint64_t{1} << shift) - 1)) return false;
  *half = static_cast<uint16_t>(sign | significand >> shift);
  return true;
}

size_t cbor_u65dec(uint64_t low, unsigned high, char *out) noexcept {
  char digits[CBOR_U65_DIGITS];
  size_t n = 0;
  // 2^64 + low, the one value past 64 bits, has its own last digits.
  if (high) {
    unsigned __int128 v = (static_cast<unsigned __int128>(1) << 64) | low;
    while (v) {
      digits[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
      v /= 10;
    }
  } else {
    do {
      digits[n++] = static_cast<char>('0' + low % 10);
      low /= 10;
    } while (low);
  }
  for (size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}
