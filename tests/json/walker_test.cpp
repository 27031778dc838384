/*
 * Steps the JSON walker through small fixed texts and checks the tokens, the offsets and the state
 * it is left in. A step returns 0 with a token, 1 with the closing bracket of the walked
 * collection, or 2 with no token when the walker stops. Most tests go through walk(), which begins
 * at offset 0, gathers the tokens and hands back the walker for inspection. The others call begin
 * and next themselves, to start elsewhere, change a field before the first step or look at the
 * walker between steps.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "json/exact_text.h"
#include "json/json_scan.h"
#include "json/json_walk.h"

namespace {

// Keeps the text beside the walker that reads it, because tests may take further steps on w after
// walk() has returned.
struct Walk {
  explicit Walk(const std::string &s) : text(s) {}
  exact_text text;
  zrn_json_walker w{};
  std::vector<zrn_json_token> tokens;  // every token delivered, the closing one included
  int result = -1;                     // the last step's result: 1 or 2
  // Spells the walk with one character a token: '#' for a number, '"' for a string or key, 'a' for
  // true, false or null, and the bracket itself for a collection. The opening bracket of the
  // walked collection is absent, as the walker does not deliver it.
  std::string types() const {
    std::string s;
    for (const zrn_json_token &t : tokens) s += static_cast<char>(t.type);
    return s;
  }
};

// Walks the collection that opens at offset 0 until it closes or stops.
Walk walk(const std::string &s, int32_t strict_keys = 0, int32_t depth_limit = 1000) {
  Walk r(s);
  EXPECT_TRUE(zrn_json_walk_begin(&r.w, r.text.data(), r.text.size(), 0, depth_limit, strict_keys)) << s;
  // A token takes at least one byte, so a sound walk ends within this bound. A walker that stopped
  // advancing would leave the loop with result 0, which the tests then report, instead of hanging.
  for (size_t guard = 0; guard <= s.size() + 1; ++guard) {
    zrn_json_token token;
    r.result = zrn_json_walk_next(&r.w, &token);
    if (r.result == 2) {
      EXPECT_EQ(token.type, 0) << s;
      break;
    }
    r.tokens.push_back(token);
    if (r.result == 1) break;
  }
  return r;
}

// Token ranges are half open: the 2 at offset 4 has start 4 and end 5. After the finish root_end
// is the offset of the closing bracket, 5, and pos is one past it, 6.
TEST(JsonWalker, ArrayOfNumbers) {
  Walk r = walk("[1, 2]");
  ASSERT_EQ(r.result, 1);
  ASSERT_EQ(r.types(), "##]");
  EXPECT_EQ(r.tokens[0].start, 1u);
  EXPECT_EQ(r.tokens[0].end, 2u);
  EXPECT_EQ(r.tokens[1].start, 4u);
  EXPECT_EQ(r.tokens[1].end, 5u);
  EXPECT_EQ(r.tokens[2].start, 5u);
  EXPECT_EQ(r.tokens[2].end, 6u);
  EXPECT_EQ(r.w.root_end, 5u);
  EXPECT_EQ(r.w.pos, 6u);
  EXPECT_EQ(r.w.depth, 0);
}

TEST(JsonWalker, NestedCollectionsTokenByToken) {
  const std::string text = "{\"a\": [true, null], \"b\\n\": {\"c\": -1.5},\r\n \"d\": \"x\"}";
  Walk r = walk(text);
  ASSERT_EQ(r.result, 1);
  ASSERT_EQ(r.types(), "\"[aa]\"{\"#}\"\"}");
  std::vector<std::string> spelled;
  for (const zrn_json_token &t : r.tokens) spelled.push_back(text.substr(t.start, t.end - t.start));
  const std::vector<std::string> expected = {"\"a\"", "[",    "true", "null",  "]",     "\"b\\n\"", "{",
                                             "\"c\"", "-1.5", "}",    "\"d\"", "\"x\"", "}"};
  EXPECT_EQ(spelled, expected);
  EXPECT_EQ(r.tokens[0].escaped, 0u);
  EXPECT_EQ(r.tokens[5].escaped, 1u);
  EXPECT_EQ(r.w.root_end, text.size() - 1);
}

// num_kind tells how the value is held, is_float how the number is spelled. 9223372036854775808 is
// 2^63, one more than int64_t holds, so it is BIG with its value in dval, yet is_float stays 0 as
// it has neither fraction nor exponent.
TEST(JsonWalker, NumberTokensCarryKindAndValue) {
  const std::string hundred_digits = "1" + std::string(99, '0');
  Walk r = walk("[0, -7, 9223372036854775808, 2.5, 1e400, " + hundred_digits + "]");
  ASSERT_EQ(r.result, 1);
  ASSERT_EQ(r.types(), "######]");
  const zrn_json_token *t = r.tokens.data();
  EXPECT_EQ(t[0].num_kind, ZRN_JSON_NUM_INT);
  EXPECT_EQ(t[0].ival, 0);
  EXPECT_EQ(t[1].ival, -7);
  EXPECT_EQ(t[1].is_float, 0u);
  EXPECT_EQ(t[2].num_kind, ZRN_JSON_NUM_BIG);
  EXPECT_EQ(t[2].dval, 9223372036854775808.0);
  EXPECT_EQ(t[2].is_float, 0u);
  EXPECT_EQ(t[3].num_kind, ZRN_JSON_NUM_FLOAT);
  EXPECT_EQ(t[3].is_float, 1u);
  EXPECT_EQ(t[3].dval, 2.5);
  // 1e400 is beyond the range of a double and becomes positive infinity, compared here by its
  // bits.
  EXPECT_EQ(std::bit_cast<uint64_t>(t[4].dval), 0x7ff0000000000000ull);
  EXPECT_EQ(t[5].num_kind, ZRN_JSON_NUM_BIG);
  EXPECT_EQ(t[5].dval, 1e99);  // longer than the float reader takes, still converted
}

// One text and the state its walk must end in. For a finishing row types also spells the closing
// bracket, so it must not be empty there.
struct StopCase {
  std::string text;
  int32_t strict_keys;
  std::string types;  // tokens delivered before the last step
  int result;
  size_t pos;  // after the last step
  uint32_t saw_tab;
};

TEST(JsonWalker, StopsOrFinishesWithoutMisPairing) {
  // A refused token is not delivered and pos stays at its first byte: "[1x]" stops at 1 with no
  // token, while "[1 # c]" delivers the number and stops at the '#' at 3. Commas and blanks
  // already passed stay passed, so in {"a": 1, [2]: 3} the stop is at the '[' at offset 9. In "[1,
  // 2" both numbers come out and pos is 5, the end of the text.
  const StopCase cases[] = {
      // Keys that are collections: refused whatever strict_keys says.
      {"{[1], \"k\": 2}", 0, "", 2, 1, 0},
      {"{[1]: 2}", 0, "", 2, 1, 0},
      {"{{\"a\":1}}", 0, "", 2, 1, 0},
      {"{\"a\": 1, [2]: 3}", 0, "\"#", 2, 9, 0},
      {"{[1], \"k\": 2}", 1, "", 2, 1, 0},
      // Number and literal keys.
      {"{1: 2}", 0, "##}", 1, 6, 0},
      {"{1:\n2}", 0, "##}", 1, 6, 0},
      {"{1\n: 2}", 0, "##}", 1, 7, 0},
      {"{true: 1, \"b\": null}", 0, "a#\"a}", 1, 20, 0},
      {"{1: 2}", 1, "", 2, 1, 0},
      {"{true: 1}", 1, "", 2, 1, 0},
      {"{\"a\": 1, 2: 3}", 0, "\"#", 2, 9, 0},
      {"{\"a\": 1, 2: 3}", 1, "\"#", 2, 9, 0},
      {"{\"a\": 1, null: 3}", 0, "\"#", 2, 9, 0},
      // A ':' glued to a plain key would be part of its YAML text.
      {"{1:2}", 0, "", 2, 1, 0},
      {"{1 :2}", 0, "", 2, 1, 0},
      {"{1:}", 0, "", 2, 1, 0},
      {"{1:[2]}", 0, "", 2, 1, 0},
      {"{\"a\":2}", 0, "\"#}", 1, 7, 0},  // a quoted key may take it glued
      // A ':' where no key can be.
      {"[1:2]", 0, "#", 2, 2, 0},
      {"[\"a\": 1]", 0, "\"", 2, 4, 0},
      {"{\"a\": 1:2}", 0, "\"#", 2, 7, 0},
      // Syntax the walker does not take.
      {"[1 # c]", 0, "#", 2, 3, 0},
      {"[a]", 0, "", 2, 1, 0},
      {"['a']", 0, "", 2, 1, 0},
      {"[1,]", 0, "#", 2, 3, 0},
      {"[,1]", 0, "", 2, 1, 0},
      {"[1, , 2]", 0, "#", 2, 4, 0},
      {"[1 2]", 0, "#", 2, 3, 0},
      {"[1x]", 0, "", 2, 1, 0},
      {"[-]", 0, "", 2, 1, 0},
      {"[01]", 0, "", 2, 1, 0},
      {"[1.e5]", 0, "", 2, 1, 0},
      {"[tru]", 0, "", 2, 1, 0},
      {"{\"a\" 1}", 0, "\"", 2, 5, 0},
      {"{\"a\":}", 0, "\"", 2, 5, 0},
      {"{\"a\"}", 0, "\"", 2, 4, 0},
      {"[}", 0, "", 2, 1, 0},
      {"[\"a\tb\"]", 0, "", 2, 1, 0},  // a raw tab inside a string is no tab between tokens
      {"[\"\\uDC00\"]", 0, "", 2, 1, 0},
      // Tabs between tokens.
      {"[1,\t2]", 0, "#", 2, 3, 1},
      {"[\t]", 0, "", 2, 1, 1},
      {"{\"a\":\t1}", 0, "\"", 2, 5, 1},
      // The end of the text.
      {"[1, 2", 0, "##", 2, 5, 0},
      {"[1,", 0, "#", 2, 3, 0},
      {"[", 0, "", 2, 1, 0},
      {"{\"a\"", 0, "\"", 2, 4, 0},
      // Finished walks.
      {"[]", 0, "]", 1, 2, 0},
      {"{}", 0, "}", 1, 2, 0},
      {"[[]] tail", 0, "[]]", 1, 4, 0},
      {"[1]]", 0, "#]", 1, 3, 0},
      {"[\n1\r\n]", 0, "#]", 1, 6, 0},
  };
  for (const StopCase &c : cases) {
    Walk r = walk(c.text, c.strict_keys);
    std::string delivered = r.types();
    // The closing bracket belongs to the last step, so it is dropped from both sides before the
    // delivered tokens are compared.
    if (r.result == 1) delivered.pop_back();
    std::string expected = c.types;
    if (c.result == 1) expected.pop_back();
    EXPECT_EQ(r.result, c.result) << c.text;
    EXPECT_EQ(delivered, expected) << c.text;
    EXPECT_EQ(r.w.pos, c.pos) << c.text;
    EXPECT_EQ(r.w.saw_tab, c.saw_tab) << c.text;
    // Depth reaches 0 only by closing the walked collection; a stopped walker still has at least
    // that one open.
    EXPECT_EQ(r.w.depth == 0, c.result == 1) << c.text;
    if (c.result == 1) {
      EXPECT_EQ(r.w.root_end, c.pos - 1) << c.text;
    }
  }
}

// The mark goes by the key's length with its quotes: 1022 characters make 1024 bytes and stay
// unmarked, one more makes 1025 and sets long_key. Long strings in arrays or as values do not
// count, a long key in a nested object does, and the walk finishes either way.
TEST(JsonWalker, LongKeysAreMarkedButWalked) {
  const std::string long_content(1100, 'k');
  const std::string edge_content(1022, 'k');  // 1024 bytes with the quotes
  struct LongKeyCase {
    std::string text;
    uint32_t long_key;
  };
  const LongKeyCase cases[] = {
      {"{\"" + long_content + "\": 1}", 1},
      {"{\"a\": 1, \"" + long_content + "\": 2}", 1},
      {"{\"" + edge_content + "\": 1}", 0},
      {"{\"" + edge_content + "k\": 1}", 1},
      {"[\"" + long_content + "\"]", 0},
      {"{\"a\": \"" + long_content + "\"}", 0},
      {"{\"a\": {\"" + long_content + "\": 1}}", 1},
  };
  for (const LongKeyCase &c : cases) {
    Walk r = walk(c.text);
    EXPECT_EQ(r.result, 1) << c.text.substr(0, 20);
    EXPECT_EQ(r.w.long_key, c.long_key) << c.text.substr(0, 20);
  }
}

std::string nested_arrays(int levels) {
  return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
}

// The limit counts the walked collection too. With a limit of 3 the fourth '[' of "[[[[1]]]]", at
// offset 3, is refused; only two brackets were delivered before it, since the outermost one gives
// no token.
TEST(JsonWalker, DepthLimits) {
  EXPECT_EQ(walk("[[[1]]]", 0, 3).result, 1);
  Walk over = walk("[[[[1]]]]", 0, 3);
  EXPECT_EQ(over.result, 2);
  EXPECT_EQ(over.types(), "[[");
  EXPECT_EQ(over.w.pos, 3u);
  EXPECT_EQ(walk("[[]]", 0, 1).result, 2);
  EXPECT_EQ(walk("[]", 0, 1).result, 1);

  // The walker's own limit: 256 open collections, the walked one included.
  EXPECT_EQ(walk(nested_arrays(256)).result, 1);
  // walk() passes a limit of 1000, so what stops this one is the walker's own bound: the bracket
  // at offset 256 would be the 257th open collection.
  Walk deep = walk(nested_arrays(257));
  EXPECT_EQ(deep.result, 2);
  EXPECT_EQ(deep.w.pos, 256u);
  EXPECT_EQ(deep.w.depth, 256);
}

// A step on a walker that has ended returns 2 and changes neither pos nor depth, so calling once
// too often does no harm. The type is set to 'x' first to show that this step clears it as well.
TEST(JsonWalker, FinishedAndStoppedWalkersStayPut) {
  Walk done = walk("[1] ");
  ASSERT_EQ(done.result, 1);
  zrn_json_token token;
  token.type = 'x';
  EXPECT_EQ(zrn_json_walk_next(&done.w, &token), 2);
  EXPECT_EQ(token.type, 0);
  EXPECT_EQ(done.w.depth, 0);
  EXPECT_EQ(done.w.root_end, 2u);
  EXPECT_EQ(done.w.pos, 3u);

  Walk stopped = walk("[1 2]");
  ASSERT_EQ(stopped.result, 2);
  EXPECT_EQ(zrn_json_walk_next(&stopped.w, &token), 2);
  EXPECT_EQ(stopped.w.pos, 3u);
  EXPECT_EQ(stopped.w.depth, 1);
  EXPECT_EQ(stopped.w.states[0], ZRN_JW_AFTER);

  EXPECT_EQ(zrn_json_walk_next(nullptr, &token), 2);
  EXPECT_EQ(zrn_json_walk_next(&stopped.w, nullptr), 2);
}

// Begin wants a walker, a text and an offset inside it that holds an opening bracket: offset 2 of
// "[]" equals the length and is refused.
TEST(JsonWalker, BeginNeedsABracketAndMatchesHandPreparation) {
  zrn_json_walker w{};
  EXPECT_FALSE(zrn_json_walk_begin(&w, "x[]", 3, 0, 10, 0));
  EXPECT_FALSE(zrn_json_walk_begin(&w, "[]", 2, 2, 10, 0));
  EXPECT_FALSE(zrn_json_walk_begin(&w, nullptr, 2, 0, 10, 0));
  EXPECT_FALSE(zrn_json_walk_begin(nullptr, "[]", 2, 0, 10, 0));

  const char text[] = "x {\"a\": [1]}";
  // These are the fields a caller must fill to start without begin: pos just past the bracket at
  // 2, one open collection, and its kind and first state in slot 0. The zeroed values field turns
  // number values off, so the loop compares only types and starts.
  zrn_json_walker hand{};
  hand.data = text;
  hand.len = sizeof text - 1;
  hand.depth_limit = 10;
  hand.pos = 3;
  hand.depth = 1;
  hand.kinds[0] = ZRN_JW_OBJECT;
  hand.states[0] = ZRN_JW_OBJECT_FIRST;
  ASSERT_TRUE(zrn_json_walk_begin(&w, text, sizeof text - 1, 2, 10, 0));
  zrn_json_token a, b;
  int ra, rb;
  do {
    ra = zrn_json_walk_next(&w, &a);
    rb = zrn_json_walk_next(&hand, &b);
    ASSERT_EQ(ra, rb);
    ASSERT_EQ(a.type, b.type);
    ASSERT_EQ(a.start, b.start);
  } while (ra == 0);
  EXPECT_EQ(ra, 1);
  EXPECT_EQ(w.root_end, sizeof text - 2);
}

// With values at 0 the walker still tells integers from floats by their spelling, but leaves
// num_kind and dval at zero.
TEST(JsonWalker, ShapeOnlyWalkSkipsNumberValues) {
  const char text[] = "[1, 2.5, 123456789012345678901234567890]";
  struct Want {
    uint32_t is_float, kind;
  };
  const Want want[] = {{0, ZRN_JSON_NUM_INT}, {1, ZRN_JSON_NUM_FLOAT}, {0, ZRN_JSON_NUM_BIG}};
  for (uint32_t values : {1u, 0u}) {
    zrn_json_walker w{};
    ASSERT_TRUE(zrn_json_walk_begin(&w, text, sizeof text - 1, 0, 10, 0));
    // Set between begin and the first step, because begin itself turns values on.
    w.values = values;
    zrn_json_token t;
    for (const Want &n : want) {
      ASSERT_EQ(zrn_json_walk_next(&w, &t), 0);
      EXPECT_EQ(t.type, '#');
      EXPECT_EQ(t.is_float, n.is_float);
      EXPECT_EQ(t.num_kind, values ? n.kind : 0u) << values;
      if (!values) {
        EXPECT_EQ(t.dval, 0.0);
      }
    }
    EXPECT_EQ(zrn_json_walk_next(&w, &t), 1);
  }
}

// After each step the walker's break count and line start place the token
// delivered, and the walk ends knowing the shallowest indentation of its
// lines: line breaks of every form, and indentation long enough to be
// skipped in whole words, give the same figures as counting by hand.
TEST(JsonWalker, BreaksPlaceEveryToken) {
  const char *const texts[] = {
      "[1, 2]",
      "{\"a\":\n  [true,\r\n   null],\r \"b\": 1}",
      "[\n                   1,\n\n                              \"x\"\n]",
      "[\r\n\r\n        {}, [\n  ]          ,\n 3]",
  };
  for (const char *text : texts) {
    exact_text bytes{std::string_view(text)};
    zrn_json_walker w{};
    ASSERT_TRUE(zrn_json_walk_begin(&w, bytes.data(), bytes.size(), 0, 1000, 0));
    zrn_json_token t;
    int step = 0;
    while (step == 0) {
      step = zrn_json_walk_next(&w, &t);
      ASSERT_NE(step, 2) << text;
      uint32_t line = 0;
      size_t line_start = 0;
      for (size_t i = 0; i < t.start; ++i) {
        // Moves on to the line feed of a CR LF pair, so that the pair counts as one break and the
        // line starts after both bytes.
        if (text[i] == '\r' && text[i + 1] == '\n') ++i;
        if (text[i] == '\n' || text[i] == '\r') {
          ++line;
          line_start = i + 1;
        }
      }
      EXPECT_EQ(w.breaks, line) << text << " at " << t.start;
      EXPECT_EQ(w.line_start, line_start) << text << " at " << t.start;
    }
    // The indentation of the lines after a break, lines of spaces alone aside.
    uint32_t min_indent = UINT32_MAX;
    // The second text has lines indented by 2, 3 and 1, the last after a lone carriage return, so
    // 1 is expected. A text without breaks leaves UINT32_MAX.
    for (size_t i = 0; text[i]; ++i) {
      if (text[i] != '\n' && text[i] != '\r') continue;
      size_t j = i + 1;
      // The line feed of the pair is handled in the next round; measuring here would see it as an
      // empty line.
      if (text[i] == '\r' && text[j] == '\n') continue;
      while (text[j] == ' ') ++j;
      if (text[j] != '\n' && text[j] != '\r' && j - (i + 1) < min_indent)
        min_indent = static_cast<uint32_t>(j - (i + 1));
    }
    EXPECT_EQ(w.min_indent, min_indent) << text;
  }
}

}  // namespace
