#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "text/kernels.h"
#include "text/naive_kernels.h"
#include "text/utf8_validate.h"

#include "utf8_encode.h"

namespace {

using namespace std::string_literals;

struct Outcome {
  int valid;
  uint64_t offset;
  bool operator==(const Outcome &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Outcome &o) {
  return os << (o.valid ? "valid" : "invalid at ") << (o.valid ? "" : std::to_string(o.offset));
}

// The public entry runs the kernel table this processor chose; the portable
// table's validator must give the same answers.
enum class Via { active, portable };
constexpr Via k_vias[] = {Via::active, Via::portable};

std::ostream &operator<<(std::ostream &os, Via via) {
  return os << (via == Via::active ? "active table" : "portable table");
}

// Runs a validator on an exact-size copy, so reads past the end are caught.
Outcome validate(const std::string &s, int printable, Via via = Via::active) {
  std::unique_ptr<char[]> copy(new char[s.size()]);
  if (!s.empty()) std::memcpy(copy.get(), s.data(), s.size());
  if (via == Via::portable) {
    ptrdiff_t fault = zrn_text_kernels_scalar.utf8_fault(copy.get(), s.size(), printable);
    return {fault < 0 ? 1 : 0, fault < 0 ? 0 : static_cast<uint64_t>(fault)};
  }
  uint64_t offset = 12345;
  int valid = zrn_utf8_validate(copy.get(), s.size(), &offset, printable);
  return {valid, valid ? 0 : offset};
}

Outcome reference(const std::string &s, bool printable) {
  naive::Utf8Result r = naive::utf8_validate(s, printable);
  return {r.valid ? 1 : 0, r.valid ? 0 : r.offset};
}

TEST(Utf8Validate, EdgeSequencesFailAtTheByteThatRulesThemOut) {
  struct Case {
    std::string bytes;
    Outcome printable;  // with the printable test
    Outcome plain;      // well-formedness alone
  };
  const Outcome ok{1, 0};
  const std::string a31(31, 'a');
  const Case cases[] = {
      {"", ok, ok},
      {"key: value\t\r\n", ok, ok},
      {"\x01", {0, 0}, ok},
      {"a\x7f", {0, 1}, ok},
      {"a\0b"s, {0, 1}, ok},  // NUL is not printable
      {"\xc0\x80", {0, 0}, {0, 0}},
      {"\xc1\xbf", {0, 0}, {0, 0}},
      {"\xc2", {0, 0}, {0, 0}},
      {"\xc2\x41", {0, 1}, {0, 1}},
      {"\xc2\x80", {0, 0}, ok},  // U+0080
      {"\xc2\x85", ok, ok},      // NEL
      {"\xc2\x9f", {0, 0}, ok},
      {"\xc2\xa0", ok, ok},
      {"\xdf\xbf", ok, ok},
      {"\xe0\x80\x80", {0, 1}, {0, 1}},  // overlong
      {"\xe0\x9f\xbf", {0, 1}, {0, 1}},
      {"\xe0\xa0\x80", ok, ok},
      {"\xe0\xa0", {0, 0}, {0, 0}},  // cut off by the end
      {"\xe0\x41", {0, 0}, {0, 0}},  // too short for its lead before anything else
      {"\xe0\xa0\x41", {0, 2}, {0, 2}},
      {"\xed\x9f\xbf", ok, ok},
      {"\xed\xa0\x80", {0, 1}, {0, 1}},  // a surrogate
      {"\xed\xbf\xbf", {0, 1}, {0, 1}},
      {"\xee\x80\x80", ok, ok},
      {"\xef\xbf\xbd", ok, ok},
      {"\xef\xbf\xbe", {0, 0}, ok},  // U+FFFE
      {"\xef\xbf\xbf", {0, 0}, ok},
      {"\xf0\x80\x80\x80", {0, 1}, {0, 1}},
      {"\xf0\x8f\xbf\xbf", {0, 1}, {0, 1}},
      {"\xf0\x90\x80\x80", ok, ok},
      {"\xf0\x90\x80", {0, 0}, {0, 0}},
      {"\xf0\x90\x41\x80", {0, 2}, {0, 2}},
      {"\xf0\x90\x80\x41", {0, 3}, {0, 3}},
      {"\xf4\x8f\xbf\xbf", ok, ok},
      {"\xf4\x90\x80\x80", {0, 1}, {0, 1}},
      {"\xf5\x80\x80\x80", {0, 0}, {0, 0}},
      {"\xff", {0, 0}, {0, 0}},
      {"ab\x80", {0, 2}, {0, 2}},
      {std::string(40, 'a') + "\xc0", {0, 40}, {0, 40}},
      {a31 + "\xc3\xa9" + a31, ok, ok},  // sequences across a 32-byte step
      {a31 + "\xe2\x80\xa8" + a31 + "\xf0\x9f\x98\x80", ok, ok},
      {a31 + "\xc3\x41", {0, 32}, {0, 32}},
      {a31 + "\xc3\xa9" + std::string(30, 'b') + "\x02", {0, 63}, ok},
      {std::string(1023, 'a') + "\xe2\x82\xac" + std::string(1030, 'a'), ok, ok},  // across a clean run
      {std::string(2048, 'a') + "\x01", {0, 2048}, ok},
      {std::string(1024, 'a') + "\x80" + std::string(1100, 'a'), {0, 1024}, {0, 1024}},  // right after a run
      {std::string(1500, 'a') + "\xf0\x9f\x98" + std::string(1000, 'a'), {0, 1503}, {0, 1503}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    for (Via via : k_vias) {
      EXPECT_EQ(validate(c.bytes, 1, via), c.printable) << via;
      EXPECT_EQ(validate(c.bytes, 0, via), c.plain) << via;
    }
    EXPECT_EQ(reference(c.bytes, true), c.printable);  // the reference agrees with the cases too
    EXPECT_EQ(reference(c.bytes, false), c.plain);
  }
}

TEST(Utf8Validate, NullTextIsInvalidAtZeroUnlessEmpty) {
  uint64_t offset = 99;
  EXPECT_EQ(zrn_utf8_validate(nullptr, 3, &offset, 1), 0);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(zrn_utf8_validate(nullptr, 0, &offset, 1), 1);
  EXPECT_EQ(zrn_utf8_validate("\xff", 1, nullptr, 0), 0);  // the offset is optional
}

TEST(Utf8Validate, EveryCodePointAsOneSequence) {
  // Surrogates encoded as three bytes must fail at their second byte. Each
  // sequence is checked at the end of the text and with bytes after it,
  // where it is read as a whole word.
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp)
    for (const std::string &after : {""s, "abc"s})
      for (Via via : k_vias) {
        std::string s = encode_utf8(cp) + after;
        bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        Outcome plain = validate(s, 0, via), printable = validate(s, 1, via);
        Outcome want_plain = surrogate ? Outcome{0, 1} : Outcome{1, 0};
        Outcome want_printable = surrogate                   ? want_plain
                                 : naive::yaml_printable(cp) ? Outcome{1, 0}
                                                             : Outcome{0, 0};
        if (plain != want_plain || printable != want_printable) {
          ADD_FAILURE() << via << ", U+" << std::hex << cp << " then " << after.size() << " bytes: " << plain
                        << " / " << printable;
          return;
        }
      }
}

TEST(Utf8Validate, RandomSequencesAgreeWithTheReferenceDecoder) {
  std::mt19937 rng(99);
  auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
  const uint32_t ranges[][2] = {{0, 0x7F},           {0x20, 0x7E},        {0x80, 0x7FF},
                                {0x800, 0xFFFF},     {0xD7F0, 0xE010},    {0xFFF0, 0x10010},
                                {0x10000, 0x10FFFF}, {0x10FFF0, 0x10FFFF}};
  for (int rep = 0; rep < 40000; ++rep) {
    std::string s;
    // Every eighth text is long enough for runs of clean blocks to be skipped.
    bool long_text = rep % 8 == 0;
    size_t target = pick(0, long_text ? 3000 : 100);
    while (s.size() < target) {
      switch (pick(0, 9)) {
        case 0:
          s.push_back(static_cast<char>(pick(0, 255)));
          break;   // any byte
        case 1: {  // a sequence cut short
          std::string e = encode_utf8(pick(0x80, 0x10FFFF));
          s += e.substr(0, pick(1, static_cast<uint32_t>(e.size()) - 1));
          break;
        }
        case 2:  // an overlong form of an ASCII byte
          s += std::string{static_cast<char>(0xC0 | pick(0, 1)), static_cast<char>(pick(0x80, 0xBF))};
          break;
        case 3:
          s += std::string(pick(1, long_text ? 900 : 40), 'a');
          break;  // clean blocks
        default: {
          const uint32_t *r = ranges[pick(0, 7)];
          s += encode_utf8(pick(r[0], r[1]));
        }
      }
    }
    for (int printable : {0, 1})
      for (Via via : k_vias) {
        Outcome got = validate(s, printable, via), want = reference(s, printable != 0);
        if (got != want) {
          ADD_FAILURE() << via << ", " << testing::PrintToString(s) << " printable " << printable << ": "
                        << got << " vs " << want;
          return;
        }
      }
  }
}

}  // namespace
