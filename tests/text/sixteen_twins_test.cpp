// The sixteen-byte helpers against their portable twins and a byte-by-byte
// model: every length up to 64, every byte at every position, each text in a
// buffer of exactly its size so that a read past it shows under
// AddressSanitizer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "text/nondigit_mask.h"
#include "text/skip_clean.h"

namespace {

constexpr size_t k_longest = 64;

// A heap copy of exactly the text's bytes.
std::unique_ptr<unsigned char[]> exact_copy(const std::string &text) {
  std::unique_ptr<unsigned char[]> copy(new unsigned char[text.size() ? text.size() : 1]);
  text.copy(reinterpret_cast<char *>(copy.get()), text.size());
  return copy;
}

void collect(std::vector<std::string> *seen, const std::string &what) {
  if (seen->size() < 20) seen->push_back(what);
}

void report(const std::vector<std::string> &seen) {
  std::string all;
  for (const std::string &m : seen) all += "\n  " + m;
  EXPECT_TRUE(seen.empty()) << all;
}

// What each form of zrn_skip_clean must return for the text: the first
// stop, the portable form's answer being checked as well as the vector's.
template <typename Stops>
void expect_skip(const std::string &text, uint64_t want, std::vector<std::string> *seen, const char *set) {
  const auto copy = exact_copy(text);
  const uint64_t portable = zrn_skip_clean<Stops, false>(copy.get(), 0, text.size());
  const uint64_t vector = zrn_skip_clean<Stops>(copy.get(), 0, text.size());
  if (portable != want || vector != want)
    collect(seen, std::string(set) + " length " + std::to_string(text.size()) + " want " +
                      std::to_string(want) + " portable " + std::to_string(portable) + " vector " +
                      std::to_string(vector));
}

// Clean text with one sequence at each position: a single byte (every value;
// a lone high byte is ill-formed, so a stop), or a UTF-8 character that is
// skipped or one that needs an escape.
template <typename Stops>
void sweep_stop_set(const char *set) {
  struct sequence {
    std::string bytes;  // what is placed in the clean text
    bool stops;         // whether the scan must stop at it
  };
  std::vector<sequence> sequences;
  for (unsigned b = 0; b < 256; ++b)
    sequences.push_back(
        {std::string(1, static_cast<char>(b)), b >= 0x80 || Stops::ascii(static_cast<unsigned char>(b))});
  sequences.push_back({"\xC3\xA9", false});          // e acute
  sequences.push_back({"\xF0\x9F\x98\x80", false});  // a character past the basic plane
  sequences.push_back({"\xE2\x80\xA8", true});       // the line separator, escaped
  sequences.push_back({"\xC2\x85", true});           // a C1 control
  sequences.push_back({"\xE0\x80\x80", true});       // an overlong form
  std::vector<std::string> seen;
  for (size_t len = 0; len <= k_longest; ++len) {
    const std::string clean(len, 'a');
    expect_skip<Stops>(clean, len, &seen, set);
    for (const sequence &s : sequences)
      for (size_t at = 0; at + s.bytes.size() <= len; ++at) {
        std::string text = clean;
        text.replace(at, s.bytes.size(), s.bytes);
        expect_skip<Stops>(text, s.stops ? at : len, &seen, set);
      }
  }
  report(seen);
}

TEST(SkipClean, VectorAndPortableFormsStopAtTheSameByte) {
  sweep_stop_set<zrn_stops_dq>("double-quoted");
  sweep_stop_set<zrn_stops_json>("json");
  sweep_stop_set<zrn_stops_style>("style");
}

TEST(NondigitMask, EveryByteAtEveryPosition) {
  if constexpr (!zrn_nondigit_mask_available) GTEST_SKIP() << "no mask form on this machine";
  struct form {
    const char *name;
    uint64_t (*mask)(const char *, size_t);
  };
  std::vector<form> forms = {{"words", zrn_nondigit_mask_words}, {"in use", zrn_nondigit_mask}};
#if defined(ZRN_NONDIGIT_SSE2)
  forms.push_back({"sse2", zrn_nondigit_mask_sse2});
#endif
  std::vector<std::string> seen;
  for (size_t len = 1; len <= ZRN_NONDIGIT_MASK_MAX; ++len) {
    std::string digits;
    for (size_t i = 0; i < len; ++i) digits.push_back(static_cast<char>('0' + i % 10));
    for (size_t at = 0; at < len; ++at)
      for (unsigned b = 0; b < 256; ++b) {
        std::string text = digits;
        text[at] = static_cast<char>(b);
        const uint64_t want = b >= '0' && b <= '9' ? 0 : uint64_t{1} << at;
        const auto copy = exact_copy(text);
        for (const form &f : forms)
          if (f.mask(reinterpret_cast<const char *>(copy.get()), len) != want)
            collect(&seen, std::string(f.name) + " length " + std::to_string(len) + " byte " +
                               std::to_string(b) + " at " + std::to_string(at));
      }
  }
  report(seen);
}

}  // namespace
