/*
 * Checks the text-to-double reader bit for bit, from short decimals through rounding ties, range
 * limits, special values and base-60 forms to texts thousands of bytes long. Each test fills a
 * table of texts and passes it to one of two helpers, for texts that must be read or must be
 * refused. Very long decimals are compared with strtod instead of written-out values.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "support/float_texts.h"
#include "vozarezaz.h"

namespace {

// Comparing bit patterns tells -0.0 from 0.0 and lets a NaN match itself, neither of which == on
// doubles does.
constexpr uint64_t bits(double d) {
  return std::bit_cast<uint64_t>(d);
}

// Placed in the output before each table call, so a reader that reports success without storing a
// value is caught, and so is one that stores something on failure.
constexpr uint64_t k_untouched = 0x5A5A5A5A5A5A5A5Aull;
constexpr uint64_t k_quiet_nan = 0x7ff8000000000000ull;
constexpr uint64_t k_pos_inf = 0x7ff0000000000000ull, k_neg_inf = 0xfff0000000000000ull;
constexpr uint64_t k_neg_zero = 0x8000000000000000ull;

struct Reads {
  std::string text;
  uint64_t bits;
};

void expect_reads(const Reads *begin, const Reads *end) {
  for (const Reads *c = begin; c < end; ++c) {
    double v = std::bit_cast<double>(k_untouched);
    EXPECT_EQ(zrn_num_f64(c->text.data(), c->text.size(), &v), 0) << c->text;
    EXPECT_EQ(bits(v), c->bits) << c->text << " read as " << v;
  }
}

// A refusal has two parts: status 1, and an output that still holds the bits it had before the
// call.
void expect_fails(const std::string *begin, const std::string *end) {
  for (const std::string *t = begin; t < end; ++t) {
    double v = std::bit_cast<double>(k_untouched);
    EXPECT_EQ(zrn_num_f64(t->data(), t->size(), &v), 1) << *t;
    EXPECT_EQ(bits(v), k_untouched) << *t;
  }
}

// The argument must be a real array, as std::begin and std::end do not work on a pointer. Failures
// are reported at the helper's lines, so the printed text is what identifies the case.
#define EXPECT_READS(cases) expect_reads(std::begin(cases), std::end(cases))
#define EXPECT_FAILS(cases) expect_fails(std::begin(cases), std::end(cases))

// Many rows pair a mantissa below 2^53 with a power of ten up to 22. Both are exact doubles, so a
// single multiplication or division rounds correctly, as in 123456789012345e22.
TEST(NumF64, ShortDecimals) {
  const Reads cases[] = {
      {"0", bits(0.0)},
      {"-0", k_neg_zero},
      {"-0.0", k_neg_zero},
      {"10", bits(10.0)},
      {"1_000", bits(1000.0)},
      {"1,000", bits(1000.0)},
      {"1,000.5", bits(1000.5)},
      {"0.1", bits(0.1)},
      {"-0.1", bits(-0.1)},
      {"+1.5", bits(1.5)},
      {"1.", bits(1.0)},
      {".5", bits(0.5)},
      {"-.5", bits(-0.5)},
      {"1e5", bits(1e5)},
      {"1E+5", bits(1e5)},
      {"1.5E-3", bits(1.5e-3)},
      {"1.e5", bits(1e5)},
      {"19.99", bits(19.99)},
      {"1e-22", bits(1e-22)},
      {"1e22", bits(1e22)},
      {"123456789012345e22", bits(123456789012345e22)},
      {"999999999999999e-22", bits(999999999999999e-22)},
      {"0.000001", bits(0.000001)},
      {"1e0300", bits(1e300)},
      {"5e-0", bits(5.0)},
  };
  EXPECT_READS(cases);
}

// Rows come in pairs on either side of a rounding boundary. 2^53 + 1 is a tie and goes down to the
// even 2^53, but a nonzero digit far behind the point lifts it to the next double. Likewise
// 2.2250738585072011e-308 gives the largest subnormal and the text ending in 12 the smallest
// normal.
TEST(NumF64, SlowPathIsCorrectlyRounded) {
  const Reads cases[] = {
      {"123456789012345678", 0x437b69b4ba630f35ull},
      {"1234567890123456", bits(1234567890123456.0)},
      {"9007199254740993", 0x4340000000000000ull},  // halfway: to even
      {"9007199254740993.0000000000000000001", 0x4340000000000001ull},
      {"1.00000000000000011102230246251565404236316680908203125", 0x3ff0000000000000ull},
      {"1.00000000000000011102230246251565404236316680908203126", 0x3ff0000000000001ull},
      {"0.30000000000000004", 0x3fd3333333333334ull},
      {"1e23", 0x44b52d02c7e14af6ull},
      {"1e-7", 0x3e7ad7f29abcaf48ull},
      {"2.2250738585072011e-308", 0x000fffffffffffffull},
      {"2.2250738585072012e-308", 0x0010000000000000ull},
      {"1.7976931348623158e308", 0x7fefffffffffffffull},
      {"4.9e-324", 0x1ull},
      {"2.4703282292062328e-324", 0x1ull},
      {"1" + std::string(78, '0'), 0x502145b7e285bf99ull},
  };
  EXPECT_READS(cases);
}

// Range errors still return 0 and store an infinity or a zero with the text's sign. The
// twenty-digit exponents exceed 64 bits, so they must not wrap round while being read. A zero
// mantissa stays zero whatever its exponent.
TEST(NumF64, OutOfRangeSaturates) {
  const Reads cases[] = {
      {"1e400", k_pos_inf},
      {"-1e400", k_neg_inf},
      {"1.7976931348623159e308", k_pos_inf},
      {"1e99999999999999999999", k_pos_inf},
      {"1e-400", bits(0.0)},
      {"-1e-400", k_neg_zero},
      {"2.4703282292062327e-324", bits(0.0)},
      {"1e-99999999999999999999", bits(0.0)},
      {"0e99999", bits(0.0)},
  };
  EXPECT_READS(cases);
}

// The leading dot is required, letter case is ignored and a separator inside the word is skipped.
// A sign on NaN is accepted but dropped: "-.nan" gives the same bits as ".nan".
TEST(NumF64, Specials) {
  const Reads cases[] = {
      {".inf", k_pos_inf},   {".Inf", k_pos_inf},    {".INF", k_pos_inf},    {".iNf", k_pos_inf},
      {"+.inf", k_pos_inf},  {"-.Inf", k_neg_inf},   {"-.INF", k_neg_inf},   {".NaN", k_quiet_nan},
      {".nan", k_quiet_nan}, {"-.nan", k_quiet_nan}, {"+.NAN", k_quiet_nan}, {".in_f", k_pos_inf},
  };
  EXPECT_READS(cases);
  const std::string fails[] = {".infx", "inf",   "nan",    "infinity", "-inf",     "+nan",
                               "NaN",   "..inf", "+-.inf", ".inf.",    "Infinity", "-.infinity"};
  EXPECT_FAILS(fails);
}

// Parts are weighted by powers of 60, so 190:20:30 is 190 * 3600 + 20 * 60 + 30 = 685230. A part
// may exceed 59, as 1:75 is 135, and the sign covers the whole sum. Four parts are refused, as are
// an exponent or a fraction before the last part.
TEST(NumF64, Sexagesimal) {
  const Reads cases[] = {
      {"1:30", bits(90.0)},
      {"-1:30", bits(-90.0)},
      {"1:30.5", bits(90.5)},
      {"-1:30.5", bits(-90.5)},
      {"+1:30.5", bits(90.5)},
      {"1:30.", bits(90.0)},
      {"190:20:30", bits(685230.0)},
      {"190:20:30.25", bits(685230.25)},
      {"1_000:30.5", bits(60030.5)},
      {"0:0.1", bits(0.1)},
      {"1:75", bits(135.0)},
      {"99999999999999999999:30.5", 0x4474542ba12a337cull},
      {std::string(71, '9') + ":59:59", bits(3.6e74)},  // 3.6e74 - 1, exact before rounding
  };
  EXPECT_READS(cases);
  const std::string fails[] = {"1:x",   "1.5:30", "1:30.5.5", "1:30e5", "1:2:3:4", "1:",     ":30",
                               "1::30", "1:.5",   "1:-30",    "1:30.x", ".5:30",   "0x1:30", "1:30.5:1"};
  EXPECT_FAILS(fails);
}

// A zero followed by nothing but octal digits is refused even with a separator between, as in
// 0_17. The 9 in 019 rules octal out, so it reads as 19.
TEST(NumF64, IntegerOnlyFormsAreRefused) {
  const std::string fails[] = {"0x1F", "-0x1F", "0X1f", "0o17", "0b101", "017",
                               "-017", "0_17",  "00",   "007",  "0x1p3", "0x1.8p1"};
  EXPECT_FAILS(fails);
  // A leading zero that cannot be octal, or a fraction or exponent, is decimal.
  const Reads cases[] = {
      {"019", bits(19.0)},    {"08", bits(8.0)},   {"017.5", bits(17.5)},
      {"017e1", bits(170.0)}, {"00.5", bits(0.5)}, {"0e0", bits(0.0)},
  };
  EXPECT_READS(cases);
}

// Separators alone supply no digit, spaces are not trimmed, and the last text is a digit outside
// ASCII.
TEST(NumF64, MalformedTextsFail) {
  const std::string fails[] = {"",      ".",   "-",     "+",     "+.", "-.", "1e",    "e5",
                               "1e+",   ".e5", "1.2.3", "1e5.5", "1 ", " 1", "--1",   "+-1",
                               "1e5e5", "1d5", "1f",    "1e+-5", "_",  ",",  "1e_5x", "١"};
  EXPECT_FAILS(fails);
}

// Texts longer than any fixed buffer, read in place or, with separators,
// from a copy: each must equal the platform's correctly rounded strtod.
TEST(NumF64, TextsOfAnyLengthAreCorrectlyRounded) {
  const std::string halfway = "9007199254740993";  // 2^53 + 1, halfway between two doubles
  const std::string zeros400(400, '0');
  const std::string texts[] = {
      "1." + long_digits(78),
      std::string(80, '1'),
      std::string(40, '1') + "_" + std::string(40, '1'),
      "0." + std::string(77, '0') + "1",
      "1" + std::string(39, '_') + std::string(78, '0'),
      "3." + long_digits(200),
      "-2." + long_digits(1000),
      "+7." + long_digits(5000),
      long_digits(1000) + "e-1200",
      halfway + "." + std::string(5000, '0'),        // ties to even: down
      halfway + "." + std::string(5000, '0') + "1",  // just above the tie: up
      halfway + std::string(4000, '0') + "e-4000",
      "1." + long_digits(200) + "e300",
      "1." + long_digits(200) + "e-300",
      "1." + long_digits(200) + "e400",   // overflows to infinity
      "-1." + long_digits(200) + "e400",  // to minus infinity
      "1." + long_digits(200) + "e-400",  // underflows to zero
      zeros400 + "1e-310",                // leading zeros and a denormal
      zeros400 + "1.5e-400",
      "0." + zeros400 + "1e710",  // above the range despite the small mantissa
      "0." + zeros400 + "1e100",
      "1" + std::string(100, '_') + long_digits(100) + ".5",
      "1,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000.25",
  };
  for (const std::string &text : texts) {
    // strtod knows neither '_' nor ',' as a separator and would stop at the first one, so it gets
    // a copy without them.
    const std::string plain = without_separators(text);
    const double expected = std::strtod(plain.c_str(), nullptr);
    double v = std::bit_cast<double>(k_untouched);
    // Only the first 60 bytes go into the message, since some of these texts run to thousands of
    // digits.
    ASSERT_EQ(zrn_num_f64(text.data(), text.size(), &v), 0) << text.substr(0, 60);
    EXPECT_EQ(bits(v), bits(expected)) << text.substr(0, 60) << " read as " << v;
  }
  // Long base-60 texts, whose values are known exactly.
  const Reads sexagesimal[] = {
      {std::string(200, '0') + "1:30.5", bits(90.5)},
      {"-1:30.5" + std::string(300, '0'), bits(-90.5)},
      {"1_0:00:0" + std::string(150, '_') + "1.25", bits(36001.25)},
      {std::string(120, '0') + "4503599627370496:0", bits(270215977642229760.0)},  // 2^52 * 60
  };
  // strtod can't read colons, so these carry exact values: 1_0:00:0 with 1.25 after the
  // underscores is 10 * 3600 + 1.25 = 36001.25. Zeros that lead the first part do not make it
  // octal here.
  EXPECT_READS(sexagesimal);
  const std::string fails[] = {
      "1." + long_digits(200) + "x",
      "1." + long_digits(200) + "e",
      std::string(200, '_'),
      "1.5" + std::string(100, '_') + ".5",
  };
  EXPECT_FAILS(fails);
}

// A null text, a zero length and a null output each give 1, and v keeps its 7.0 through the first
// two calls.
TEST(NumF64, NullArguments) {
  double v = 7.0;
  EXPECT_EQ(zrn_num_f64(nullptr, 3, &v), 1);
  EXPECT_EQ(zrn_num_f64("12", 0, &v), 1);
  EXPECT_EQ(v, 7.0);
  EXPECT_EQ(zrn_num_f64("12", 2, nullptr), 1);
}

}  // namespace
