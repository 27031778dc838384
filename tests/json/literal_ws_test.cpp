/*
 * Checks the two small scanners for literals and whitespace, mainly where each leaves the
 * position. Both take the position by pointer and move it, so every row gives a start offset, the
 * result and the offset expected afterwards. Texts in the tables go through exact_text, while the
 * null-argument calls at the end of each test use plain literals.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "json/exact_text.h"
#include "json/json_scan.h"

namespace {

struct LiteralCase {
  std::string text;
  size_t start;
  const char *word;
  int result;
  size_t pos_after;
};

TEST(JsonLiteral, MatchAndTerminator) {
  // A match moves the position past the word, and a mismatch leaves it alone. A complete word
  // followed by a bad byte returns 0 but still moves, so "nullx" ends at 4 and the caller can
  // report the bad byte itself.
  const LiteralCase cases[] = {
      {"null", 0, "null", 1, 4},   {"true", 0, "true", 1, 4},
      {"false", 0, "false", 1, 5}, {"[null]", 1, "null", 1, 5},
      {"null,", 0, "null", 1, 4},  {"null:", 0, "null", 1, 4},
      {"null}", 0, "null", 1, 4},  {"null\t", 0, "null", 1, 4},
      {"null\r", 0, "null", 1, 4}, {"nul", 0, "null", 0, 0},   // the text ends inside the word
      {"[nul", 1, "null", 0, 1},   {"nulL", 0, "null", 0, 0},  // mismatch
      {"True", 0, "true", 0, 0},   {"fals", 0, "false", 0, 0},
      {"nullx", 0, "null", 0, 4},  // complete word, bad byte after it
      {"truest", 0, "true", 0, 4}, {"false\"", 0, "false", 0, 5},
      {"null/", 0, "null", 0, 4},  {"null", 4, "null", 0, 4},  // nothing left
  };
  for (const LiteralCase &c : cases) {
    exact_text t(c.text);
    size_t pos = c.start;
    EXPECT_EQ(zrn_json_literal(t.data(), t.size(), &pos, c.word), c.result) << c.text;
    EXPECT_EQ(pos, c.pos_after) << c.text;
  }
  size_t pos = 0;
  EXPECT_EQ(zrn_json_literal("null", 4, &pos, nullptr), 0);
  EXPECT_EQ(zrn_json_literal("null", 4, nullptr, "null"), 0);
  EXPECT_EQ(zrn_json_literal(nullptr, 4, &pos, "null"), 0);
  // None of the three refused calls may have moved the position.
  EXPECT_EQ(pos, 0u);
}

struct WsCase {
  std::string text;
  size_t start;
  // 1 means a byte other than whitespace was found, 0 a stop at a tab, and -1 the end of the text.
  int result;
  size_t pos_after;
  uint32_t saw_tab;
};

TEST(JsonWs, SkipsSpacesAndBreaksButStopsAtTabs) {
  // The position is left on the stopping byte: " \t x" ends at 1, on the tab, with saw_tab set.
  // The caller has to deal with the tab before going on.
  const WsCase cases[] = {
      {"x", 0, 1, 0, 0},
      {"  \n\r x", 0, 1, 5, 0},
      {"a \n b", 1, 1, 4, 0},
      {" \t x", 0, 0, 1, 1},
      {"\t", 0, 0, 0, 1},
      {"   ", 0, -1, 3, 0},
      {"ab", 2, -1, 2, 0},  // already at the end: nothing
                            // written
      {"ab", 5, -1, 5, 0},  // past it
      {" \f", 0, 1, 1, 0},  // a form feed is no whitespace here
  };
  for (const WsCase &c : cases) {
    exact_text t(c.text);
    size_t pos = c.start;
    uint32_t saw_tab = 0;
    EXPECT_EQ(zrn_json_ws(t.data(), t.size(), &pos, &saw_tab), c.result) << c.text;
    EXPECT_EQ(pos, c.pos_after) << c.text;
    EXPECT_EQ(saw_tab, c.saw_tab) << c.text;
  }
  size_t pos = 0;
  EXPECT_EQ(zrn_json_ws("\t", 1, &pos, nullptr), 0);
  // A null position gives -1, the same result as the end of the text.
  EXPECT_EQ(zrn_json_ws("x", 1, nullptr, nullptr), -1);
}

}  // namespace
