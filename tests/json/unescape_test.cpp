// Decoding JSON string content with escapes: each escape's bytes, runs
// between escapes kept, and the escapes JSON does not have refused.
#include <gtest/gtest.h>

#include <string>

#include "json/exact_text.h"
#include "json/json_unescape.h"

namespace {

// decoded is compared as a C string, so a result containing a NUL can't be put in this table and
// has its own test.
struct unescape_case {
  const char *name;
  std::string content;  // between the quotes
  const char *decoded;  // null: refused
};

TEST(JsonUnescape, Table) {
  const unescape_case cases[] = {
      {"letters", "\\\"\\\\\\/\\b\\f\\n\\r\\t", "\"\\/\b\f\n\r\t"},
      {"runs around escapes", "ab\\ncd\\tef", "ab\ncd\tef"},
      {"two-byte code point", "caf\\u00e9", "caf\xC3\xA9"},
      {"three-byte code point", "\\u20AC!", "\xE2\x82\xAC!"},
      {"surrogate pair", "\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
      {"highest pair", "\\uDBFF\\uDFFF", "\xF4\x8F\xBF\xBF"},
      {"raw UTF-8 kept", "\xC3\xA9\\n", "\xC3\xA9\n"},
      {"unknown letter", "a\\x41", nullptr},
      {"YAML-only escape", "\\N", nullptr},
      {"short \\u", "\\u12", nullptr},
      {"bad hex digit", "\\u12G4", nullptr},
      {"lone low surrogate", "\\udc00", nullptr},
      {"high surrogate alone", "\\ud800x", nullptr},
      {"high surrogate before a non-low", "\\ud800\\u0041", nullptr},
      {"backslash last", "ab\\", nullptr},
  };
  for (const unescape_case &c : cases) {
    SCOPED_TRACE(c.name);
    exact_text text(c.content);
    const size_t first = c.content.find('\\');
    ASSERT_NE(first, std::string::npos);
    std::string out(c.content.size(), '\0');
    const int64_t n = zrn_json_unescape(text.data(), text.size(), first, out.data());
    if (!c.decoded) {
      EXPECT_EQ(n, -1);
      continue;
    }
    ASSERT_GE(n, 0);
    EXPECT_EQ(out.substr(0, static_cast<size_t>(n)), c.decoded);
  }
}

TEST(JsonUnescape, NulCodePoint) {
  const std::string content = "\\u0041\\u0000z";
  exact_text text(content);
  // Filling with 0x7f shows that the NUL was really written, since a zero-filled buffer would hold
  // one already. The 13 bytes of content decode to three.
  std::string out(content.size(), '\x7f');
  ASSERT_EQ(zrn_json_unescape(text.data(), text.size(), 0, out.data()), 3);
  EXPECT_EQ(out.substr(0, 3), std::string("A\0z", 3));
}

}  // namespace
