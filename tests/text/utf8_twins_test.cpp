// The vector UTF-8 validator against the portable one: the same verdict and
// the same offending byte, with and without the printable test. Each text
// ends where its buffer ends, so a sanitizer sees any read past it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/cpu.h"
#include "text/kernels.h"

#include "utf8_encode.h"

namespace {

#ifdef ZRN_TEXT_HAVE_AVX2

constexpr size_t k_max_len = 200;
constexpr size_t k_alignments = 32;

// Byte strings that break a rule: ill-formed ones, then ones that only the
// printable test turns down.
using namespace std::string_literals;

// Byte strings that break a rule: ill-formed ones, then ones that only the
// printable test turns down.
const std::string k_faults[] = {
    "\x80"s,
    "\xbf"s,
    "\xc0\xaf"s,
    "\xc1\xbf"s,
    "\xe0\x80\x80"s,
    "\xe0\x9f\xbf"s,
    "\xed\xa0\x80"s,
    "\xed\xbf\xbf"s,
    "\xf0\x80\x80\x80"s,
    "\xf0\x8f\xbf\xbf"s,
    "\xf4\x90\x80\x80"s,
    "\xf5\x80\x80\x80"s,
    "\xf8\x88\x80\x80\x80"s,
    "\xfe"s,
    "\xff"s,
    "\xe1\x41"s,
    "\xf1\x80\x41\x80"s,
    "\xc2\xc2"s,
    "\0"s,
    "\x01"s,
    "\x1b"s,
    "\x1f"s,
    "\x7f"s,
    "\xc2\x80"s,
    "\xc2\x84"s,
    "\xc2\x86"s,
    "\xc2\x9f"s,
    "\xef\xbf\xbe"s,
    "\xef\xbf\xbf"s,
};

// Code point ranges drawn from for sound sequences, with the printable
// neighbours of every unprintable class among them.
const uint32_t k_ranges[][2] = {
    {0x20, 0x7E},       {0x09, 0x0D},       {0x80, 0xA0},         {0xA0, 0x7FF},    {0x800, 0xFFF},
    {0x3040, 0x30FF},   {0x4E00, 0x9FFF},   {0xD7F0, 0xD7FF},     {0xE000, 0xE010}, {0xFF00, 0xFFFD},
    {0x10000, 0x10100}, {0x1F600, 0x1F64F}, {0x10FFF0, 0x10FFFF},
};

class Soup {
 public:
  explicit Soup(unsigned seed) : rng_(seed) {}

  // A text of exactly len bytes; fault_in is the chance in 1000 that a
  // piece is a fault. Cutting at len leaves sequences open at the end.
  std::string text(size_t len, unsigned fault_in) {
    std::string s;
    while (s.size() < len) {
      if (pick(0, 999) < fault_in) {
        s += fault();
        continue;
      }
      switch (pick(0, 5)) {
        case 0:
          s.append(pick(1, 40), 'a');
          break;
        default: {
          const uint32_t *r = k_ranges[pick(0, std::size(k_ranges) - 1)];
          s += encode_utf8(pick(r[0], r[1]));
        }
      }
    }
    s.resize(len);
    return s;
  }

 private:
  std::string fault() {
    if (pick(0, 3) == 0) {  // a sound sequence cut short
      std::string e = encode_utf8(pick(0x80, 0x10FFFF));
      return e.substr(0, pick(1, static_cast<uint32_t>(e.size()) - 1));
    }
    return k_faults[pick(0, std::size(k_faults) - 1)];
  }

  uint32_t pick(size_t lo, size_t hi) {
    return std::uniform_int_distribution<uint32_t>(static_cast<uint32_t>(lo),
                                                   static_cast<uint32_t>(hi))(rng_);
  }

  std::mt19937 rng_;
};

// Both validators on s at every alignment, each copy at the end of a buffer.
testing::AssertionResult twins_agree(const std::string &s, size_t alignments = k_alignments) {
  for (size_t a = 0; a < alignments; ++a) {
    std::unique_ptr<char[]> exact(new char[a + s.size()]);
    char *q = exact.get() + a;
    if (!s.empty()) std::memcpy(q, s.data(), s.size());
    for (int printable : {0, 1}) {
      ptrdiff_t got = zrn_text_kernels_avx2.utf8_fault(q, s.size(), printable);
      ptrdiff_t want = zrn_text_kernels_scalar.utf8_fault(q, s.size(), printable);
      if (got != want)
        return testing::AssertionFailure() << "vector " << got << ", portable " << want << ", printable "
                                           << printable << ", alignment " << a << ", length " << s.size();
    }
  }
  return testing::AssertionSuccess();
}

class Utf8Twins : public testing::Test {
 protected:
  void SetUp() override {
    if (!(zrn_cpu_features() & ZRN_CPU_AVX2)) GTEST_SKIP() << "this processor has no AVX2";
  }
};

TEST_F(Utf8Twins, AgreeOnByteSoupsOfEveryLength) {
  // Sound texts, texts with a rare fault (found late, after sound blocks)
  // and texts where faults are common.
  const unsigned fault_rates[] = {0, 10, 150};
  Soup soup(31337);
  for (size_t len = 0; len <= k_max_len; ++len)
    for (unsigned rate : fault_rates)
      for (int rep = 0; rep < 4; ++rep) {
        std::string s = soup.text(len, rate);
        ASSERT_TRUE(twins_agree(s)) << testing::PrintToString(s);
      }
}

// Every fault and every sequence length placed across each block edge of
// the first few blocks, after ASCII and after multi-byte text (which the
// vector code judges differently), and cut short by the end of the text.
TEST_F(Utf8Twins, AgreeAcrossBlockEdges) {
  std::vector<std::string> pieces(std::begin(k_faults), std::end(k_faults));
  for (uint32_t cp : {0x85u, 0xE9u, 0x20ACu, 0xFFFDu, 0x1F600u, 0x10FFFFu}) pieces.push_back(encode_utf8(cp));
  // Filler of exactly n bytes whose last bytes are three-byte characters.
  auto wide = [](size_t n) {
    std::string s = n % 3 == 1 ? "a" : n % 3 == 2 ? "\xc3\xa9" : "";
    while (s.size() < n) s += "\xe3\x81\x82";
    return s;
  };
  for (const std::string &piece : pieces)
    for (size_t before = 0; before <= 100; ++before)
      for (bool ascii_before : {true, false}) {
        std::string head = ascii_before ? std::string(before, 'k') : wide(before);
        for (size_t cut = 1; cut <= piece.size(); ++cut)
          ASSERT_TRUE(twins_agree(head + piece.substr(0, cut), 4)) << testing::PrintToString(head + piece);
        ASSERT_TRUE(twins_agree(head + piece + wide(40), 4)) << testing::PrintToString(head + piece);
      }
}

// Printable text of n bytes, mostly kana and kanji between short ASCII
// runs, with some emoji.
std::string japanese_text(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  const uint32_t ranges[][2] = {
      {0x3041, 0x3096}, {0x30A1, 0x30FA}, {0x4E00, 0x9FFF}, {0xFF01, 0xFF5E}, {0x1F600, 0x1F64F}};
  std::string s;
  while (s.size() + 4 < n) {
    if (rng() % 8 == 0) {
      const std::string_view ascii = "\"{}:, abc\n";
      s.append(1 + rng() % 12, ascii[rng() % ascii.size()]);
    } else {
      const uint32_t *r = ranges[rng() % 4 + (rng() % 16 == 0)];
      s += encode_utf8(r[0] + static_cast<uint32_t>(rng() % (r[1] - r[0] + 1)));
    }
  }
  s.resize(n, ' ');
  return s;
}

// Long texts: sound, and with a fault written over them early, at a
// 1024-byte step, deep inside and at the very end.
TEST_F(Utf8Twins, AgreeOnLongTexts) {
  const std::string base = japanese_text(200000, 4242);
  ASSERT_EQ(zrn_text_kernels_scalar.utf8_fault(base.data(), base.size(), 1), -1) << "the base text is sound";
  ASSERT_TRUE(twins_agree(base, 2));
  for (size_t at : {size_t{5}, size_t{1024}, size_t{4095}, size_t{131073}, base.size() - 3})
    for (const std::string &fault : {"\xed\xa0\x80"s, "\xc2\x9f"s, "\xf4\x90"s, "\x7f"s}) {
      std::string s = base;
      s.replace(at, fault.size(), fault);
      ASSERT_TRUE(twins_agree(s, 2)) << "fault at " << at;
    }
}

#else

TEST(Utf8Twins, ThisBuildHasNoVectorValidator) {
  GTEST_SKIP() << "the vector kernels are built for x86-64 only";
}

#endif

}  // namespace
