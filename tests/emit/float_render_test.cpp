// The text layout: fixed notation from p = -3 to p = 16, scientific outside,
// and always a '.'.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "emit/d2s.h"

namespace {

// Compares the exact characters of zrn_d2s_shortest with tables of value and expected text.
// shortest turns the buffer and the returned length into a string for the tables. The last test
// reads the buffer directly, because there the point is that it stays untouched.
struct render_case {
  double value;
  const char *text;
};

// The string is built from the returned length, so no terminating zero is relied on, and a result
// of 0 would give an empty string.
std::string shortest(double x) {
  char out[ZRN_D2S_MAX];
  return std::string(out, zrn_d2s_shortest(out, x));
}

TEST(FloatRender, EdgeCases) {
  // 1e16 and 2^53 lie on either side of the switch: the first has 17 digits before the point and
  // turns scientific, the second has 16 and stays fixed. The exponent carries a sign and at least
  // two digits, as in e-05.
  const render_case cases[] = {
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {2.0, "2.0"},
      {-2.5, "-2.5"},
      {100.0, "100.0"},
      {123.45, "123.45"},
      {1e16, "1.0e+16"},
      {9007199254740992.0, "9007199254740992.0"},
      {0.0001, "0.0001"},
      {0.00001, "1.0e-05"},
      {1.5e20, "1.5e+20"},
      {1e100, "1.0e+100"},
      {-1e-100, "-1.0e-100"},
      {5e-324, "5.0e-324"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {DBL_MAX, "1.7976931348623157e+308"},
      {-DBL_MAX, "-1.7976931348623157e+308"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
  };
  for (const render_case &c : cases) EXPECT_EQ(shortest(c.value), c.text) << c.text;
}

// p is the count of digits before the point: 0.0005 has p = -3, 1.0e+16
// has p = 17.
TEST(FloatRender, FixedFromPMinus3ToP16) {
  // In fixed notation a negative p is the number of zeros after the point: 0.0005 has three. At
  // the other end 1e15 has a single digit, and the other fifteen places are filled with zeros.
  const render_case cases[] = {
      {0.0005, "0.0005"},                               // p = -3
      {0.000123, "0.000123"},                           // p = -3
      {-0.00005, "-5.0e-05"},                           // p = -4
      {0.0000123, "1.23e-05"},                          // p = -4
      {0.5, "0.5"},                                     // p = 0
      {1.0, "1.0"},                                     // p = 1
      {1e15, "1000000000000000.0"},                     // p = 16, one digit
      {1234567890123456.0, "1234567890123456.0"},       // p = 16, n = 16
      {1234567890123456.8, "1234567890123456.8"},       // p = 16, n = 17
      {9999999999999998.0, "9999999999999998.0"},       // p = 16
      {12345678901234568.0, "1.2345678901234568e+16"},  // p = 17
      {-1e17, "-1.0e+17"},                              // p = 18
  };
  for (const render_case &c : cases) EXPECT_EQ(shortest(c.value), c.text) << c.text;
}

TEST(FloatRender, InfinityAndNanWriteNothing) {
  const double none[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), -std::nan("")};
  for (double x : none) {
    char out[ZRN_D2S_MAX];
    // The fill shows that a result of 0 also means an untouched buffer, so a caller has to supply
    // its own text for these values.
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(zrn_d2s_shortest(out, x), 0u);
    EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, '#'));
  }
}

}  // namespace
