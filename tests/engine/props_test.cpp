// Anchors, aliases, tags with their expansion, and directives.
#include <gtest/gtest.h>

#include <string>

#include "engine_harness.h"

namespace {

// Feeds small YAML texts to the engine and compares what comes out with a one-line rendering.
// Events are joined by '|', with a tag in angle brackets and a scalar's content after ':'; a
// failure reads as an error code with its line and column. The table cases share one parameterized
// test and go through parse_body, whose results leave out stream and document events. Tests that
// need ids or the message text run engine_harness themselves and read its recorded events or its
// error.
struct text_case {
  const char *text;
  const char *expected;
};

class Props : public ::testing::TestWithParam<text_case> {};

TEST_P(Props, Events) {
  EXPECT_EQ(parse_body(GetParam().text), GetParam().expected) << GetParam().text;
}

// A handle is replaced by its prefix and the suffix is appended, so "tag:example:" and "foo" give
// "tag:example:foo". Redefining "!" leaves "!!" on its default prefix. The handle is split off
// before escapes are decoded: "!e%21x" is a local tag that reads "!e!x", while "!e!foo" without a
// directive is an error. UTF-8 is judged on the joined tag, so a prefix ending in %E2%82 is fine
// once the suffix adds %AC, and fails with "x".
INSTANTIATE_TEST_SUITE_P(
    Tags, Props,
    ::testing::Values(text_case{"!!int 3", "=VAL <tag:yaml.org,2002:int> :3"},
                      text_case{"!!str", "=VAL <tag:yaml.org,2002:str> :"},
                      text_case{"%TAG !e! tag:example:\n---\n!e!foo x", "=VAL <tag:example:foo> :x"},
                      text_case{"%TAG !e! tag:example: # note\n---\n!e!foo x", "=VAL <tag:example:foo> :x"},
                      text_case{"%TAG\t!e!\ttag:example:\n---\n!e!foo x", "=VAL <tag:example:foo> :x"},
                      text_case{"%TAG ! tag:p:\n---\n- !x a\n- !!int 1",
                                "+SEQ|=VAL <tag:p:x> :a|=VAL <tag:yaml.org,2002:int> :1|-SEQ"},
                      text_case{"%TAG !! tag:mine:\n---\n!!x a", "=VAL <tag:mine:x> :a"},
                      text_case{"!e!foo x", "error 1 at 1:1"}, text_case{"!local x", "=VAL <!local> :x"},
                      text_case{"! x", "=VAL <!> :x"}, text_case{"!<tag:x> v", "=VAL <tag:x> :v"},
                      text_case{"!<> v", "error 1 at 1:1"}, text_case{"!<a b> v", "error 1 at 1:1"},
                      text_case{"!e%21x v", "=VAL <!e!x> :v"}, text_case{"!t#x v", "=VAL <!t#x> :v"},
                      text_case{"!a !b v", "error 1 at 1:4"}, text_case{"!a\n!b\nv", "error 1 at 2:1"},
                      // Escapes may stand for any bytes; what they make must be UTF-8.
                      text_case{"!%C3%A9 v", "=VAL <!\xC3\xA9> :v"}, text_case{"!%FF v", "error 1 at 1:1"},
                      text_case{"!<tag:a%C3%28> v", "error 1 at 1:1"}, text_case{"- x\n- !%C3 v", "error 1 at 2:3"},
                      text_case{"%TAG !e! tag:%E2%82\n---\n!e!%AC v", "=VAL <tag:\xE2\x82\xAC> :v"},
                      text_case{"%TAG !e! tag:%E2%82\n---\n!e!x v", "error 1 at 3:1"},
                      text_case{"[a, !%ED%A0%80 b]", "error 1 at 1:5"}));

// '#' belongs to an anchor name when no blank precedes it, in the definition and in the alias
// alike. A second anchor on the same node is an error at that second anchor, even a line later,
// and so is an alias after an anchor. An anchor alone before a deeper "- x" lands on the sequence
// that opens there, not on its first item.
INSTANTIATE_TEST_SUITE_P(Anchors, Props,
                         ::testing::Values(text_case{"&a#b x", "=VAL &a#b :x"},
                                           text_case{"- &a#b x\n- *a#b", "+SEQ|=VAL &a#b :x|=ALI *a#b|-SEQ"},
                                           text_case{"& x", "error 1 at 1:2"},
                                           text_case{"- * x", "error 1 at 1:3"},
                                           text_case{"&a\n&b\nx", "error 1 at 2:1"},
                                           text_case{"&a !t x", "=VAL &a <!t> :x"},
                                           text_case{"- &a\n  - x", "+SEQ|+SEQ &a|=VAL :x|-SEQ|-SEQ"},
                                           text_case{"&a *b", "error 1 at 1:4"}));

INSTANTIATE_TEST_SUITE_P(
    Directives, Props,
    ::testing::Values(
        text_case{"%YAML 1.2\n%TAG ! tag:t:\n---\nx", "=VAL :x"},
        text_case{"%YAML 1.2 # c\n---\nx", "=VAL :x"}, text_case{"%YAML 9.9\n---\nx", "=VAL :x"},
        text_case{"%YAML\t1.2\n---\nx", "=VAL :x"},
        text_case{"%YAML 1.2\n%YAML 1.2\n---\nx", "error 11 at 2:1"},
        text_case{"%YAML 1.2.0\n---\nx", "error 11 at 1:2"}, text_case{"%YAML 1.\n---\nx", "error 11 at 1:2"},
        text_case{"%YAML 12\n---\nx", "error 11 at 1:2"}, text_case{"%YAML 1.2 x\n---\nx", "error 11 at 1:2"},
        text_case{"%YAML 1.2#c\n---\nx", "error 11 at 1:2"}, text_case{"%YAMLL 1.2\n---\nx", "=VAL :x"},
        text_case{"%FOO bar\n---\nx", "=VAL :x"}, text_case{"%TAG e! tag:x:\n---\nx", "error 11 at 1:6"},
        text_case{"%TAG !e!\n---\nx", "error 11 at 1:6"},
        text_case{"%TAG !e! tag:x: y\n---\nx", "error 11 at 1:6"},
        text_case{"%TAG !e! a:\n%TAG !e! b:\n---\nx", "error 11 at 2:6"},
        text_case{"%YAML 1.2\n...\n", "error 11 at 2:1"}, text_case{"%TAG ! t:\n", "error 11 at 2:1"}));

TEST(Directives, EightHandlesAndNoMore) {
  std::string eight;
  for (int i = 0; i < 8; ++i) eight += "%TAG !h" + std::to_string(i) + "! tag:" + std::to_string(i) + ":\n";
  EXPECT_EQ(parse_body(eight + "---\n!h7!x v"), "=VAL <tag:7:x> :v");
  EXPECT_EQ(parse_body(eight + "%TAG !h8! tag:8:\n---\nv"), "error 11 at 9:1");
  engine_harness h;
  EXPECT_EQ(h.run(eight + "%TAG !h8! tag:8:\n---\nv"), -1);
  // Each directive line is 17 bytes with its break, so eight of them put the ninth at byte 8 * 17
  // = 136. parse_body shows just code and place, hence the second run through the harness for the
  // message.
  EXPECT_STREQ(h.error().message, "too many %TAG directives (at most 8 per document) at byte 136");
  // The count starts again with each document.
  EXPECT_EQ(parse_body(eight + "---\nu\n...\n" + eight + "--- !h7!x v"),
            "=VAL :u|=VAL <tag:7:x> :v");
}

TEST(Directives, HandlesBelongToOneDocument) {
  EXPECT_EQ(parse_body("%TAG !e! tag:e:\n--- !e!a x\n--- !e!b y"), "error 1 at 3:5");
}

TEST(Anchors, IdsAndRedefinition) {
  engine_harness h;
  // An alias takes the latest definition before it, so the two *a get different ids. anchor01 and
  // anchor02 have equal length and differ in their last byte, so a lookup that compared less than
  // the whole name could mix them up.
  ASSERT_EQ(h.run("- &a 1\n- *a\n- &a 2\n- *a\n- &anchor01 a\n- &anchor02 b\n- *anchor01"), 0);
  std::vector<const zrn_event *> aliases, anchored;
  for (const auto &r : h.events()) {
    if (r.event.kind == ZARNEL_EVENT_ALIAS) aliases.push_back(&r.event);
    // The count of four below also shows that alias events leave this field empty; otherwise the
    // three aliases would be counted too.
    if (r.event.anchor.len) anchored.push_back(&r.event);
  }
  ASSERT_EQ(aliases.size(), 3u);
  ASSERT_EQ(anchored.size(), 4u);
  EXPECT_EQ(aliases[0]->anchor_id, anchored[0]->anchor_id);
  EXPECT_EQ(aliases[1]->anchor_id, anchored[1]->anchor_id);
  EXPECT_NE(anchored[0]->anchor_id, anchored[1]->anchor_id);
  EXPECT_EQ(aliases[2]->anchor_id, anchored[2]->anchor_id);
  EXPECT_EQ(aliases[0]->in_source, 1);
}

TEST(Anchors, PendingAnchorKeepsItsId) {
  engine_harness h;
  // The anchor waits through the tag's line and the value's line, and must arrive with the id it
  // was given: 1, the first in the text.
  ASSERT_EQ(h.run("&x\n!t\nv"), 0);
  const zrn_event *v = h.scalar("v");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->anchor_id, 1u);
}

TEST(Anchors, DocumentsDoNotShareAnchors) {
  EXPECT_EQ(parse_body("&a x\n---\n*a"), "error 9 at 3:1");
}

TEST(Tags, SettledTagIds) {
  engine_harness h;
  // Quotes or an explicit !!str make 12 a string, while the plain one resolves to an integer. A
  // local tag such as !x settles on no known id, and here !binary is treated the same way.
  ASSERT_EQ(h.run("- 12\n- '12'\n- !!str 12\n- !binary abc\n- ~\n- true\n- !x y"), 0);
  std::vector<unsigned> ids;
  for (const auto &r : h.events())
    if (r.event.kind == ZARNEL_EVENT_SCALAR) ids.push_back(r.event.tag_id);
  EXPECT_EQ(ids, (std::vector<unsigned>{ZARNEL_TAG_INT, ZARNEL_TAG_STR, ZARNEL_TAG_STR, ZARNEL_TAG_NONE,
                                        ZARNEL_TAG_NULL, ZARNEL_TAG_BOOL, ZARNEL_TAG_NONE}));
  zrn_engine_options compat{};
  // The same texts can settle differently by schema: with this one !binary gets the binary id and
  // a plain "yes" is a boolean.
  compat.schema = &k_compat11;
  engine_harness older(compat);
  ASSERT_EQ(older.run("- !binary abc\n- yes"), 0);
  EXPECT_EQ(older.scalar("abc")->tag_id, unsigned{ZARNEL_TAG_BINARY});
  EXPECT_EQ(older.scalar("yes")->tag_id, unsigned{ZARNEL_TAG_BOOL});
}

}  // namespace
