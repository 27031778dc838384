// Byte strings in UTF-16 and UTF-32 from code units, for the input tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline std::string units16(const std::vector<uint16_t> &units, bool big_endian) {
  std::string s;
  for (uint16_t u : units) {
    char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    s += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return s;
}

inline std::string units32(const std::vector<uint32_t> &units, bool big_endian) {
  std::string s;
  for (uint32_t u : units)
    for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>(u >> (8 * (big_endian ? 3 - k : k))));
  return s;
}

// UTF-16 code units of an ASCII text.
inline std::vector<uint16_t> ascii16(const std::string &text) {
  return {text.begin(), text.end()};
}
inline std::vector<uint32_t> ascii32(const std::string &text) {
  return {text.begin(), text.end()};
}
