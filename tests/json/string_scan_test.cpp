#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "json/exact_text.h"
#include "json/json_scan.h"

namespace {

using namespace std::string_literals;

constexpr size_t k_untouched_pos = 0x5A5A;
constexpr uint32_t k_untouched_flag = 7;

struct StringCase {
  std::string text;  // starts with the opening quote
  bool ok;
  size_t content_end;  // offset of the closing quote
  uint32_t escaped;
};

void expect_string(const StringCase &c) {
  exact_text t(c.text);
  size_t pos = 0, content_end = k_untouched_pos;
  uint32_t escaped = k_untouched_flag;
  int r = zrn_json_string(t.data(), t.size(), &pos, &content_end, &escaped);
  ASSERT_EQ(r, c.ok ? 1 : 0) << c.text;
  if (c.ok) {
    EXPECT_EQ(content_end, c.content_end) << c.text;
    EXPECT_EQ(escaped, c.escaped) << c.text;
    EXPECT_EQ(pos, c.content_end + 1) << c.text;
  } else {
    EXPECT_EQ(pos, 0u) << c.text;
    EXPECT_EQ(content_end, k_untouched_pos) << c.text;
    EXPECT_EQ(escaped, k_untouched_flag) << c.text;
  }
}

TEST(JsonString, PlainContentOnBothSidesOfTheShortPath) {
  const StringCase cases[] = {
      {"\"\"", true, 1, 0},
      {"\"abc\"", true, 4, 0},
      {"\"abcdefgh\"", true, 9, 0},    // eight bytes: still the short path
      {"\"abcdefghi\"", true, 10, 0},  // nine: the kernel finds the quote
      {"\"" + std::string(100, 'x') + "\"", true, 101, 0},
      {"\"a\"tail", true, 2, 0},
      {"\"\x7f\"", true, 2, 0},              // DEL is allowed raw
      {"\"\xc3\xa9\xff\x80\"", true, 5, 0},  // bytes of 0x80 and above pass unexamined
      {"\"", false, 0, 0},
      {"\"abc", false, 0, 0},
      {"\"abcdefgh", false, 0, 0},
      {"\"abcdefghijklmnop", false, 0, 0},
  };
  for (const StringCase &c : cases) expect_string(c);
}

TEST(JsonString, EveryEscape) {
  const StringCase cases[] = {
      {R"("\"")", true, 3, 1},
      {R"("\\")", true, 3, 1},
      {R"("\/")", true, 3, 1},
      {R"("\b\f\n\r\t")", true, 11, 1},
      {R"("\u0041")", true, 7, 1},
      {R"("\u00e9\uABCD\uabcd")", true, 19, 1},
      {R"("\uD7FF\uE000\uFFFF")", true, 19, 1},   // just outside the surrogate range
      {R"("long plain prefix\n")", true, 20, 1},  // escape found by the kernel
      {R"("\nlong plain suffix")", true, 20, 1},  // escape inside the short window
      {R"("x\"")", true, 4, 1},
  };
  for (const StringCase &c : cases) expect_string(c);
}

TEST(JsonString, SurrogatePairsAndLoneSurrogates) {
  const StringCase cases[] = {
      {R"("\uD83D\uDE00")", true, 13, 1}, {R"("\uD800\uDC00")", true, 13, 1},
      {R"("\udbff\udfff")", true, 13, 1}, {R"("a\uD83D\uDE00b")", true, 15, 1},
      {R"("\uDE00")", false, 0, 0},        // a low surrogate on its own
      {R"("\uDC00\uD800")", false, 0, 0},  // a pair in the wrong order
      {R"("\uD83D")", false, 0, 0},        // a high one followed by the quote
      {R"("\uD83Dx")", false, 0, 0},      {R"("\uD83D\u0041")", false, 0, 0},  // followed by a non-surrogate
      {R"("\uD83D\uD83D")", false, 0, 0},                                      // followed by another high one
      {R"("\uD83D\n")", false, 0, 0},     {R"("\uD83D\uDE0)", false, 0, 0},  // the second escape is cut short
      {"\"\\uD83D\\uDE00", false, 0, 0},                                     // the pair ends the text
  };
  for (const StringCase &c : cases) expect_string(c);
}

TEST(JsonString, InvalidEscapesAndRawControls) {
  const StringCase cases[] = {
      {R"("\x41")", false, 0, 0},
      {R"("\U0041")", false, 0, 0},
      {R"("\'")", false, 0, 0},
      {R"("\a")", false, 0, 0},
      {R"("\0")", false, 0, 0},
      {R"("\ ")", false, 0, 0},
      {R"("\u12")", false, 0, 0},
      {R"("\u12G4")", false, 0, 0},
      {R"("\u")", false, 0, 0},
      {"\"\\u12", false, 0, 0},  // hex digits cut by the end
      {"\"a\\", false, 0, 0},    // a backslash as the last byte
      {"\"abcdefghij\\", false, 0, 0},
      {"\"a\tb\"", false, 0, 0},
      {"\"a\nb\"", false, 0, 0},
      {"\"a\rb\"", false, 0, 0},
      {"\"\x01\"", false, 0, 0},
      {"\"\x1f\"", false, 0, 0},
      {"\"a\0b\""s, false, 0, 0},
      {"\"abcdefghijk\tl\"", false, 0, 0},  // past the short window
      {"\"abcdefghijk\x1f\"", false, 0, 0},
  };
  for (const StringCase &c : cases) expect_string(c);
}

TEST(JsonString, StartsAtItsOffsetAndNeedsAQuoteThere) {
  exact_text t("ab\"cd\"ef");
  size_t pos = 2, content_end = 0;
  uint32_t escaped = 9;
  ASSERT_EQ(zrn_json_string(t.data(), t.size(), &pos, &content_end, &escaped), 1);
  EXPECT_EQ(content_end, 5u);
  EXPECT_EQ(pos, 6u);
  EXPECT_EQ(escaped, 0u);

  pos = 0;
  EXPECT_EQ(zrn_json_string(t.data(), t.size(), &pos, nullptr, nullptr), 0);
  pos = t.size();
  EXPECT_EQ(zrn_json_string(t.data(), t.size(), &pos, nullptr, nullptr), 0);
  EXPECT_EQ(pos, t.size());
  pos = 2;
  EXPECT_EQ(zrn_json_string(t.data(), t.size(), &pos, nullptr, nullptr), 1);
  EXPECT_EQ(pos, 6u);
  EXPECT_EQ(zrn_json_string(t.data(), t.size(), nullptr, nullptr, nullptr), 0);
  pos = 0;
  EXPECT_EQ(zrn_json_string(nullptr, 4, &pos, nullptr, nullptr), 0);
}

// A direct reading of the string grammar, byte by byte: the offset of the
// closing quote and the escape flag, or npos.
size_t reference_string(const std::string &s, uint32_t *escaped) {
  auto hex4 = [&](size_t i) -> long {
    if (i + 4 > s.size()) return -1;
    long v = 0;
    for (size_t k = i; k < i + 4; ++k) {
      char c = s[k];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return -1;
      v = v * 16 + d;
    }
    return v;
  };
  *escaped = 0;
  for (size_t i = 1; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"') return i;
    if (c < 0x20) return std::string::npos;
    if (c != '\\') {
      ++i;
      continue;
    }
    *escaped = 1;
    if (i + 1 >= s.size()) return std::string::npos;
    char e = s[i + 1];
    if (std::string("\"\\/bfnrt").find(e) != std::string::npos) {
      i += 2;
      continue;
    }
    if (e != 'u') return std::string::npos;
    long v = hex4(i + 2);
    if (v < 0 || (v >= 0xDC00 && v <= 0xDFFF)) return std::string::npos;
    if (v >= 0xD800 && v <= 0xDBFF) {
      if (i + 8 > s.size() || s[i + 6] != '\\' || s[i + 7] != 'u') return std::string::npos;
      long low = hex4(i + 8);
      if (low < 0xDC00 || low > 0xDFFF) return std::string::npos;
      i += 12;
    } else {
      i += 6;
    }
  }
  return std::string::npos;
}

// Random strings built from the bytes that matter agree with the reference,
// wherever the short window ends.
TEST(JsonString, AgreesWithAReferenceOnRandomTexts) {
  const std::string alphabet = "ab\"\\\\\\unD8C0E\t\x7f\xc3/";
  std::mt19937 rng(12345);
  for (int round = 0; round < 20000; ++round) {
    std::string s = "\"";
    size_t n = rng() % 30;
    for (size_t k = 0; k < n; ++k) s += alphabet[rng() % alphabet.size()];
    if (rng() % 4 == 0) s += "\\uD83D\\uDE00";
    if (rng() % 2) s += '"';
    uint32_t expected_escaped = 0;
    size_t expected = reference_string(s, &expected_escaped);
    exact_text t(s);
    size_t pos = 0, content_end = 0;
    uint32_t escaped = 0;
    int r = zrn_json_string(t.data(), t.size(), &pos, &content_end, &escaped);
    ASSERT_EQ(r, expected != std::string::npos) << s;
    if (r) {
      ASSERT_EQ(content_end, expected) << s;
      ASSERT_EQ(escaped, expected_escaped) << s;
    }
  }
}

}  // namespace
