// Long number texts for the float reader's tests, and their plain form for strtod.
#pragma once

#include <cstddef>
#include <string>

// n digits of a fixed pseudo-random sequence.
inline std::string long_digits(size_t n) {
  std::string d;
  for (size_t i = 0; i < n; ++i) d += static_cast<char>('0' + (i * 7 + i / 13) % 10);
  return d;
}

// The text without the '_' and ',' separators that YAML 1.1 numbers may hold.
inline std::string without_separators(const std::string &text) {
  std::string kept;
  for (char c : text)
    if (c != '_' && c != ',') kept += c;
  return kept;
}
