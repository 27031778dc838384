/*
 * Checks zrn_num_i64, which reads an int64_t from a text and its length and answers 0 for success
 * or 1 for failure. Most tests hand a table to one of two helpers: one wants the exact value, the
 * other wants a refusal that leaves the output alone. Both preset the output to a marker, so a
 * missing or unwanted write shows up. The last two tests call the reader directly, for null
 * arguments and for a length shorter than the text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vozarezaz.h"

namespace {

constexpr int64_t k_max = INT64_MAX, k_min = INT64_MIN;
// No table expects this value, so a reader that answers 0 without writing still fails the value
// check.
constexpr int64_t k_untouched = 0x5A5A5A5A5A5A5A5A;

struct Reads {
  std::string text;
  int64_t value;
};

void expect_reads(const Reads *begin, const Reads *end) {
  for (const Reads *c = begin; c < end; ++c) {
    int64_t v = k_untouched;
    EXPECT_EQ(zrn_num_i64(c->text.data(), c->text.size(), &v), 0) << c->text;
    EXPECT_EQ(v, c->value) << c->text;
  }
}

// Failure answers 1 and leaves out as it was.
void expect_fails(const std::string *begin, const std::string *end) {
  for (const std::string *t = begin; t < end; ++t) {
    int64_t v = k_untouched;
    EXPECT_EQ(zrn_num_i64(t->data(), t->size(), &v), 1) << *t;
    EXPECT_EQ(v, k_untouched) << *t;
  }
}

#define EXPECT_READS(cases) expect_reads(std::begin(cases), std::end(cases))
#define EXPECT_FAILS(cases) expect_fails(std::begin(cases), std::end(cases))

TEST(NumI64, DecimalsAndSeparators) {
  // Underscores and commas are dropped wherever these cases put them, even at the start or end,
  // but a digit must remain: "1,,," is 1 while "," is refused below.
  const Reads cases[] = {
      {"0", 0},        {"-0", 0},         {"+5", 5}, {"42", 42},  {"-12", -12},     {"1_000", 1000},
      {"1,000", 1000}, {"1_0,0_0", 1000}, {"_1", 1}, {"1,,,", 1}, {"+1,000", 1000},
  };
  EXPECT_READS(cases);
  const std::string fails[] = {"",    "-",   "+",  "_",   ",",   "1.0",  "1e3", " 1",  "1 ",
                               "--1", "+-1", "1-", "abc", "0.5", ".inf", "1.",  "12a", "١"};
  EXPECT_FAILS(fails);
}

TEST(NumI64, Bases) {
  // A bare leading zero means octal if the digits allow it, so "017" is 1*8+7 = 15, and falls back
  // to decimal otherwise, so "019" is 19. After "0o" there is no fallback and "0o19" fails.
  const Reads cases[] = {
      {"0x1F", 31},   {"-0x1F", -31}, {"0X1f", 31}, {"0x_1F", 31}, {"+0xff", 255}, {"0o17", 15},
      {"-0o17", -15}, {"0o0", 0},     {"017", 15},  {"-017", -15}, {"0_17", 15},   {"007", 7},
      {"00", 0},      {"08", 8},      {"019", 19},  {"-019", -19}, {"0_19", 19},   {"0b101", 5},
      {"0B101", 5},   {"-0b101", -5}, {"0b1_0", 2},
  };
  EXPECT_READS(cases);
  const std::string fails[] = {"0x",   "0xg", "0x1.5", "0o",   "0o19", "0o8", "0O17", "0b",
                               "0b12", "0b2", "017.5", "0x-1", "0x+1", "0.",  "0e1"};
  EXPECT_FAILS(fails);
}

TEST(NumI64, Sexagesimal) {
  // Fields are folded in base 60: 190*3600 + 20*60 + 30 = 685230. Later fields may exceed 59, so
  // "1:75" is 60+75 = 135, and the sign covers the whole sum.
  const Reads cases[] = {
      {"1:30", 90}, {"-1:30", -90}, {"+1:30", 90}, {"190:20:30", 685230}, {"-190:20:30", -685230},
      {"0:59", 59}, {"0:0:0", 0},   {"1:75", 135}, {"1_000:30", 60030},   {"01:02:03", 3723},
  };
  EXPECT_READS(cases);
  const std::string fails[] = {"1:x",    "1:",     ":30",   "1::30", "1:2:3:4", "1:30.5",
                               "1.5:30", "0x1:30", "1:-30", "1:+30", "1:3e1",   ":"};
  EXPECT_FAILS(fails);
}

TEST(NumI64, RangeEdges) {
  // A magnitude of 2^63 fits only with a minus sign. In base 60, 2562047788015215:30:07 lands
  // exactly on k_max, so one second more needs the negative side.
  const Reads cases[] = {
      {"9223372036854775807", k_max},         {"-9223372036854775808", k_min},
      {"9_223_372_036_854_775_807", k_max},   {"0x7FFFFFFFFFFFFFFF", k_max},
      {"-0x8000000000000000", k_min},         {"0b" + std::string(63, '1'), k_max},
      {"-0b1" + std::string(63, '0'), k_min}, {"0777777777777777777777", k_max},
      {"-01000000000000000000000", k_min},    {"0o777777777777777777777", k_max},
      {"2562047788015215:30:07", k_max},      {"-2562047788015215:30:08", k_min},
      {"153722867280912930:7", k_max},
  };
  EXPECT_READS(cases);
  const std::string fails[] = {
      "9223372036854775808",
      "-9223372036854775809",
      "18446744073709551616",
      "18446744073709551617",
      "99999999999999999999",
      "0x8000000000000000",
      "0xFFFFFFFFFFFFFFFF",
      "0x10000000000000000",
      "-0x8000000000000001",
      "0b1" + std::string(63, '0'),
      "01000000000000000000000",
      "0o1000000000000000000000",
      "2562047788015215:30:08",
      "-2562047788015215:30:09",
      "99999999999999999999:1",
      // 307445734561825861 * 60 wraps around 2^64 to 44: overflow must not wrap.
      "307445734561825861:0",
      "3074457345618258602:0:0",
  };
  EXPECT_FAILS(fails);
}

TEST(NumI64, WorkingTextHolds79Bytes) {
  // 77 zeros and "19" make 79 characters. Separators do not count towards the limit, as the third
  // case passes with four of them added, but leading zeros do.
  const std::string digits79 = std::string(77, '0') + "19";
  const Reads cases[] = {
      {digits79, 19},
      {std::string(78, '0') + "7", 7},  // leading-zero octal
      {"_" + digits79 + ",,,", 19},
  };
  EXPECT_READS(cases);
  const std::string fails[] = {
      std::string(78, '0') + "19",
      std::string(79, '0') + "1",
      std::string(40, '0') + "_" + std::string(38, '0') + "19",
      std::string(5000, '0') + "1",
  };
  EXPECT_FAILS(fails);
}

TEST(NumI64, NullArguments) {
  int64_t v = k_untouched;
  // The output is checked once after both calls, so neither a null text nor a zero length may
  // write to it.
  EXPECT_EQ(zrn_num_i64(nullptr, 3, &v), 1);
  EXPECT_EQ(zrn_num_i64("12", 0, &v), 1);
  EXPECT_EQ(v, k_untouched);
  EXPECT_EQ(zrn_num_i64("12", 2, nullptr), 1);
}

TEST(NumI64, ReadsOnlyTheGivenLength) {
  int64_t v = 0;
  EXPECT_EQ(zrn_num_i64("123", 2, &v), 0);
  EXPECT_EQ(v, 12);
}

}  // namespace
