/*
 * Checks the two readers of truthy words against one table, giving each text its expected result
 * with exact and with folded case. Falsy words and unknown texts both expect 0, so a 0 does not
 * tell them apart.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "vozarezaz.h"

namespace {

struct Case {
  const char *text;
  int exact, folded;  // zrn_num_bool, zrn_num_bool_ci
};

TEST(NumBool, TruthyWords) {
  const Case cases[] = {
      {"y", 1, 1},    {"Y", 1, 1},     {"on", 1, 1},   {"On", 1, 1},    {"ON", 1, 1},    {"oN", 0, 1},
      {"yes", 1, 1},  {"Yes", 1, 1},   {"YES", 1, 1},  {"yEs", 0, 1},   {"true", 1, 1},  {"True", 1, 1},
      {"TRUE", 1, 1}, {"tRUE", 0, 1},  {"TrUe", 0, 1}, {"false", 0, 0}, {"no", 0, 0},    {"n", 0, 0},
      {"off", 0, 0},  {"", 0, 0},      {"ye", 0, 0},   {"yess", 0, 0},  {"true ", 0, 0}, {" y", 0, 0},
      {"1", 0, 0},    {"truex", 0, 0},
  };
  for (const Case &c : cases) {
    size_t len = std::strlen(c.text);
    EXPECT_EQ(zrn_num_bool(c.text, len), c.exact) << c.text;
    EXPECT_EQ(zrn_num_bool_ci(c.text, len), c.folded) << c.text;
  }
}

// The length decides, not a terminator: four bytes of "yes\0" include the NUL and fail, while four
// bytes of "trueee" are just "true".
TEST(NumBool, LengthAndNull) {
  EXPECT_EQ(zrn_num_bool("yes\0", 4), 0);
  EXPECT_EQ(zrn_num_bool_ci("yes\0", 4), 0);
  EXPECT_EQ(zrn_num_bool("trueee", 4), 1);
  EXPECT_EQ(zrn_num_bool_ci("TRUEEE", 4), 1);
  EXPECT_EQ(zrn_num_bool(nullptr, 4), 0);
  EXPECT_EQ(zrn_num_bool_ci(nullptr, 4), 0);
  // Only A-Z fold: '\x99' is not a case of 'y'.
  EXPECT_EQ(zrn_num_bool_ci("\x99", 1), 0);
  EXPECT_EQ(zrn_num_bool_ci("Y\xc5", 2), 0);
}

}  // namespace
