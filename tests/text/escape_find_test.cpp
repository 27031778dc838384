// The emitter's run finder: fixed cases with the offset each must name, then
// the vector kernel against the portable one on random texts of every length
// to 200 at every alignment, built from the sequences either could misjudge.
// Each text ends where its buffer ends, so a sanitizer sees a read past it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "text/cpu.h"
#include "text/kernels.h"

namespace {

struct fixed_case {
  std::string text;
  int json;
  ptrdiff_t want;
};

std::string pad(size_t n) {
  return std::string(n, 'a');
}

const fixed_case k_fixed[] = {
    {"", 0, -1},
    {"plain text", 0, -1},
    {"say \"hi\"", 0, 4},
    {pad(40) + "\\", 1, 40},
    {pad(33) + "\t", 0, 33},
    {pad(50) + "\x7f", 0, 50},
    {pad(50) + "\x7f", 1, -1},  // DEL stands as it is in JSON
    {pad(40) + "\xc3\xa9\xe3\x81\x82\xf0\x9f\x98\x80" + pad(40), 0, -1},
    {pad(40) + "\xc2\xa0" + pad(40), 0, -1},
    {pad(40) + "\xc2\x85" + pad(40), 0, 40},          // U+0085
    {pad(41) + "\xe2\x80\xa8" + pad(40), 1, 41},      // U+2028
    {pad(42) + "\xe2\x80\x99" + pad(40), 0, -1},      // U+2019
    {pad(30) + "\xef\xbb\xbf" + pad(40), 0, 30},      // U+FEFF across a block edge
    {pad(31) + "\xef\xbf\xbe" + pad(40), 0, 31},      // U+FFFE
    {pad(29) + "\xef\xbc\x81" + pad(40), 0, -1},      // U+FF01
    {pad(45) + "\xed\xa0\x80" + pad(40), 0, 45},      // a surrogate
    {pad(45) + "\xe0\x9f\xbf" + pad(40), 0, 45},      // overlong
    {pad(45) + "\xf4\x90\x80\x80" + pad(40), 0, 45},  // past U+10FFFF
    {pad(31) + "\xe3\x81" + pad(40), 0, 31},          // cut short
    {pad(36) + "\x80" + pad(40), 0, 36},              // a stray continuation
    {pad(36) + "\xc1\xbf" + pad(40), 0, 36},
    {pad(60) + "\xe3\x81\x82", 0, -1},  // a sequence that ends the text
    {pad(60) + "\xe3\x81", 0, 60},
};

TEST(EscapeFind, FixedCasesOnEachTable) {
  std::vector<const zrn_text_kernels *> tables = {&zrn_text_kernels_scalar};
#ifdef ZRN_TEXT_HAVE_AVX2
  if ((zrn_cpu_features() & ZRN_CPU_AVX2)) tables.push_back(&zrn_text_kernels_avx2);
#endif
  for (const zrn_text_kernels *k : tables)
    for (const fixed_case &c : k_fixed) {
      auto copy = std::make_unique<char[]>(c.text.size() + 1);
      std::memcpy(copy.get(), c.text.data(), c.text.size());
      EXPECT_EQ(k->escape_find(copy.get(), c.text.size(), c.json), c.want)
          << "json " << c.json << " text of " << c.text.size() << " bytes";
    }
}

#ifdef ZRN_TEXT_HAVE_AVX2

// The pieces texts are made of: ASCII, the escape set, well-formed UTF-8,
// the characters double quotes escape, and ill-formed bytes.
const char *const k_pieces[] = {
    "a", "z", " ", "0", "~", "\"", "\\", "\t", "\n", "\x01", "\x1f", "\x7f",
    "\xc3\xa9", "\xc2\xa0", "\xc2\x85", "\xc2\x9f", "\xdf\xbf",
    "\xe3\x81\x82", "\xe2\x80\x99", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x81\xa8", "\xef\xbb\xbf",
    "\xef\xbf\xbe", "\xef\xbf\xbf", "\xef\xbf\xbd", "\xef\xbc\x81", "\xe0\xa0\x80", "\xe0\x9f\xbf",
    "\xed\x9f\xbf", "\xed\xa0\x80", "\xf0\x9f\x98\x80", "\xf0\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf",
    "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xc0\xaf", "\xc1\xbf", "\x80", "\xbf", "\xe3\x81", "\xf0\x9f",
    "\xff",
};

// Mostly clean text, so that runs reach across blocks before a fault.
std::string random_text(std::mt19937 &rng, size_t len) {
  std::string s;
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<size_t> piece(0, std::size(k_pieces) - 1);
  while (s.size() < len) {
    const int r = pick(rng);
    if (r < 70)
      s += static_cast<char>('a' + r % 26);
    else if (r < 90)
      s += r % 2 ? "\xe3\x81\x82" : "\xc3\xa9";
    else
      s += k_pieces[piece(rng)];
  }
  s.resize(len);
  return s;
}

TEST(EscapeFind, VectorMatchesPortable) {
  if (!(zrn_cpu_features() & ZRN_CPU_AVX2)) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 rng(20);
  for (size_t len = 0; len <= 200; ++len)
    for (size_t shift = 0; shift < 32; ++shift)
      for (int round = 0; round < 4; ++round) {
        const std::string text = random_text(rng, len);
        auto buffer = std::make_unique<char[]>(shift + len);
        char *p = buffer.get() + shift;
        std::memcpy(p, text.data(), len);
        for (int json = 0; json < 2; ++json)
          ASSERT_EQ(zrn_text_kernels_avx2.escape_find(p, len, json),
                    zrn_text_kernels_scalar.escape_find(p, len, json))
              << "len " << len << " shift " << shift << " json " << json;
      }
}

#endif

}  // namespace
