// The word-at-a-time decimal shape against a byte-by-byte model of the same
// grammar, over every short text of a number-ish alphabet, random longer
// ones whose digit runs cross the eight-byte words, and numbers of every
// layout up to past 64 bytes with one byte changed; and each form of the
// non-digit mask against a byte-by-byte one.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "scalar/decimal_shape.h"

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
    // A buffer of exactly the text, so that a read past either end is caught under ASan.
    std::unique_ptr<char[]> exact(new char[text.size()]);
    text.copy(exact.get(), text.size());
    const char *end = exact.get() + text.size();
    for (bool separators : {false, true}) {
      zarnel_tag_id want = model_decimal_tag(text, separators);
      ints += want == ZARNEL_TAG_INT;
      floats += want == ZARNEL_TAG_FLOAT;
      note(text, "separators=" + std::to_string(separators), zrn_decimal_tag(exact.get(), end, separators),
           want);
      if (!separators) note(text, "in line", zrn_plain_decimal_tag(exact.get(), end), want);
    }
  }

  void note(const std::string &text, const std::string &form, zarnel_tag_id got, zarnel_tag_id want) {
    if (got != want && seen.size() < 20)
      seen.push_back("'" + text + "' " + form + " got " + std::to_string(got) + " want " +
                     std::to_string(want));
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

// One mark at every place of digit texts up to past 64 bytes, the last words included.
TEST(DecimalShape, OneMarkAnywhere) {
  Mismatches m;
  for (size_t length = 1; length <= 72; ++length)
    for (size_t at = 0; at < length; ++at)
      for (char mark : {'.', 'e', '-', '_', 'x'}) {
        std::string text(length, '7');
        text[at] = mark;
        m.check(text);
        if (at + 1 < length && mark == 'e') {
          text[at + 1] = '+';
          m.check(text);
        }
      }
  m.report();
}

std::string digits(std::mt19937_64 &rng, size_t n) {
  std::uniform_int_distribution<int> digit('0', '9');
  std::string run;
  for (; n > 0; --n) run.push_back(static_cast<char>(digit(rng)));
  return run;
}

// digits [. digits] [e|E [sign] digits] with runs of any length, so that each
// mark falls at every place of a word and the texts reach past 64 bytes; half
// of them get one byte replaced, inserted or removed.
TEST(DecimalShape, NumbersOfEveryLayout) {
  std::mt19937_64 rng(4049);
  std::uniform_int_distribution<size_t> run(0, 30), coin(0, 1), pick(0, k_alphabet.size() - 1);
  Mismatches m;
  for (int n = 0; n < 200000; ++n) {
    std::string text = digits(rng, run(rng));
    if (coin(rng)) text += "." + digits(rng, run(rng));
    if (coin(rng)) {
      text += coin(rng) ? 'e' : 'E';
      if (coin(rng)) text += coin(rng) ? '+' : '-';
      text += digits(rng, run(rng) / 3);
    }
    if (coin(rng) && !text.empty()) {
      const size_t at = std::uniform_int_distribution<size_t>(0, text.size() - 1)(rng);
      switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
        case 0:
          text[at] = k_alphabet[pick(rng)];
          break;
        case 1:
          text.insert(at, 1, k_alphabet[pick(rng)]);
          break;
        default:
          text.erase(at, 1);
      }
    }
    m.check(text);
  }
  m.report();
}

uint64_t model_nondigit_mask(const std::string &text) {
  uint64_t mask = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') mask |= uint64_t{1} << i;
  return mask;
}

// Every length the masks take, with digits next to the bytes that border them
// ('/', ':', and those that differ from a digit only in bit 7 or in a high
// nibble), one byte or several out of place.
TEST(NondigitMask, EachFormAgreesWithTheBytes) {
  if constexpr (!zrn_nondigit_mask_available) GTEST_SKIP() << "no mask form on this machine";
  struct form {
    const char *name;
    uint64_t (*mask)(const char *, size_t);
  };
  std::vector<form> forms = {{"words", zrn_nondigit_mask_words}};
#if defined(ZRN_NONDIGIT_SSE2)
  forms.push_back({"sse2", zrn_nondigit_mask_sse2});
#endif
  static const char k_near[] = "/:.e+ \x00\xB0\xB9\x29\x7F\x80\xFF";
  const std::string near(k_near, sizeof k_near - 1);
  std::mt19937_64 rng(9151);
  std::uniform_int_distribution<int> digit('0', '9'), any_byte(0, 255), kind(0, 3);
  std::uniform_int_distribution<size_t> pick(0, near.size() - 1);
  std::vector<std::string> seen;
  for (size_t len = 1; len <= ZRN_NONDIGIT_MASK_MAX; ++len)
    for (int n = 0; n < 400; ++n) {
      std::string text;
      const int k = kind(rng);
      for (size_t i = 0; i < len; ++i) {
        const bool odd = k == 0 ? false : k == 3 || rng() % (4 * len) == 0;
        text.push_back(static_cast<char>(!odd ? digit(rng) : k == 1 ? near[pick(rng)] : any_byte(rng)));
      }
      std::unique_ptr<char[]> exact(new char[len]);
      text.copy(exact.get(), len);
      const uint64_t want = model_nondigit_mask(text);
      for (const form &f : forms)
        if (f.mask(exact.get(), len) != want && seen.size() < 20)
          seen.push_back(std::string(f.name) + " length " + std::to_string(len));
    }
  std::string all;
  for (const std::string &m : seen) all += "\n  " + m;
  EXPECT_TRUE(seen.empty()) << all;
}

}  // namespace
