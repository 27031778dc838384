// Random JSON documents: the walker's token stream, written back with the
// commas and colons its structure implies, gives the document without its
// whitespace; and the validator accepts every document.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "json/exact_text.h"
#include "json/json_scan.h"
#include "json/json_walk.h"

namespace {

// Builds each document twice at once: a token goes to both texts, whitespace to the spaced one
// only, so the compact text is the expected answer without any blanks having to be stripped. The
// fixed seed makes a run repeatable.
class generator {
 public:
  explicit generator(uint32_t seed) : rng_(seed) {}

  // A collection as two texts: with whitespace between tokens, and compact.
  void collection(std::string *spaced, std::string *compact) { value(spaced, compact, 0, true); }

  // Whitespace that may also hold tabs.
  bool tabs = false;

 private:
  size_t pick(size_t n) { return rng_() % n; }

  // Adds nothing in about two calls of three, otherwise one to three blanks. The tab is last in
  // the table so that picking from the first four entries leaves it out.
  void ws(std::string *spaced) {
    static const char k_blank[] = {' ', '\n', '\r', ' ', '\t'};
    if (pick(3)) return;
    for (size_t n = 1 + pick(3); n > 0; --n) spaced->push_back(k_blank[pick(tabs ? 5 : 4)]);
  }

  void both(std::string *spaced, std::string *compact, const std::string &token) {
    *spaced += token;
    *compact += token;
  }

  // Each piece is valid by itself inside a JSON string, escapes included, so the pieces may be
  // joined in any order. The surrogate pair is one piece because the walker refuses a lone low
  // half. Pieces such as ":" and "[" check that structure characters within quotes stay text.
  std::string string_token() {
    static const char *const k_pieces[] = {"a",
                                           "key",
                                           "\\n",
                                           "\\\"",
                                           "\\\\",
                                           "\\/",
                                           "\\b\\f\\r\\t",
                                           "\\u00e9",
                                           "\\uD83D\\uDE00",
                                           "\xc3\xa9",
                                           "\x7f",
                                           " ",
                                           "0123456789",
                                           ":",
                                           ",",
                                           "[",
                                           "}"};
    std::string s = "\"";
    for (size_t n = pick(6); n > 0; --n) s += k_pieces[pick(std::size(k_pieces))];
    if (pick(20) == 0) s += std::string(40, 'x');
    return s + "\"";
  }

  std::string number_token() {
    static const char *const k_numbers[] = {"0",
                                            "-0",
                                            "7",
                                            "-12",
                                            "123",
                                            "1234",
                                            "12345678",
                                            "-123456789012",
                                            "9223372036854775807",
                                            "-9223372036854775808",
                                            "18446744073709551616",
                                            "0.5",
                                            "-1.25e+10",
                                            "1E5",
                                            "6.02e23",
                                            "1e-400"};
    // A nonzero first digit keeps this 91-digit number free of a leading zero, which JSON does not
    // allow.
    if (pick(10) == 0) return std::string(1, static_cast<char>('1' + pick(9))) + std::string(90, '0');
    return k_numbers[pick(std::size(k_numbers))];
  }

  // Kinds are 0 array, 1 object, 2 string, 3 number, 4 and 5 literal. From depth 5 on the pick
  // starts at 2, so no collection opens there and the recursion ends with at most five collections
  // nested, the root at depth 0 included.
  void value(std::string *spaced, std::string *compact, int depth, bool must_be_collection) {
    size_t kind = must_be_collection ? pick(2) : depth < 5 ? pick(6) : 2 + pick(4);
    if (kind > 1) {
      static const char *const k_literals[] = {"true", "false", "null"};
      both(spaced, compact, kind == 2 ? string_token() : kind == 3 ? number_token() : k_literals[pick(3)]);
      return;
    }
    const bool object = kind == 1;
    both(spaced, compact, object ? "{" : "[");
    for (size_t i = 0, n = pick(5); i < n; ++i) {
      if (i) {
        ws(spaced);
        both(spaced, compact, ",");
      }
      ws(spaced);
      if (object) {
        both(spaced, compact, string_token());
        ws(spaced);
        both(spaced, compact, ":");
        ws(spaced);
      }
      value(spaced, compact, depth + 1, false);
    }
    ws(spaced);
    both(spaced, compact, object ? "}" : "]");
  }

  std::mt19937 rng_;
};

// Writes the tokens back: a ',' before every entry but the first of its
// collection, a ':' after every key.
struct rewriter {
  // The root's level is opened here because the walker starts inside the root and delivers no
  // token for its opening bracket; the caller puts that bracket into out.
  explicit rewriter(const char *source, bool root_is_object) : text(source) {
    open.push_back({root_is_object, 0});
  }
  // The item count of the innermost open collection decides the separator. For {"a":1,"b":2} the
  // counts before the tokens are 0, 1, 2 and 3, giving nothing, ':', ',' and ':'. In an array a
  // count above 0 gives ','.
  void add(const zrn_json_token &t) {
    if (t.type == ']' || t.type == '}') {
      out += static_cast<char>(t.type);
      open.pop_back();
      return;
    }
    level &top = open.back();
    if (top.items > 0 && (!top.object || top.items % 2 == 0)) out += ',';
    if (top.object && top.items % 2 == 1) out += ':';
    // A nested collection counts as one item of its parent on opening, so closing it only drops
    // its level. This must come before the push below, which may move the levels and leave top
    // dangling.
    ++top.items;
    out.append(text + t.start, t.end - t.start);
    if (t.type == '[' || t.type == '{') open.push_back({t.type == '{', 0});
  }
  struct level {
    bool object;
    size_t items;  // keys and values so far
  };
  const char *text;
  std::vector<level> open;
  std::string out;
};

TEST(JsonWalkerDifferential, TokenStreamRewritesToTheCompactDocument) {
  generator gen(2024);
  for (int round = 0; round < 3000; ++round) {
    std::string spaced, compact;
    gen.collection(&spaced, &compact);
    exact_text text(spaced);
    ASSERT_EQ(zrn_json_document(text.data(), text.size(), nullptr), 1) << spaced;
    // Every generated key is a string, so strict keys must change nothing.
    for (int32_t strict = 0; strict <= 1; ++strict) {
      zrn_json_walker w;
      ASSERT_TRUE(zrn_json_walk_begin(&w, text.data(), text.size(), 0, 1000, strict));
      rewriter back(text.data(), spaced[0] == '{');
      back.out = spaced.substr(0, 1);
      int r;
      zrn_json_token t;
      while ((r = zrn_json_walk_next(&w, &t)) == 0) back.add(t);
      ASSERT_EQ(r, 1) << spaced;
      // The step that returns 1 also delivers the root's closing bracket, which the loop has not
      // added.
      back.add(t);
      EXPECT_EQ(back.out, compact) << spaced;
      // No whitespace follows the root, so its closing bracket is the last byte.
      EXPECT_EQ(w.root_end, spaced.size() - 1) << spaced;
    }
  }
}

// With tabs in the whitespace the validator still accepts the document; the
// walker either finishes exactly as before or stops at a tab.
TEST(JsonWalkerDifferential, TabsStopTheWalkerOnly) {
  generator gen(77);
  gen.tabs = true;
  int stopped_at_tab = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string spaced, compact;
    gen.collection(&spaced, &compact);
    exact_text text(spaced);
    ASSERT_EQ(zrn_json_document(text.data(), text.size(), nullptr), 1) << spaced;
    zrn_json_walker w;
    ASSERT_TRUE(zrn_json_walk_begin(&w, text.data(), text.size(), 0, 1000, 1));
    zrn_json_token t;
    int r;
    while ((r = zrn_json_walk_next(&w, &t)) == 0) {
    }
    // String pieces hold a tab only as an escape, so a raw tab in the text is whitespace between
    // tokens.
    const size_t first_tab = spaced.find('\t');
    if (r == 2) {
      ASSERT_EQ(w.saw_tab, 1u) << spaced;
      ASSERT_EQ(spaced[w.pos], '\t') << spaced;
      ++stopped_at_tab;
    } else {
      ASSERT_EQ(r, 1) << spaced;
      ASSERT_TRUE(first_tab == std::string::npos || first_tab > w.root_end) << spaced;
    }
  }
  EXPECT_GT(stopped_at_tab, 0);
}

}  // namespace
