// Plain safety and the facts scan, at every position of a word-wide scan.
#include <string>

#include <gtest/gtest.h>

#include "emit/emit.h"

namespace {

// Passes the length explicitly and accepts just the return value 1 as safe.
bool plain_safe(const std::string &s) {
  return zrn_style_plain_safe(s.data(), s.size()) == 1;
}

// The pairs show that context decides, not the byte alone: "-x" is safe but "- a" would start a
// sequence entry, and "a:b" is safe but "a:" and "a: b" would read as keys. A comma is fine inside
// the text and wrong at its start. The last row holds the line breaks U+0085 and U+2028, and a
// byte that UTF-8 does not use.
TEST(PlainSafe, FollowsTheFirstByteAndInnerRules) {
  const struct {
    const char *text;
    bool safe;
  } cases[] = {
      {"a", true},        {"a:b", true},       {"-x", true},    {"?x", true},           {":x", true},
      {"a#b", true},      {"a b", true},       {"a,b", true},   {"---x", true},         {"", false},
      {" a", false},      {"a ", false},       {"a\t", false},  {"-", false},           {"- a", false},
      {"?", false},       {"? a", false},      {"a:", false},   {"a: b", false},        {"a:\tb", false},
      {"a #b", false},    {"---", false},      {"...", false},  {"--- a", false},       {"... a", false},
      {"a\nb", false},    {"a\rb", false},     {"a\tb", false}, {"\x7f", false},        {"@a", false},
      {"`a", false},      {"!a", false},       {"\"a", false},  {"#a", false},          {"%a", false},
      {"&a", false},      {"'a", false},       {"*a", false},   {",a", false},          {">a", false},
      {"[a", false},      {"]a", false},       {"{a", false},   {"|a", false},          {"}a", false},
      {"\xc3\xa9", true}, {"\xc2\x85", false}, {"\xff", false}, {"\xe2\x80\xa8", false}};
  for (const auto &c : cases)
    EXPECT_EQ(plain_safe(c.text), c.safe) << testing::PrintToString(std::string(c.text));
}

// Each troublesome byte at every offset of a 20-byte text, so that it falls
// in every lane of a sixteen-byte block and in the byte-wise tail.
TEST(PlainSafe, FindsTroubleAtEveryOffset) {
  // The longer byte strings are a byte order mark, a lone continuation byte, three- and four-byte
  // characters cut short, a surrogate and the noncharacter U+FFFE.
  const struct {
    const char *insert;
    uint32_t fact;
  } cases[] = {{": ", ZRN_TF_COLON},
               {" #", ZRN_TF_COMMENT},
               {"\n", ZRN_TF_LF},
               {"\r", ZRN_TF_CR},
               {"\t", ZRN_TF_TAB},
               {"\x01", ZRN_TF_CTRL},
               {"\x7f", ZRN_TF_CTRL},
               {"[", ZRN_TF_FLOW},
               {"}", ZRN_TF_FLOW},
               {",", ZRN_TF_FLOW},
               {"\xc2\x85", ZRN_TF_ESCAPE},
               {"\xef\xbb\xbf", ZRN_TF_ESCAPE},
               {"\x80", ZRN_TF_ESCAPE},
               {"\xe3\x81", ZRN_TF_ESCAPE},
               {"\xf1\x80\x80", ZRN_TF_ESCAPE},
               {"\xed\xa0\x80", ZRN_TF_ESCAPE},
               {"\xef\xbf\xbe", ZRN_TF_ESCAPE}};
  for (const auto &c : cases) {
    // Offsets 1 to 18 keep an x on both sides, so the rules for the first and last byte cannot
    // cause the result. Inserts of two or more bytes also straddle the end of the first block, for
    // example at offset 15.
    for (size_t at = 1; at < 19; ++at) {
      std::string text(20, 'x');
      text.insert(at, c.insert);
      const uint32_t facts = zrn_text_facts(text.data(), text.size());
      EXPECT_TRUE(facts & c.fact) << testing::PrintToString(text);
      // Flow indicators inside a text are reported as a fact but do not make it unsafe, just as
      // "a,b" is safe above.
      if (c.fact != ZRN_TF_FLOW) {
        EXPECT_FALSE(plain_safe(text)) << testing::PrintToString(text);
      }
    }
  }
  // Lengths 40 and 24 both leave eight bytes after the sixteen-byte blocks. Exact equality demands
  // that no other fact is set, and blanks alone must not count as content.
  const std::string clean(40, 'y');
  EXPECT_EQ(zrn_text_facts(clean.data(), clean.size()), uint32_t{ZRN_TF_CONTENT});
  const std::string blanks(24, ' ');
  EXPECT_EQ(zrn_text_facts(blanks.data(), blanks.size()), 0u);
}

// Well-formed characters, wherever they stand (the last ones ending the
// text), are plain content.
TEST(PlainSafe, WellFormedUtf8NeedsNoEscapeAtAnyOffset) {
  // Several of these sit next to a rejected character: U+00A0 shares its lead byte with U+0085,
  // U+2026 its first two bytes with U+2028, and U+D7FF is the last one before the surrogates.
  for (const char *insert : {"\xc3\xa9", "\xc2\xa0", "\xe3\x81\x82", "\xe2\x80\xa6", "\xef\xbc\x81",
                             "\xed\x9f\xbf", "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbd"}) {
    // Both ends are included: at 0 the character is the first byte of the text, and at 20 nothing
    // follows it.
    for (size_t at = 0; at <= 20; ++at) {
      std::string text(20, 'x');
      text.insert(at, insert);
      EXPECT_EQ(zrn_text_facts(text.data(), text.size()), uint32_t{ZRN_TF_CONTENT})
          << testing::PrintToString(text);
      EXPECT_TRUE(plain_safe(text)) << testing::PrintToString(text);
    }
  }
}

}  // namespace
