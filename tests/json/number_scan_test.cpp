/*
 * Checks how JSON numbers are recognised, classified and converted. The grammar table drives three
 * scanners over the same texts, so they must agree on what is a number and where it ends; the
 * later tests use scan, which wraps the converting scanner and returns its outputs by value.
 * Outputs start from marker values, which lets the tests see what was left unwritten: nothing but
 * the result is set for a refused text, and of ival and dval only the one that fits the kind. The
 * last test compares random integers with 128-bit arithmetic.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "json/exact_text.h"
#include "json/json_scan.h"

namespace {

// Doubles are compared by bit pattern, because == would treat -0.0 and 0.0 as equal.
constexpr uint64_t bits(double d) {
  return std::bit_cast<uint64_t>(d);
}

// Markers for outputs that must stay unwritten. A marker must not be a value that some row
// expects, or a stray write could go unnoticed.
constexpr uint32_t k_untouched_kind = 77;
constexpr int64_t k_untouched_int = 0x5A5A5A5A;
constexpr uint64_t k_untouched_bits = 0x5A5A5A5A5A5A5A5Aull;
// In an IEEE double an exponent of all ones with an empty fraction is an infinity; the top bit is
// the sign.
constexpr uint64_t k_pos_inf = 0x7ff0000000000000ull, k_neg_inf = 0xfff0000000000000ull;
constexpr uint64_t k_neg_zero = 0x8000000000000000ull;

struct Outputs {
  int result;
  size_t pos;
  uint32_t kind = k_untouched_kind;
  int64_t ival = k_untouched_int;
  double dval = std::bit_cast<double>(k_untouched_bits);
};

// The text copy is freed on return, which is fine because Outputs holds plain values and no
// pointers into it.
Outputs scan(const std::string &text, size_t start = 0) {
  exact_text t(text);
  Outputs o;
  o.pos = start;
  o.result = zrn_json_number_scan(t.data(), t.size(), &o.pos, &o.kind, &o.ival, &o.dval);
  return o;
}

struct Shape {
  std::string text;
  // 0 is free to mean refusal because an accepted number has at least one byte. A refused text
  // also leaves the position at its start, 0, so the position checks need no second case.
  size_t end;  // 0: the text is refused
  uint32_t is_float;
};

// The grammar, checked through all three scanners.
TEST(JsonNumber, Grammar) {
  const Shape cases[] = {
      {"0", 1, 0},
      {"-0", 2, 0},
      {"7", 1, 0},
      {"123", 3, 0},
      {"1234", 4, 0},
      {"12345678", 8, 0},
      {"123456789", 9, 0},
      {"0.5", 3, 1},
      {"-0.5", 4, 1},
      {"0.5e-3", 6, 1},
      {"10E+2", 5, 1},
      {"1e5", 3, 1},
      {"1E5", 3, 1},
      {"0e0", 3, 1},
      {"-1.25e+10", 9, 1},
      {"1.0", 3, 1},
      {"1e0", 3, 1},
      {"12345678.12345678e12345678", 26, 1},
      // Terminators end the number before themselves.
      {"1,", 1, 0},
      {"1:", 1, 0},
      {"1}", 1, 0},
      {"1]", 1, 0},
      {"1 ", 1, 0},
      {"1\t", 1, 0},
      {"1\n", 1, 0},
      {"1\r", 1, 0},
      {"1.5:", 3, 1},
      {"123456789,", 9, 0},
      // Refused.
      {"+1", 0, 0},
      {".5", 0, 0},
      {"01", 0, 0},
      {"-01", 0, 0},
      {"00", 0, 0},
      {"1.", 0, 0},
      {"1.e5", 0, 0},
      {"1e", 0, 0},
      {"1e+", 0, 0},
      {"1E-", 0, 0},
      {"-", 0, 0},
      {"--1", 0, 0},
      {"- 1", 0, 0},
      {"-a", 0, 0},
      {"1x", 0, 0},
      {"0x1", 0, 0},
      {"1.5.3", 0, 0},
      {"1e5e5", 0, 0},
      {"1e5.0", 0, 0},
      {"1\"", 0, 0},
      {"1/", 0, 0},
      {"1[", 0, 0},
      {"1{", 0, 0},
      {"NaN", 0, 0},
      {"Infinity", 0, 0},
      {"-Infinity", 0, 0},
      {"1\f", 0, 0},
      {"123456789x", 0, 0},
      {"1.23456789x", 0, 0},
      {"12345678901234567890a", 0, 0},
  };
  for (const Shape &c : cases) {
    exact_text t(c.text);
    // Converts to 1 or 0 in the comparisons, the results the scanners give for accepted and
    // refused texts.
    bool ok = c.end != 0;
    size_t pos = 0;
    uint32_t is_float = k_untouched_kind;
    EXPECT_EQ(zrn_json_number_shape(t.data(), t.size(), &pos, &is_float), ok) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
    EXPECT_EQ(is_float, ok ? c.is_float : k_untouched_kind) << c.text;

    // The call above moved the position if it succeeded, so it must go back to the start for the
    // next scanner.
    pos = 0;
    EXPECT_EQ(zrn_json_number(t.data(), t.size(), &pos), ok) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;

    Outputs o = scan(c.text);
    EXPECT_EQ(o.result, ok) << c.text;
    EXPECT_EQ(o.pos, c.end) << c.text;
    // Shape doesn't tell INT from BIG, so only float against integer is compared here. The later
    // tests check the exact kinds and values.
    if (ok) {
      EXPECT_EQ(o.kind == ZRN_JSON_NUM_FLOAT, c.is_float == 1) << c.text;
    } else {
      EXPECT_EQ(o.kind, k_untouched_kind) << c.text;
      EXPECT_EQ(o.ival, k_untouched_int) << c.text;
      EXPECT_EQ(bits(o.dval), k_untouched_bits) << c.text;
    }
  }
}

TEST(JsonNumber, StartsAtItsOffset) {
  // "-12" fills bytes 1 to 3, so the position ends on the comma at 4.
  Outputs o = scan("[-12, 3]", 1);
  ASSERT_EQ(o.result, 1);
  EXPECT_EQ(o.pos, 4u);
  EXPECT_EQ(o.kind, ZRN_JSON_NUM_INT);
  EXPECT_EQ(o.ival, -12);
  EXPECT_EQ(scan("[1]", 3).result, 0);  // at the end
  EXPECT_EQ(scan("[1]", 9).result, 0);  // past it

  exact_text t("12");
  size_t pos = 0;
  // The three value outputs may be null and the position still advances; a null position or text
  // is refused.
  EXPECT_EQ(zrn_json_number_scan(t.data(), t.size(), &pos, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(pos, 2u);
  EXPECT_EQ(zrn_json_number_scan(t.data(), t.size(), nullptr, nullptr, nullptr, nullptr), 0);
  pos = 0;
  EXPECT_EQ(zrn_json_number_scan(nullptr, 2, &pos, nullptr, nullptr, nullptr), 0);
}

struct Integer {
  std::string text;
  int64_t value;
};

TEST(JsonNumber, IntegersUpToTheSigned64BitEdges) {
  // The negative range reaches one further than the positive: 9223372036854775808 fits only with a
  // minus sign. "-0" is an integer and loses its sign, unlike "-0.0", which stays a float with the
  // sign bit set.
  const Integer cases[] = {
      {"0", 0},
      {"-0", 0},
      {"42", 42},
      {"-999", -999},
      {"1000", 1000},
      {"12345678", 12345678},
      {"123456789", 123456789},
      {"1234567890123456789", 1234567890123456789},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775807", -INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
  };
  for (const Integer &c : cases) {
    Outputs o = scan(c.text);
    ASSERT_EQ(o.result, 1) << c.text;
    EXPECT_EQ(o.kind, ZRN_JSON_NUM_INT) << c.text;
    EXPECT_EQ(o.ival, c.value) << c.text;
    EXPECT_EQ(bits(o.dval), k_untouched_bits) << c.text;  // dval only for the other kinds
  }
}

struct Valued {
  std::string text;
  uint32_t kind;
  uint64_t bits;
};

// The position must reach the end of the text, so rows used here can't carry a terminator such as
// a comma.
void expect_values(const Valued *begin, const Valued *end) {
  for (const Valued *c = begin; c < end; ++c) {
    Outputs o = scan(c->text);
    ASSERT_EQ(o.result, 1) << c->text;
    EXPECT_EQ(o.pos, c->text.size()) << c->text;
    EXPECT_EQ(o.kind, c->kind) << c->text;
    EXPECT_EQ(bits(o.dval), c->bits) << c->text << " read as " << o.dval;
    EXPECT_EQ(o.ival, k_untouched_int) << c->text;  // ival only for ZRN_JSON_NUM_INT
  }
}

TEST(JsonNumber, BigIntegersAndFloats) {
  // A fraction or an exponent makes a number FLOAT even if its value is whole, as in "1e0".
  // Integers outside the signed 64-bit range become BIG with the nearest double, so
  // -9223372036854775809 reads as -2^63. Too large a float is accepted as infinity, and 4.9e-324
  // is the smallest subnormal, whose bit pattern is 1.
  const Valued cases[] = {
      {"9223372036854775808", ZRN_JSON_NUM_BIG, bits(9223372036854775808.0)},
      {"-9223372036854775809", ZRN_JSON_NUM_BIG, bits(-9223372036854775808.0)},
      {"18446744073709551615", ZRN_JSON_NUM_BIG, bits(18446744073709551615.0)},
      {"18446744073709551616", ZRN_JSON_NUM_BIG, bits(18446744073709551616.0)},
      // Values that wrap to something small in 64 bits must still be BIG.
      {"36893488147419103232", ZRN_JSON_NUM_BIG, bits(36893488147419103232.0)},
      {"100000000000000000000", ZRN_JSON_NUM_BIG, bits(1e20)},
      {"-100000000000000000000", ZRN_JSON_NUM_BIG, bits(-1e20)},
      {"18446744073699999999", ZRN_JSON_NUM_BIG, bits(18446744073699999999.0)},
      {"-0.0", ZRN_JSON_NUM_FLOAT, k_neg_zero},
      {"1.0", ZRN_JSON_NUM_FLOAT, bits(1.0)},
      {"1e0", ZRN_JSON_NUM_FLOAT, bits(1.0)},
      {"0.1", ZRN_JSON_NUM_FLOAT, bits(0.1)},
      {"-2.5E-3", ZRN_JSON_NUM_FLOAT, bits(-2.5e-3)},
      {"1e308", ZRN_JSON_NUM_FLOAT, bits(1e308)},
      {"1e309", ZRN_JSON_NUM_FLOAT, k_pos_inf},
      {"-1e309", ZRN_JSON_NUM_FLOAT, k_neg_inf},
      {"4.9e-324", ZRN_JSON_NUM_FLOAT, 1},
      {"1e-400", ZRN_JSON_NUM_FLOAT, 0},
      {"12345678901234567890e-5", ZRN_JSON_NUM_FLOAT, bits(123456789012345.67890)},
  };
  expect_values(std::begin(cases), std::end(cases));
}

// Texts longer than the float reader's working room are still converted,
// correctly rounded; none is reported as 0 unless its value rounds to 0.
TEST(JsonNumber, LongTextsKeepTheirValue) {
  const std::string zeros90(90, '0'), zeros400(400, '0');
  // Neither the digits nor the exponent alone decides the size. With 80 zeros after the point,
  // "1e400" stands for 10^(400 - 81) = 10^319, which overflows to infinity, while "1e-300" gives
  // 10^-381 and rounds to 0. Digits that are all zero stay 0 under any exponent, even one too long
  // for 64 bits.
  const Valued cases[] = {
      {"1" + std::string(99, '0'), ZRN_JSON_NUM_BIG, 0x547d42aea2879f2eull},
      {"0." + zeros90 + "1", ZRN_JSON_NUM_FLOAT, 0x2d0a12f5a0f4e3e5ull},
      {"-0." + zeros90 + "1", ZRN_JSON_NUM_FLOAT, 0xad0a12f5a0f4e3e5ull},
      {"123456789123456789123456789123456789123456789123456789123456789123456789123456789"
       "123456789123456789123456789",
       ZRN_JSON_NUM_BIG, 0x562aea1d6aad1a0bull},
      // Out of range only through the digits' count, not the exponent.
      {"1" + zeros400, ZRN_JSON_NUM_BIG, k_pos_inf},
      {"-1" + zeros400, ZRN_JSON_NUM_BIG, k_neg_inf},
      {"0." + zeros400 + "1", ZRN_JSON_NUM_FLOAT, 0},
      {"0." + std::string(80, '0') + "1e-300", ZRN_JSON_NUM_FLOAT, 0},
      {"0." + std::string(80, '0') + "1e400", ZRN_JSON_NUM_FLOAT, k_pos_inf},
      {"-0." + zeros400 + "1e5000", ZRN_JSON_NUM_FLOAT, k_neg_inf},
      {"0." + zeros400 + "0e99999999999999999999", ZRN_JSON_NUM_FLOAT, 0},
      // Subnormal results.
      {std::string(90, '1') + "e-400", ZRN_JSON_NUM_FLOAT, 0x20b9db73605ull},
      {"2." + std::string(100, '2') + "e-308", ZRN_JSON_NUM_FLOAT, 0xffac027560561ull},
      {std::string(90, '1') + "e-300", ZRN_JSON_NUM_FLOAT, 0x1422b3e480becfc0ull},
      // 2^53 + 1 is a tie that rounds down; a 1 eight hundred digits later
      // breaks it upwards, which a reader cutting the text would miss.
      {"9007199254740993." + std::string(800, '0') + "1", ZRN_JSON_NUM_FLOAT, 0x4340000000000001ull},
      {"9007199254740993." + std::string(800, '0'), ZRN_JSON_NUM_FLOAT, 0x4340000000000000ull},
  };
  expect_values(std::begin(cases), std::end(cases));
}

// Random digit runs of every length through the short, eight-at-a-time and
// digit-by-digit paths, against 128-bit arithmetic.
TEST(JsonNumber, IntegerKindsAgreeWithWideArithmetic) {
  // The fixed seed produces the same texts on every run, so a failure can be repeated.
  std::mt19937_64 rng(99);
  const unsigned __int128 max64 = ~uint64_t{0};
  for (int round = 0; round < 50000; ++round) {
    bool negative = rng() % 2;
    // Lengths run from 1 to 24 digits, which covers both sides of the 19 and 20 digits where the
    // 64-bit limits lie.
    size_t n = 1 + rng() % 24;
    // The first digit is never 0, because a leading zero would make a longer number invalid.
    std::string digits(1, static_cast<char>('1' + rng() % 9));
    for (size_t k = 1; k < n; ++k) digits += static_cast<char>('0' + rng() % 10);
    // About one round in eight uses only nines. Nineteen of them exceed the signed range but still
    // fit 64 unsigned bits; twenty fit neither.
    if (rng() % 8 == 0) digits = std::string(n, '9');
    // Half of the texts end in a comma, which must stop the number without being consumed.
    std::string text = (negative ? "-" : "") + digits + (rng() % 2 ? "," : "");
    unsigned __int128 value = 0;
    bool overflow = false;
    for (char c : digits) {
      value = value * 10 + static_cast<unsigned>(c - '0');
      if (value > max64) overflow = true;
      // Once past 2^64 - 1 the value is pinned to 2^64. That is above both limits below, and the
      // next multiplication by 10 can't overflow 128 bits.
      if (overflow) value = max64 + 1;
    }
    using u128 = unsigned __int128;
    // The largest magnitude that is still INT: 2^63 with a minus sign, 2^63 - 1 without.
    u128 limit = (u128{1} << 63) - (negative ? 0 : 1);
    Outputs o = scan(text);
    ASSERT_EQ(o.result, 1) << text;
    ASSERT_EQ(o.pos, (negative ? 1 : 0) + digits.size()) << text;
    if (value <= limit) {
      ASSERT_EQ(o.kind, ZRN_JSON_NUM_INT) << text;
      // The negation is done unsigned, since -2^63 has no positive counterpart in int64_t: 0 -
      // 2^63 wraps to 2^63, which converts to INT64_MIN.
      int64_t expected =
          negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(value)) : static_cast<int64_t>(value);
      ASSERT_EQ(o.ival, expected) << text;
    } else {
      ASSERT_EQ(o.kind, ZRN_JSON_NUM_BIG) << text;
      // stod stops at the comma by itself, and 24 digits are far below the size at which it would
      // throw.
      ASSERT_EQ(o.dval, std::stod(text)) << text;
    }
  }
}

}  // namespace
