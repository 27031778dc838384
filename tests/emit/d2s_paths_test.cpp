// The two digit generators against each other, their limits, and both on
// floats, where the standard library's shortest float text is the reference.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "emit/d2s.h"
#include "emit/decimal_text.h"

namespace {

// Holds a positive binary float as mantissa * 2^exponent with the two interval flags, so that both
// generators can be called with identical arguments. split_double and split_float fill it from
// real values, and some tests write it by hand for mantissas that no double has. agreement::run
// feeds one record to both generators and compares their digits, skipping inputs the 128-bit one
// declines. For floats the big-integer digits are also held against the library's text.
struct parts {
  uint64_t mantissa;
  int exponent;
  bool lower_closer;
  bool accept_bounds;
};

// The masks drop the sign, so x and -x give the same parts. For 1.0 the field is 1023, which gives
// mantissa 2^52 and exponent -52. An infinity or NaN is not caught here and simply becomes a
// finite number with exponent 972.
parts split_double(double x) {
  uint64_t b = std::bit_cast<uint64_t>(x);
  int field = static_cast<int>(b >> 52 & 0x7ff);
  uint64_t fraction = b & ((uint64_t{1} << 52) - 1);
  parts p{};
  p.mantissa = field == 0 ? fraction : fraction | uint64_t{1} << 52;
  // Subnormals lack the hidden bit but share the scale of field 1, since 1 - 1075 is also -1074.
  p.exponent = field == 0 ? -1074 : field - 1075;
  // At a power of two the gap to the next lower value is half the gap above. Field 1 is left out
  // because the subnormals below it have the same spacing.
  p.lower_closer = fraction == 0 && field > 1;
  // Reading rounds ties to the even mantissa, so only an even one gets the exact ends of its
  // rounding interval back.
  p.accept_bounds = (p.mantissa & 1) == 0;
  return p;
}

parts split_float(float x) {
  uint32_t b = std::bit_cast<uint32_t>(x);
  int field = static_cast<int>(b >> 23 & 0xff);
  uint32_t fraction = b & ((1u << 23) - 1);
  parts p{};
  p.mantissa = field == 0 ? fraction : fraction | 1u << 23;
  p.exponent = field == 0 ? -149 : field - 150;
  p.lower_closer = fraction == 0 && field > 1;
  p.accept_bounds = (p.mantissa & 1) == 0;
  return p;
}

std::string text_of(const zrn_digits &d) {
  return std::string(d.digits, static_cast<size_t>(d.n));
}

// p counts the digits before the point while decimal_digits holds the power of ten of the first
// digit, hence the 1: p = 468 means e467. Trailing zeros are not stripped, so a generator that
// left one would fail against parse_decimal, which strips them.
decimal_digits as_decimal(const zrn_digits &d) {
  return {text_of(d), d.p - 1};
}

// Runs both generators on p; counts where the 128-bit one answered and
// records any disagreement.
struct agreement {
  size_t both = 0;
  size_t mismatches = 0;
  std::string first;

  void run(const parts &p, int mantissa_bits) {
    zrn_digits fast{}, general{};
    int fast_ok =
        zrn_u128_shortest(p.mantissa, p.exponent, mantissa_bits, p.lower_closer, p.accept_bounds, &fast);
    int general_rc =
        zrn_dragon_shortest(p.mantissa, p.exponent, mantissa_bits, p.lower_closer, p.accept_bounds, &general);
    // A decline is no disagreement, so it leaves all counters alone; callers must check both, or a
    // path that always declined would pass.
    if (!fast_ok) return;
    ++both;
    if (general_rc != 0 || !(as_decimal(fast) == as_decimal(general))) {
      if (mismatches++ == 0)
        first = std::to_string(p.mantissa) + " * 2^" + std::to_string(p.exponent) + ": " + text_of(fast) +
                " vs " + text_of(general);
    }
  }
};

TEST(DigitPaths, BigIntegerPathAgreesWhereBothAnswer) {
  agreement a;
  std::mt19937_64 rng(0x5eed0101);
  // Only 171 of the 2048 exponent fields fall between -95 and 75, so few of these patterns reach
  // the 128-bit path; the sweeps below supply most of the comparisons.
  for (int i = 0; i < 100000; ++i)
    a.run(split_double(std::bit_cast<double>(rng() & ~(uint64_t{1} << 63))), 52);
  for (int e = -95; e <= 75; ++e)
    for (int i = 0; i < 400; ++i) {
      uint64_t m = (uint64_t{1} << 52) | (rng() >> 12);
      a.run({m, e, false, (m & 1) == 0}, 52);
    }
  // Mantissas of any width, as the interface allows: tiny ones, and full
  // 64-bit ones that push the 128-bit path to its limits.
  for (int e = -95; e <= 75; ++e) {
    for (uint64_t m = 1; m <= 64; ++m) {
      a.run({m, e, false, (m & 1) == 0}, 52);
      a.run({m, e, true, (m & 1) == 0}, 52);
    }
    for (int i = 0; i < 64; ++i) {
      uint64_t m = rng() | uint64_t{1} << 63;
      // The two low bits of i run through all four combinations of the flags, whatever the
      // mantissa's parity.
      a.run({m, e, (i & 1) != 0, (i & 2) != 0}, 52);
    }
  }
  // The sweeps alone offer 68400 + 21888 + 10944 = 101232 inputs, so this bound leaves room for
  // declines but not for a path that rarely answers.
  EXPECT_GT(a.both, 80000u);
  EXPECT_EQ(a.mismatches, 0u) << a.first;
}

TEST(DigitPaths, FastPathAnswersAcrossOrdinaryMagnitudes) {
  std::mt19937_64 rng(0x5eed0102);
  // 10^-12.5 has binary exponent -94 and 10^30 has 47, so every draw lies within the exponents
  // swept above.
  std::uniform_real_distribution<double> log_magnitude(-12.5, 30.0);
  for (int i = 0; i < 20000; ++i) {
    double x = std::pow(10.0, log_magnitude(rng));
    parts p = split_double(x);
    zrn_digits d{};
    ASSERT_EQ(zrn_u128_shortest(p.mantissa, p.exponent, 52, p.lower_closer, p.accept_bounds, &d), 1) << x;
  }
}

TEST(DigitPaths, FastPathDeclinesOutsideItsRangeAndLeavesTheDigitsAlone) {
  const parts declined[] = {
      split_double(std::ldexp(1.5, 52 - 96)),  // exponent -96
      split_double(std::ldexp(1.5, 52 + 76)),  // exponent 76
      split_double(1e38),                      // exponent 74, scale past 2^114
      split_double(5e-324),
      split_double(1.7976931348623157e308),
      {0, 0, false, true},
  };
  for (const parts &p : declined) {
    zrn_digits d;
    // With every byte 0x5a, an n that was never written reads as 0x5a5a5a5a; a zeroed record would
    // hide a stored 0.
    std::memset(&d, 0x5a, sizeof d);
    EXPECT_EQ(zrn_u128_shortest(p.mantissa, p.exponent, 52, p.lower_closer, p.accept_bounds, &d), 0)
        << p.mantissa << " * 2^" << p.exponent;
    EXPECT_EQ(d.n, 0x5a5a5a5a);
  }
}

TEST(DigitPaths, BigIntegerPathFailsPastItsCapacity) {
  const uint64_t m = uint64_t{1} << 52;
  zrn_digits d{};
  EXPECT_NE(zrn_dragon_shortest(0, 0, 52, false, true, &d), 0);
  for (int e : {2000, 2400, 2501, INT_MAX, -2000, -2400, -2501, INT_MIN})
    EXPECT_NE(zrn_dragon_shortest(m, e, 52, false, true, &d), 0) << e;
  // Far past the double range, still within the capacity: 2^1552 =
  // 1.57962235210696791...e467, ulp 2^1500.
  ASSERT_EQ(zrn_dragon_shortest(m, 1500, 52, false, true, &d), 0);
  // Sixteen digits suffice: rounding ...6791 up to ...68 moves the value by about 0.9e451, less
  // than half an ulp, about 1.7e451.
  EXPECT_EQ(text_of(d), "1579622352106968");
  EXPECT_EQ(d.p, 468);
}

// With 23 mantissa bits both generators make float digits (at most 9),
// checked against the library's shortest float text.
TEST(DigitPaths, FloatDigitsMatchTheLibrary) {
  size_t mismatches = 0;
  std::string first;
  std::mt19937 rng(0x5eed0103);
  agreement a;
  for (int i = 0; i < 200000; ++i) {
    float x = std::bit_cast<float>(static_cast<uint32_t>(rng() & 0x7fffffffu));
    if (!std::isfinite(x) || x == 0) continue;
    char ref[32];
    auto res = std::to_chars(ref, ref + sizeof ref, x, std::chars_format::scientific);
    decimal_digits want = parse_decimal(std::string(ref, res.ptr));
    parts p = split_float(x);
    zrn_digits d{};
    int rc = zrn_dragon_shortest(p.mantissa, p.exponent, 23, p.lower_closer, p.accept_bounds, &d);
    if (rc != 0 || !(as_decimal(d) == want)) {
      if (mismatches++ == 0) first = std::string(ref, res.ptr) + " vs " + text_of(d);
    }
    // The loop ties the big-integer digits to the library, and this call ties the 128-bit digits
    // to the big-integer ones, so both end up checked against the same reference.
    a.run(p, 23);
  }
  EXPECT_EQ(mismatches, 0u) << first;
  EXPECT_GT(a.both, 10000u);
  EXPECT_EQ(a.mismatches, 0u) << a.first;
}

}  // namespace
