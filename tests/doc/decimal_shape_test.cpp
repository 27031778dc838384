// The word-at-a-time decimal shape against a byte-by-byte model of the same
// grammar, over every short text of a number-ish alphabet and random longer
// ones whose digit runs cross the eight-byte words.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "doc/scalar_class.h"

namespace {

// One byte at a time: digits, separators before the exponent when allowed,
// one '.' before it, one 'e' after a mantissa digit, a sign right after 'e'.
zarnel_tag_id model_decimal_tag(const std::string &text, bool separators) {
  unsigned mantissa_digits = 0, exponent_digits = 0;
  bool dot = false;
  size_t exponent = std::string::npos;  // index after 'e' or 'E', once seen
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool in_exponent = exponent != std::string::npos;
    if (c >= '0' && c <= '9') {
      ++(in_exponent ? exponent_digits : mantissa_digits);
    } else if ((c == '_' || c == ',') && separators && !in_exponent) {
    } else if (c == '.' && !dot && !in_exponent) {
      dot = true;
    } else if ((c == 'e' || c == 'E') && !in_exponent && mantissa_digits > 0) {
      exponent = i + 1;
    } else if ((c == '+' || c == '-') && i == exponent) {
    } else {
      return ZARNEL_TAG_STR;
    }
  }
  if (mantissa_digits == 0) return ZARNEL_TAG_STR;
  if (!dot && exponent == std::string::npos) return ZARNEL_TAG_INT;
  if (exponent != std::string::npos && exponent_digits == 0) return ZARNEL_TAG_STR;
  return ZARNEL_TAG_FLOAT;
}

// Bytes next to the digits ('/' and ':'), and high bytes whose +6 carries
// into the next byte of a word, sit beside the grammar's own bytes.
const std::string k_alphabet = std::string("09.eE+-_,/:x") + "\xF9\xFA\xFF";

struct Mismatches {
  std::vector<std::string> seen;
  size_t ints = 0, floats = 0;

  void check(const std::string &text) {
    for (bool separators : {false, true}) {
      zarnel_tag_id want = model_decimal_tag(text, separators);
      zarnel_tag_id got = zrn_decimal_tag(text.data(), text.data() + text.size(), separators);
      ints += want == ZARNEL_TAG_INT;
      floats += want == ZARNEL_TAG_FLOAT;
      if (got != want && seen.size() < 20)
        seen.push_back("'" + text + "' separators=" + std::to_string(separators) + " got " +
                       std::to_string(got) + " want " + std::to_string(want));
    }
  }

  void report() {
    std::string all;
    for (const std::string &m : seen) all += "\n  " + m;
    EXPECT_TRUE(seen.empty()) << all;
    EXPECT_GT(ints, 100u);
    EXPECT_GT(floats, 100u);
  }
};

void every_text(Mismatches &m, std::string &text, size_t length) {
  if (text.size() == length) return m.check(text);
  for (char c : k_alphabet) {
    text.push_back(c);
    every_text(m, text, length);
    text.pop_back();
  }
}

TEST(DecimalShape, EveryShortText) {
  Mismatches m;
  std::string text;
  for (size_t length = 0; length <= 5; ++length) every_text(m, text, length);
  m.report();
}

TEST(DecimalShape, LongDigitRuns) {
  std::mt19937_64 rng(7177);
  std::uniform_int_distribution<size_t> length(6, 40), pick(0, k_alphabet.size() - 1), one_in(0, 15);
  std::uniform_int_distribution<int> digit('0', '9');
  Mismatches m;
  std::string text;
  for (int n = 0; n < 300000; ++n) {
    text.clear();
    // Mostly digits, so that whole words of them are common, with a rare other byte.
    for (size_t k = length(rng); k > 0; --k)
      text.push_back(one_in(rng) == 0 ? k_alphabet[pick(rng)] : static_cast<char>(digit(rng)));
    m.check(text);
  }
  m.report();
}

}  // namespace
