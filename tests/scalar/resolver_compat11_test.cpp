/*
 * Checks the compat11 resolver, which picks a tag for a scalar from its characters alone. Each
 * test lists texts with the tag they must get, and expect_tags runs the resolver over the list. A
 * text that comes close to a special form but misses it falls back to the string tag, so the
 * tables pair accepted spellings with near misses.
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
                        N = ZARNEL_TAG_NULL, T = ZARNEL_TAG_TIMESTAMP;

// The resolver gets a null user pointer here. The quotes in the failure message make empty texts
// and trailing blanks visible.
void expect_tags(const Case *begin, const Case *end) {
  for (const Case *c = begin; c < end; ++c)
    EXPECT_EQ(compat11(nullptr, c->text.data(), c->text.size()), c->tag) << '\'' << c->text << '\'';
}

#define EXPECT_TAGS(cases) expect_tags(std::begin(cases), std::end(cases))

TEST(Compat11, NullBoolMergeValue) {
  // Words match in any mix of cases, so "yEs" and "tRUE" are booleans, but the whole text must
  // match: "ye" and "yess" are strings. The empty text counts as null.
  const Case cases[] = {
      {"", N},
      {"~", N},
      {"~~", S},
      {"null", N},
      {"NuLl", N},
      {"NULL", N},
      {"nul", S},
      {"y", B},
      {"Y", B},
      {"n", B},
      {"N", B},
      {"yes", B},
      {"Yes", B},
      {"yEs", B},
      {"no", B},
      {"NO", B},
      {"on", B},
      {"On", B},
      {"off", B},
      {"OFF", B},
      {"oFF", B},
      {"true", B},
      {"tRUE", B},
      {"false", B},
      {"FALSE", B},
      {"ye", S},
      {"yess", S},
      {"of", S},
      {"o", S},
      {"t", S},
      {"falsey", S},
      {"=", ZARNEL_TAG_VALUE},
      {"<<", ZARNEL_TAG_MERGE},
      {"<<<", S},
      {"<", S},
      {"==", S},
      {"+", S},
      {"-", S},
      {"hello", S},
      {"x1", S},
  };
  EXPECT_TAGS(cases);
}

TEST(Compat11, Timestamps) {
  // The year takes four digits, while month, day, hour and minute may have one. A time needs
  // two-digit seconds, so "21:59" alone makes the text a string. Blanks may end a time without a
  // zone, but not one that ends in "Z".
  const Case cases[] = {
      {"2001-12-14", T},
      {"2001-1-2", T},
      {"-2001-12-14", T},
      {"2001-12-14t21:59:43.10-05:00", T},
      {"2001-12-14 21:59:43.10 Z", T},
      {"2001-12-14T21:59:43Z", T},
      {"2001-12-14 21:59:43", T},
      {"2001-12-14 1:2:03", T},
      {"2001-12-14 21:59:43   ", T},
      {"2001-12-14 21:59:43 +5", T},
      {"2001-12-14 21:59:43-0500", T},
      {"2001-12-14 21:59:43.123456789 -05:30", T},
      {"2001-12-14 21:59", S},
      {"2001-12-14T", S},
      {"2001-12-14 21:59:43.", S},
      {"2001-12-14 21:59:4", S},
      {"2001-12-14 21:59:433", S},
      {"2001-12-14 21:59:43 z", S},
      {"2001-12-14 21:59:43Z ", S},
      {"2001-12-14 21:59:43+05:000", S},
      {"2001-12-14 21:59:43+0:5", S},
      {"2001-12-14 21:59:43+", S},
      {"2001-12-14  21:59:43", S},
      {"2001-12-14x", S},
      {"2001-123-14", S},
      {"2001-12-145", S},
      {"201-12-14", S},
      {"20011-12-14", S},
      {"2001-12", S},
  };
  EXPECT_TAGS(cases);
}

TEST(Compat11, FloatSpecials) {
  const Case cases[] = {
      {".inf", F}, {".iNf", F},  {"-.INF", F},     {"+.inf", F}, {".nan", F}, {"+.nan", F},
      {".NaN", F}, {"-.nAN", F}, {".infinity", S}, {".in", S},   {".5", F},   {".", S},
  };
  EXPECT_TAGS(cases);
}

TEST(Compat11, Sexagesimal) {
  // Fields after the first must stay below 60, so "1:60" is a string, although zrn_num_i64 itself
  // would read such a field. A dot after the last field turns the result into a float, even with
  // no digits behind it, as in "1:30.".
  const Case cases[] = {
      {"1:30", I},     {"-1:30", I},    {"+1:30", I},   {"190:20:30", I}, {"1:5", I},     {"0:30", I},
      {"1_000:30", I}, {"1__:30", I},   {"1:59:59", I}, {"1:30.5", F},    {"-1:30.5", F}, {"1:30.", F},
      {"1:30.5_0", F}, {"1:2:3.25", F}, {"1:60", S},    {"1:99", S},      {"1:2:3:4", S}, {"1:300", S},
      {"1:", S},       {":30", S},      {"1::30", S},   {"1:3_0", S},     {"1.5:30", S},  {"_1:30", S},
      {"1:30.5.5", S}, {"1:30e5", S},   {"1:30,5", S},
  };
  EXPECT_TAGS(cases);
}

TEST(Compat11, PrefixedAndOctalIntegers) {
  // The two prefixes treat separators differently: "0x_1F" is an integer, but "0b_1" is a string
  // because a binary digit must follow the prefix at once. A leading zero does not demand octal
  // digits, so "019" stays an integer.
  const Case cases[] = {
      {"0b101", I}, {"0B1", I},  {"-0b101", I}, {"0b1_0", I}, {"0b1_", I},  {"0b_1", S},  {"0b12", S},
      {"0b", S},    {"0b,1", S}, {"0x_1F", I},  {"0x1F", I},  {"0X1f", I},  {"0x1_F", I}, {"0x__1", I},
      {"-0x1F", I}, {"0x", S},   {"0x_", S},    {"0xg", S},   {"0x1.5", S}, {"0x,1", S},  {"0", I},
      {"-0", I},    {"00", I},   {"0_", I},     {"017", I},   {"0_17", I},  {"0_7,7", I}, {"019", I},
      {"08", I},    {"00_8", I}, {"0o17", S},   {"0.", F},    {"0.5", F},   {"0e5", F},   {"07.5", F},
  };
  EXPECT_TAGS(cases);
}

TEST(Compat11, Decimals) {
  // Separators are accepted in the whole part and underscores also after the dot, but the exponent
  // takes bare digits: "1_000.5" is a float and "1e_5" a string.
  const Case cases[] = {
      {"1,000", I},   {"1_000", I}, {"+1,000", I},     {"_1", I},   {",5", I},    {"1,,,", I},
      {"1_000.5", F}, {"1e5", F},   {"1,000.5e-3", F}, {"1._5", F}, {"1.e5", F},  {"1e_5", S},
      {"1e5_", S},    {"1e,5", S},  {",", S},          {"_", S},    {"1.2.3", S}, {"1..5", S},
      {"1e", S},      {"1e+", S},   {"12abc", S},      {"1 ", S},   {"yes!", S},  {"e5", S},
  };
  EXPECT_TAGS(cases);
}

}  // namespace
