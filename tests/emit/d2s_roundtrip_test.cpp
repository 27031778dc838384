// Proof by sampling: for millions of doubles, the text is the standard
// library's shortest round-trip digits and reads back to the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "emit/d2s.h"
#include "emit/decimal_text.h"

namespace {

// Checks values and their two neighbours; keeps the first few failures.
class ShortestChecker {
 public:
  // A heap buffer of exactly the promised size, so that a sanitizer sees
  // any byte written past it.
  ShortestChecker() : out_(new char[ZRN_D2S_MAX]) {}

  // The neighbour above DBL_MAX is infinity, which check skips, so a call adds up to three to the
  // count. The totals passed to expect_clean rest on this.
  void check_with_neighbours(double x) {
    check(x);
    check(std::nextafter(x, HUGE_VAL));
    check(std::nextafter(x, -HUGE_VAL));
  }

  // The minimum count keeps a test from passing because its loop ran short or most of its values
  // were skipped as not finite.
  void expect_clean(size_t at_least) const {
    EXPECT_GE(checked_, at_least);
    EXPECT_EQ(failures_, 0u) << report_;
  }

 private:
  void check(double x) {
    if (!std::isfinite(x)) return;
    ++checked_;
    size_t n = zrn_d2s_shortest(out_.get(), x);
    std::string ours(out_.get(), n);
    char ref[64];
    auto res = std::to_chars(ref, ref + sizeof ref, x, std::chars_format::scientific);
    std::string theirs(ref, res.ptr);
    double back = 0;
    auto read = std::from_chars(out_.get(), out_.get() + n, back);
    // Comparing bits tells -0.0 from 0.0, which == would not. It is also the only check of the
    // sign, because parse_decimal drops it. The reader must also stop exactly at n, so stray bytes
    // at the end count as a failure.
    bool same_bits = read.ec == std::errc() && read.ptr == out_.get() + n &&
                     std::bit_cast<uint64_t>(back) == std::bit_cast<uint64_t>(x);
    if (n == 0 || !same_bits || ours.find('.') == std::string::npos ||
        parse_decimal(ours) != parse_decimal(theirs))
      fail(x, ours, theirs);
  }

  void fail(double x, const std::string &ours, const std::string &theirs) {
    // The counter goes on rising after the tenth failure, so the total stays true while the report
    // stays short.
    if (++failures_ > 10) return;
    char bits[32];
    std::snprintf(bits, sizeof bits, "%016llx", static_cast<unsigned long long>(std::bit_cast<uint64_t>(x)));
    report_ += std::string(bits) + ": ours '" + ours + "', library '" + theirs + "'\n";
  }

  std::unique_ptr<char[]> out_;
  size_t checked_ = 0;
  size_t failures_ = 0;
  std::string report_;
};

double from_bits(uint64_t b) {
  return std::bit_cast<double>(b);
}

TEST(ShortestRoundTrip, RandomBitPatterns) {
  ShortestChecker c;
  std::mt19937_64 rng(0x5eed0001);
  for (int i = 0; i < 400000; ++i) c.check_with_neighbours(from_bits(rng()));
  // 400000 patterns with their neighbours make 1200000 checks; about one pattern in 2048 is an
  // infinity or NaN and drops out.
  c.expect_clean(1150000);
}

TEST(ShortestRoundTrip, EveryPowerOfTwoAndOfTen) {
  ShortestChecker c;
  for (int e = -1074; e <= 1023; ++e) {
    c.check_with_neighbours(std::ldexp(1.0, e));
    c.check_with_neighbours(-std::ldexp(1.0, e));
  }
  for (int e = -323; e <= 308; ++e) {
    std::string text = "1e" + std::to_string(e);
    c.check_with_neighbours(std::strtod(text.c_str(), nullptr));
  }
  // This is the exact total: 2098 powers of two in both signs and 632 powers of ten, each with two
  // finite neighbours, make 14484 checks. A single skipped value fails the test.
  c.expect_clean(3 * (2 * 2098 + 632));
}

TEST(ShortestRoundTrip, SubnormalBoundariesAndSample) {
  ShortestChecker c;
  // These sit on both sides of the step from the largest subnormal to the smallest normal double,
  // and at the end of the first normal binade, where the spacing is still that of the subnormals.
  const uint64_t boundaries[] = {
      1, 2, 3, 0x000fffffffffffff, 0x0010000000000000, 0x0010000000000001, 0x001fffffffffffff};
  for (uint64_t b : boundaries) c.check_with_neighbours(from_bits(b));
  // Every run of low ones: the largest subnormal of each binade.
  for (int k = 1; k <= 52; ++k) c.check_with_neighbours(from_bits((uint64_t{1} << k) - 1));
  std::mt19937_64 rng(0x5eed0002);
  // The mask keeps the sign and the fraction but clears the exponent field, so each draw is a
  // subnormal or a zero of either sign.
  for (int i = 0; i < 60000; ++i) c.check_with_neighbours(from_bits(rng() & 0x800fffffffffffff));
  c.expect_clean(180000);
}

TEST(ShortestRoundTrip, IntegersUpToTwoToThe53) {
  ShortestChecker c;
  // For 0 the neighbours are the smallest subnormals of both signs, so this loop does not see
  // integers alone.
  for (int i = 0; i <= 50000; ++i) c.check_with_neighbours(i);
  for (int k = 0; k <= 53; ++k) c.check_with_neighbours(std::ldexp(1.0, k) - 1);
  double ten = 1;
  for (int k = 0; k <= 15; ++k, ten *= 10) {
    c.check_with_neighbours(ten - 1);
    c.check_with_neighbours(ten + 1);
  }
  std::mt19937_64 rng(0x5eed0003);
  // The shift leaves 53 bits, which a double holds exactly, so the conversion does not round.
  for (int i = 0; i < 120000; ++i) c.check_with_neighbours(static_cast<double>(rng() >> 11));
  c.expect_clean(510000);
}

TEST(ShortestRoundTrip, OrdinaryMagnitudesAndPrices) {
  ShortestChecker c;
  std::mt19937_64 rng(0x5eed0004);
  std::uniform_real_distribution<double> wide(-1e6, 1e6);
  std::uniform_int_distribution<int> cents(1, 1000000);
  for (int i = 0; i < 100000; ++i) c.check_with_neighbours(wide(rng));
  // Dividing by 100 gives the double nearest to a two-decimal price: 12345 becomes 123.45, which
  // must print with just those digits.
  for (int i = 0; i < 60000; ++i) c.check_with_neighbours(cents(rng) / 100.0);
  c.expect_clean(480000);
}

// Every binary exponent from below to above the 128-bit path's range, at
// the mantissa's ends and between them: both sides of each decline.
TEST(ShortestRoundTrip, AcrossThe128BitRange) {
  ShortestChecker c;
  std::mt19937_64 rng(0x5eed0005);
  for (int e = -100; e <= 80; ++e) {
    // 2^(e+52) is the smallest full mantissa, 2^52, at exponent e, and the next line takes the
    // largest, 2^53 - 1. Their outer neighbours belong to the exponents e - 1 and e + 1, so each
    // step also crosses into the next one.
    c.check_with_neighbours(std::ldexp(1.0, e + 52));
    c.check_with_neighbours(std::ldexp(static_cast<double>((uint64_t{1} << 53) - 1), e));
    for (int i = 0; i < 600; ++i) {
      uint64_t m = (uint64_t{1} << 52) | (rng() >> 12);
      c.check_with_neighbours(std::ldexp(static_cast<double>(m), e));
    }
  }
  // 181 exponents with 602 values each, times three, make 326886 checks.
  c.expect_clean(326000);
}

}  // namespace
