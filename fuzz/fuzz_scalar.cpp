// Resolvers against readers: whatever a schema calls int or float must be
// readable, readers never write on failure, and plain decimals round exactly
// as std::from_chars rounds them.
//
// First byte: below 0x80 it is part of the text; otherwise its low two bits
// pick a variant of the rest: as is, with a '-' in front, with '_' after
// every byte, or upper-cased.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scalar/schema.h"
#include "scalar/tags.h"

namespace {

constexpr size_t k_working_max = 79;
constexpr uint64_t k_untouched = 0x5A5A5A5A5A5A5A5Aull;

void require(bool ok) {
  if (!ok) std::abort();
}

std::string variant(const uint8_t *data, size_t size) {
  const char *bytes = reinterpret_cast<const char *>(data);
  if (data[0] < 0x80) return std::string(bytes, size);
  std::string rest(bytes + 1, size - 1), out;
  switch (data[0] & 3) {
    case 0:
      return rest;
    case 1:
      return "-" + rest;
    case 2:
      for (char c : rest) out += std::string(1, c) + "_";
      return out;
    default:
      for (char c : rest) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      return out;
  }
}

std::string without_separators(const std::string &text) {
  std::string out;
  for (char c : text)
    if (c != '_' && c != ',') out += c;
  return out;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Independent range check for a text some resolver called int: its value,
// saturated far above 2^64, compared with the int64 limits.
bool exceeds_int64(const std::string &s) {
  const unsigned __int128 cap = static_cast<unsigned __int128>(1) << 100;
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  unsigned base = 10;
  if (s.find(':') == std::string::npos && s.size() - i >= 2 && s[i] == '0') {
    char p = s[i + 1];
    if (p == 'x' || p == 'X')
      base = 16, i += 2;
    else if (p == 'b' || p == 'B')
      base = 2, i += 2;
    else if (p == 'o')
      base = 8, i += 2;
    else if (s.find_first_not_of("01234567", i) == std::string::npos)
      base = 8;
  }
  unsigned __int128 total = 0, group = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == ':') {
      total = total * 60 + group;
      group = 0;
    } else {
      group = group * base + static_cast<unsigned>(digit_value(s[i]));
    }
    if (group > cap) group = cap;
    if (total > cap) total = cap;
  }
  total = total * 60 * (s.find(':') != std::string::npos) + group;
  unsigned __int128 limit = (static_cast<unsigned __int128>(1) << 63) - (negative ? 0 : 1);
  return total > limit;
}

// -? digits [. digits] [e [sign] digits], at least one mantissa digit.
bool plain_decimal(const std::string &s) {
  size_t i = s.size() && s[0] == '-' ? 1 : 0, digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') ++i;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent_start = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == exponent_start) return false;
  }
  return i == s.size();
}

// A leading zero and only octal digits: the integer reader's octal form.
bool octal_looking(const std::string &s) {
  size_t i = s.size() && s[0] == '-' ? 1 : 0;
  return s.size() - i >= 2 && s[i] == '0' && s.find_first_not_of("01234567", i) == std::string::npos;
}

void check(const std::string &text) {
  const std::string bare = without_separators(text);
  const bool fits = bare.size() <= k_working_max;

  int64_t i = static_cast<int64_t>(k_untouched);
  double d = std::bit_cast<double>(k_untouched);
  bool int_ok = zrn_num_i64(text.data(), text.size(), &i) == 0;
  bool float_ok = zrn_num_f64(text.data(), text.size(), &d) == 0;
  require(int_ok || i == static_cast<int64_t>(k_untouched));
  require(float_ok || std::bit_cast<uint64_t>(d) == k_untouched);
  if (int_ok && float_ok) require(d == static_cast<double>(i));
  // The integer reader has a working buffer; floats are read at any length.
  if (!fits) require(!int_ok);

  for (auto resolve : {core12, compat11}) {
    zarnel_tag_id tag = resolve(nullptr, text.data(), text.size());
    if (tag == ZARNEL_TAG_INT && fits) require(int_ok || exceeds_int64(bare));
    if (tag == ZARNEL_TAG_FLOAT) require(float_ok);
  }

  if (plain_decimal(bare) && !octal_looking(bare)) {
    require(float_ok);
    double expected = 0;
    std::from_chars_result r = std::from_chars(bare.data(), bare.data() + bare.size(), expected);
    require(r.ptr == bare.data() + bare.size());
    if (r.ec == std::errc())
      require(std::bit_cast<uint64_t>(d) == std::bit_cast<uint64_t>(expected));
    else
      require(std::isinf(d) || d == 0);
  }

  if (const char *canonical = zrn_tag_float_word(text.data(), text.size())) {
    require(float_ok);
    if (canonical[1] == 'n')
      require(std::isnan(d));
    else
      require(std::isinf(d) && std::signbit(d) == (canonical[0] == '-'));
  }
  zarnel_tag_id from_uri = zrn_tag_from_uri(text.data(), text.size());
  if (from_uri != ZARNEL_TAG_NONE) require(text == zarnel_tag_uri(from_uri));

  require(zrn_num_bool(text.data(), text.size()) <= zrn_num_bool_ci(text.data(), text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  check(variant(data, size));
  return 0;
}
