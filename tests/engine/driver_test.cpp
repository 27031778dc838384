// The line driver and block structure: documents, markers, indentation, keys.
#include <gtest/gtest.h>

#include <string>

#include "engine_harness.h"

namespace {

// Checks the events and error places the engine gives for block structure and document markers.
// The table cases go through parse_body, which makes a new engine for each text and returns one
// string for success or failure. The tests after them keep an engine_harness instead, to read raw
// events and error codes or to run one engine repeatedly.
struct text_case {
  const char *text;
  const char *expected;  // body of events, or "error C at L:C"
};

class Structure : public ::testing::TestWithParam<text_case> {};

TEST_P(Structure, Events) {
  EXPECT_EQ(parse_body(GetParam().text), GetParam().expected) << GetParam().text;
}

// ":" with nothing after it is an empty scalar, as for both values of "a:\nb:". Properties on
// their own line belong to the mapping ("&x\nk: v"), on the key's line to the key ("&x k: v"). In
// "a:\n  b: 1\n c: 2" column 2 fits neither open mapping, at columns 1 and 3, hence error 7 at
// 3:2.
INSTANTIATE_TEST_SUITE_P(
    Block, Structure,
    ::testing::Values(
        text_case{"a: 1\nb: 2", "+MAP|=VAL :a|=VAL :1|=VAL :b|=VAL :2|-MAP"},
        text_case{"a:\n  b: 1", "+MAP|=VAL :a|+MAP|=VAL :b|=VAL :1|-MAP|-MAP"},
        text_case{"a:\n- x\nb: y", "+MAP|=VAL :a|+SEQ|=VAL :x|-SEQ|=VAL :b|=VAL :y|-MAP"},
        text_case{"- - a\n  - b\n- c", "+SEQ|+SEQ|=VAL :a|=VAL :b|-SEQ|=VAL :c|-SEQ"},
        text_case{"- a: 1\n  b: 2", "+SEQ|+MAP|=VAL :a|=VAL :1|=VAL :b|=VAL :2|-MAP|-SEQ"},
        text_case{"a:\nb:", "+MAP|=VAL :a|=VAL :|=VAL :b|=VAL :|-MAP"},
        text_case{"? a\n: b", "+MAP|=VAL :a|=VAL :b|-MAP"}, text_case{"? a", "+MAP|=VAL :a|=VAL :|-MAP"},
        text_case{"? a\n? b\n: c", "+MAP|=VAL :a|=VAL :|=VAL :b|=VAL :c|-MAP"},
        text_case{"? - a\n: - b", "+MAP|+SEQ|=VAL :a|-SEQ|+SEQ|=VAL :b|-SEQ|-MAP"},
        text_case{": v", "+MAP|=VAL :|=VAL :v|-MAP"},
        text_case{"- : v", "+SEQ|+MAP|=VAL :|=VAL :v|-MAP|-SEQ"},
        text_case{"a:\n  : b", "+MAP|=VAL :a|+MAP|=VAL :|=VAL :b|-MAP|-MAP"},
        text_case{"&x\nk: v", "+MAP &x|=VAL :k|=VAL :v|-MAP"},
        text_case{"&x k: v", "+MAP|=VAL &x :k|=VAL :v|-MAP"}, text_case{"&x\n!t\nv", "=VAL &x <!t> :v"},
        text_case{"k: &a\n  v", "+MAP|=VAL :k|=VAL &a :v|-MAP"},
        text_case{"k: &a\nj: v", "+MAP|=VAL :k|=VAL &a :|=VAL :j|=VAL :v|-MAP"},
        text_case{"\"k\": v\n'j': w", "+MAP|=VAL \"k|=VAL :v|=VAL 'j|=VAL :w|-MAP"},
        text_case{"- &a x\n- *a", "+SEQ|=VAL &a :x|=ALI *a|-SEQ"},
        text_case{"&a a: b\n*a : c", "+MAP|=VAL &a :a|=VAL :b|=ALI *a|=VAL :c|-MAP"},
        text_case{"k: a\n  b\n\n  c", "+MAP|=VAL :k|=VAL :a b\\nc|-MAP"},
        text_case{"foo:\n \tbar", "+MAP|=VAL :foo|=VAL :bar|-MAP"},
        // Errors of block structure.
        text_case{"a: 1\n   b: 2", "error 1 at 2:4"}, text_case{"a:\n  b: 1\n c: 2", "error 7 at 3:2"},
        text_case{"- a\nb: 1", "error 1 at 2:1"}, text_case{"a: - x", "error 1 at 1:4"},
        text_case{"a: b: c", "error 1 at 1:5"}, text_case{"a\n  b: c", "error 1 at 2:3"},
        text_case{"\"a\nb\": v", "error 1 at 2:3"}, text_case{"\tkey: v", "error 5 at 1:1"},
        text_case{"a: 1\nb", "error 1 at 2:1"}, text_case{"key: \"a\nb\"", "error 7 at 2:1"},
        text_case{"&a &b x", "error 1 at 1:4"}, text_case{"x: *nope", "error 9 at 1:4"}));

// A text without content gives no document, while a bare "---" gives one with an empty scalar.
// "%YAML 1.2" continues the open plain scalar x, but after "a: 1" it is an error.
INSTANTIATE_TEST_SUITE_P(
    Documents, Structure,
    ::testing::Values(text_case{"", ""}, text_case{"# only a comment", ""}, text_case{"---", "=VAL :"},
                      text_case{"--- x", "=VAL :x"},
                      text_case{"\t# a comment after a tab\nk: v", "+MAP|=VAL :k|=VAL :v|-MAP"},
                      text_case{"a: 1\n... x", "error 1 at 2:5"}, text_case{"%YAML 1.2", "error 11 at 1:10"},
                      text_case{"%YAML 1.2\nx", "error 11 at 2:1"},
                      text_case{"a: 1\n%YAML 1.2\n---\ny", "error 11 at 2:1"},
                      text_case{"x\n%YAML 1.2", "=VAL :x %YAML 1.2"},
                      // A ':' line cannot key the root flow collection above it; after '...'
                      // it starts the next document's mapping (found by fuzzing).
                      text_case{"[a]\n: b", "error 1 at 2:1"},
                      text_case{"[a]\n...\n: b", "+SEQ []|=VAL :a|-SEQ|+MAP|=VAL :|=VAL :b|-MAP"}));

TEST(Documents, MarkersAndExplicitness) {
  engine_harness h;
  ASSERT_EQ(h.run("a\n---\nb\n...\n"), 0);
  EXPECT_EQ(h.all(), "+STR|+DOC|=VAL :a|-DOC|+DOC ---|=VAL :b|-DOC ...|-STR");
  // The first document ends where the second marker stands.
  const zrn_event &end = h.events()[3].event;
  EXPECT_EQ(end.start_line, 2u);
  EXPECT_EQ(end.start_column, 1u);
  ASSERT_EQ(h.run("---"), 0);
  EXPECT_EQ(h.all(), "+STR|+DOC ---|=VAL :|-DOC|-STR");
  const zrn_event &root = h.events()[2].event;
  // The printed line cannot show this: event_line writes ':' for this style and for plain alike.
  EXPECT_EQ(root.style, ZARNEL_STYLE_ANY);
  EXPECT_EQ(root.implicit, 1);
}

TEST(Limits, DepthOfCollections) {
  engine_harness h(test_options(3));
  EXPECT_EQ(h.run("a:\n b:\n  c:\n   d: 1"), -1);
  EXPECT_EQ(h.error().code, unsigned{ZRN_ERR_DEPTH});
  // Three nested mappings just fit the limit of 3, and the failed run before must not have left
  // its depth behind.
  EXPECT_EQ(h.run("a:\n b:\n  c: 1"), 0);
}

TEST(Limits, DefaultDepthIsAThousandLevels) {
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "- ";
  deep += "x";
  // Built with zeroed options, not test_options, so the engine's own default applies: 1000 dashes
  // fit, one more fails.
  engine_harness h;
  EXPECT_EQ(h.run(deep), 0);
  EXPECT_EQ(h.run("- " + deep), -1);
  EXPECT_EQ(h.error().code, unsigned{ZRN_ERR_DEPTH});
  std::string keys;
  // Each key stands one column deeper than the last, so 1001 lines open 1001 mappings.
  for (int i = 0; i < 1001; ++i) keys += std::string(static_cast<size_t>(i), ' ') + "k:\n";
  EXPECT_EQ(h.run(keys), -1);
  EXPECT_EQ(h.error().code, unsigned{ZRN_ERR_DEPTH});
}

TEST(Limits, ImplicitKeyLength) {
  std::string key(1024, 'k');
  EXPECT_EQ(parse_body(key + ": v"), "+MAP|=VAL :" + key + "|=VAL :v|-MAP");
  EXPECT_EQ(parse_body(key + "k: v"), "error 8 at 1:1");
  EXPECT_EQ(parse_body("- " + key + "k: v"), "error 8 at 1:3");
  // The quotes count towards the length: 1024 characters between them make a key of 1026.
  EXPECT_EQ(parse_body("\"" + key + "\": v"), "error 8 at 1:1");
}

TEST(Stop, ASinkResultStopsTheRun) {
  engine_harness h;
  // The third event, +MAP, is recorded before the sink asks to stop, hence three events. A stop
  // sets no error code.
  EXPECT_EQ(h.run("a: 1\nb: 2", 3), -2);
  EXPECT_EQ(h.events().size(), 3u);
  EXPECT_EQ(h.error().code, 0u);
}

TEST(Reuse, OneEngineRunsSeveralTexts) {
  engine_harness h;
  ASSERT_EQ(h.run("x: *a"), -1);
  // The failed run must leave the engine usable, and an anchor on a key must already be known to
  // that key's value.
  ASSERT_EQ(h.run("&a k: *a"), 0);
  EXPECT_EQ(h.body(), "+MAP|=VAL &a :k|=ALI *a|-MAP");
}

}  // namespace
