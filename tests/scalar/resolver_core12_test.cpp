/*
 * Checks the core12 resolver with tables of texts and the tags they must get, run through
 * expect_tags. This schema is narrower than compat11: separators, base 60, binary and dates all
 * end up as strings here, and words match in fixed spellings.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "scalar/schema.h"

namespace {

struct Case {
  std::string_view text;
  zarnel_tag_id tag;
};

constexpr zarnel_tag_id S = ZARNEL_TAG_STR, I = ZARNEL_TAG_INT, F = ZARNEL_TAG_FLOAT, B = ZARNEL_TAG_BOOL,
                        N = ZARNEL_TAG_NULL;

void expect_tags(const Case *begin, const Case *end) {
  for (const Case *c = begin; c < end; ++c)
    EXPECT_EQ(core12(nullptr, c->text.data(), c->text.size()), c->tag) << '\'' << c->text << '\'';
}

#define EXPECT_TAGS(cases) expect_tags(std::begin(cases), std::end(cases))

TEST(Core12, NullAndWords) {
  // Lower case, capitalised and upper case are the three accepted spellings, so "nULL" is a
  // string, and so are "yes" and "off".
  const Case cases[] = {
      {"", N},       {"~", N},    {"~~", S},    {"~ ", S},    {"null", N},  {"Null", N},
      {"NULL", N},   {"nULL", S}, {"nul", S},   {"nulls", S}, {"true", B},  {"True", B},
      {"TRUE", B},   {"tRUE", S}, {"false", B}, {"False", B}, {"FALSE", B}, {"fALSE", S},
      {"falsey", S}, {"yes", S},  {"Y", S},     {"y", S},     {"no", S},    {"n", S},
      {"off", S},    {"on", S},   {"hello", S}, {"Nope", S},  {"t", S},
  };
  EXPECT_TAGS(cases);
}

TEST(Core12, FloatSpecials) {
  // Infinity may carry a sign but not-a-number may not: "-.Inf" is a float and "-.nan" a string.
  const Case cases[] = {
      {".inf", F}, {".Inf", F},  {".INF", F}, {"+.inf", F}, {"-.Inf", F}, {"-.INF", F},
      {".iNf", S}, {".nan", F},  {".NaN", F}, {".NAN", F},  {"-.nan", S}, {"+.NaN", S},
      {".nAn", S}, {".infx", S}, {"inf", S},  {"-inf", S},  {".in", S},   {"..inf", S},
  };
  EXPECT_TAGS(cases);
}

TEST(Core12, PrefixedIntegers) {
  // The hex prefix works in both cases, the octal one in lower case alone. A sign may precede
  // either.
  const Case cases[] = {
      {"0x1F", I}, {"0X1f", I},  {"-0x1F", I}, {"+0xab", I}, {"0x", S},   {"0X", S},
      {"0xg", S},  {"0x1.5", S}, {"0x_1", S},  {"0o17", I},  {"-0o7", I}, {"0o", S},
      {"0o8", S},  {"0O17", S},  {"0o1_7", S}, {"0b101", S}, {"-0x", S},
  };
  EXPECT_TAGS(cases);
}

TEST(Core12, Decimals) {
  // The tag follows the form and not the range: 9223372036854775808 is 2^63, one above the largest
  // int64_t, and still resolves to int.
  const Case cases[] = {
      {"0", I},     {"-0", I},    {"007", I},   {"+5", I},         {"-12", I},   {"9223372036854775808", I},
      {"1.", F},    {".5", F},    {"-.5", F},   {"1e5", F},        {"1E+5", F},  {"1.5E-3", F},
      {"1.e5", F},  {"0.1", F},   {"+", S},     {"-", S},          {".", S},     {"-.", S},
      {"+-1", S},   {"1_000", S}, {"1,000", S}, {"1e", S},         {"1e+", S},   {"1.2.3", S},
      {".e5", S},   {"e5", S},    {"1e5.0", S}, {"1e5e5", S},      {"1e+-5", S}, {"1:30", S},
      {"12abc", S}, {" 1", S},    {"1 ", S},    {"2001-12-14", S},
  };
  EXPECT_TAGS(cases);
}

}  // namespace
