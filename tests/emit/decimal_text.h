// Reading a decimal text back into its significant digits, for comparing
// our texts with the standard library's.
#pragma once

#include <string>

// Significant digits without leading or trailing zeros, and the power of
// ten of the first one: 0.00123 -> {"123", -3}.
struct decimal_digits {
  std::string digits;
  int exponent = 0;
  bool operator==(const decimal_digits &) const = default;
};

// Accepts fixed ("-12.5") and scientific ("1.25e+01") texts alike.
inline decimal_digits parse_decimal(const std::string &text) {
  decimal_digits d;
  size_t i = text[0] == '-' ? 1 : 0;
  int point = -1;  // digits seen before the '.'
  int seen = 0;
  int first = -1;  // index among all digits of the first non-zero one
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      point = seen;
      continue;
    }
    if (text[i] != '0' && first < 0) first = seen;
    if (first >= 0) d.digits += text[i];
    ++seen;
  }
  if (point < 0) point = seen;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) return d;  // zero
  int exp = i < text.size() ? std::stoi(text.substr(i + 1)) : 0;
  d.exponent = exp + point - first - 1;
  return d;
}
