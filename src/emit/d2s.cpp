// Shortest round-trip text of a double: the decomposition of its bits into
// mantissa, exponent and rounding interval, then digits, then text.
#include "emit/d2s.h"

#include <bit>
#include <cstring>

size_t zrn_d2s_shortest(char *out, double x) noexcept {
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const bool negative = (bits >> 63) != 0;
  const int field = static_cast<int>(bits >> 52 & 0x7ff);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (field == 0x7ff) return 0;
  if (field == 0 && fraction == 0) {
    const char *text = negative ? "-0.0" : "0.0";
    const size_t len = negative ? 4 : 3;
    std::memcpy(out, text, len);
    return len;
  }
  uint64_t mantissa;
  int exponent;
  bool lower_closer;
  if (field == 0) {
    mantissa = fraction;
    exponent = -1074;
    lower_closer = false;
  } else {
    mantissa = fraction | uint64_t{1} << 52;
    exponent = field - 1075;
    // A power of two has its lower neighbour at half the distance, except
    // the smallest normal, whose neighbour below is the largest subnormal.
    lower_closer = fraction == 0 && field > 1;
  }
  // Reading rounds half to even, so an even mantissa owns its boundaries.
  const bool accept_bounds = (mantissa & 1) == 0;
  zrn_digits d;
  if (zrn_u128_shortest(mantissa, exponent, 52, lower_closer, accept_bounds, &d) == 0 &&
      zrn_dragon_shortest(mantissa, exponent, 52, lower_closer, accept_bounds, &d) != 0)
    return 0;
  return zrn_float_render(&d, negative, out);
}
