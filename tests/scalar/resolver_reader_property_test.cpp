// Whatever either schema resolves to int or float, the one pair of readers
// must read; and where both readers accept a text they agree on its value.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "scalar/schema.h"

namespace {

// Number-ish bytes: digits, signs, separators, base prefixes, exponent,
// special-word letters. Texts stay at most 14 bytes, so no integer any
// resolver accepts can exceed the int64 range: a refusal is a fault.
constexpr char k_alphabet[] = "0178+-._,:eExXobBaFinN";
constexpr size_t k_alphabet_size = sizeof(k_alphabet) - 1;
constexpr size_t k_exhaustive_length = 4;
constexpr size_t k_random_max_length = 14;
constexpr int k_random_texts = 200000;

struct Checker {
  std::vector<std::string> faults;
  size_t ints = 0, floats = 0;

  void fault(const std::string &what, const std::string &text) {
    if (faults.size() < 20) faults.push_back(what + " '" + text + "'");
  }

  void check(const std::string &text) {
    const uint64_t untouched = 0x5A5A5A5A5A5A5A5Aull;
    int64_t i = static_cast<int64_t>(untouched);
    double d = std::bit_cast<double>(untouched);
    bool int_ok = zrn_num_i64(text.data(), text.size(), &i) == 0;
    bool float_ok = zrn_num_f64(text.data(), text.size(), &d) == 0;
    if (!int_ok && i != static_cast<int64_t>(untouched)) fault("i64 wrote on failure", text);
    if (!float_ok && std::bit_cast<uint64_t>(d) != untouched) fault("f64 wrote on failure", text);
    if (int_ok && float_ok && d != static_cast<double>(i)) fault("readers disagree", text);

    struct Resolver {
      const char *name;
      zarnel_tag_id (*resolve)(void *, const char *, size_t) noexcept;
    };
    for (const Resolver &r : {Resolver{"core12", core12}, Resolver{"compat11", compat11}}) {
      zarnel_tag_id tag = r.resolve(nullptr, text.data(), text.size());
      if (tag == ZARNEL_TAG_INT) {
        ++ints;
        if (!int_ok) fault(std::string(r.name) + " int refused by zrn_num_i64:", text);
      } else if (tag == ZARNEL_TAG_FLOAT) {
        ++floats;
        if (!float_ok) fault(std::string(r.name) + " float refused by zrn_num_f64:", text);
      }
    }
  }

  void report() {
    std::string all;
    for (const std::string &f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << all;
  }
};

void all_texts_of_length(Checker &checker, std::string &text, size_t length) {
  if (text.size() == length) {
    checker.check(text);
    return;
  }
  for (size_t k = 0; k < k_alphabet_size; ++k) {
    text.push_back(k_alphabet[k]);
    all_texts_of_length(checker, text, length);
    text.pop_back();
  }
}

TEST(ResolverReaderProperty, EveryShortText) {
  Checker checker;
  std::string text;
  for (size_t length = 0; length <= k_exhaustive_length; ++length) all_texts_of_length(checker, text, length);
  checker.report();
  // The alphabet does reach numbers of both kinds.
  EXPECT_GT(checker.ints, 1000u);
  EXPECT_GT(checker.floats, 1000u);
}

TEST(ResolverReaderProperty, RandomLongerTexts) {
  // Digits weigh more so that longer texts still look like numbers.
  const std::string weighted = std::string(k_alphabet) + "0123456789012345678901234567890123456789";
  std::mt19937_64 rng(20240611);
  std::uniform_int_distribution<size_t> length(k_exhaustive_length + 1, k_random_max_length);
  std::uniform_int_distribution<size_t> pick(0, weighted.size() - 1);
  Checker checker;
  std::string text;
  for (int n = 0; n < k_random_texts; ++n) {
    text.clear();
    for (size_t k = length(rng); k > 0; --k) text.push_back(weighted[pick(rng)]);
    checker.check(text);
  }
  checker.report();
  EXPECT_GT(checker.ints, 1000u);
  EXPECT_GT(checker.floats, 1000u);
}

}  // namespace
