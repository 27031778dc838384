// Faults that are easy to get wrong in a YAML reader: one small fixture each.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine_harness.h"
#include "support/counting_allocator.h"

namespace {

// Checks small YAML texts for exact events or exact error positions. Most tests compare one string
// from parse_body, which holds either the body's event lines joined by bars or the error's code,
// line and column. Tests that need positions, tag ids or the stream and document events hold an
// engine_harness and may run several texts on it in turn. The allocation tests share a helper that
// repeats a run with a growing budget until it succeeds.
TEST(Faults, NulByteIsAnErrorAtItsPosition) {
  engine_harness h;
  EXPECT_EQ(h.run(std::string("a: b\nc: d\0e", 11)), -1);
  EXPECT_EQ(h.error().code, unsigned{ZRN_ERR_STATE});
  EXPECT_EQ(h.error().line, 2u);
  EXPECT_EQ(h.error().column, 5u);
  // Also when the text is copied to normalize its line breaks.
  EXPECT_EQ(h.run(std::string("a\xC2\x85\0b", 5)), -1);
  EXPECT_EQ(h.error().line, 2u);
  EXPECT_EQ(h.error().column, 1u);
}

TEST(Faults, ExplicitKeyEndsWhenAnotherKeyComes) {
  // The key b settles a with an empty value. The last line then finds no key waiting and makes a
  // pair with an empty key.
  EXPECT_EQ(parse_body("? a\nb: 1\n: 2"), "+MAP|=VAL :a|=VAL :|=VAL :b|=VAL :1|=VAL :|=VAL :2|-MAP");
  // Nested explicit keys each keep their own owed value.
  EXPECT_EQ(parse_body("? ? a\n: c"), "+MAP|+MAP|=VAL :a|=VAL :|-MAP|=VAL :c|-MAP");
}

TEST(Faults, WideIndentationIsExact) {
  std::string wide(65536, ' ');
  // A 16-bit count would wrap 65536 to 0 and take the dashes for a document marker.
  EXPECT_EQ(parse_body(wide + "---"), "=VAL :---");
  std::string deep(70000, ' ');
  EXPECT_EQ(parse_body("a:\n" + deep + "b: 1\n" + deep + "c: 2"),
            "+MAP|=VAL :a|+MAP|=VAL :b|=VAL :1|=VAL :c|=VAL :2|-MAP|-MAP");
  // 70000 spaces are not 4464 spaces modulo 65536.
  EXPECT_EQ(parse_body("a:\n" + deep + "b: 1\n" + std::string(4464, ' ') + "c: 2"), "error 7 at 3:4465");
}

TEST(Faults, LoneCarriageReturnsCountAsLines) {
  engine_harness h;
  ASSERT_EQ(h.run("a: 1\rb: 2\rc: 3"), 0);
  const zrn_event *c = h.scalar("c");
  // ASSERT rather than EXPECT, since the next lines dereference the pointer.
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->start_line, 3u);
  EXPECT_EQ(c->start_column, 1u);
}

TEST(Faults, SecondTagOnOneNodeIsAnError) {
  EXPECT_EQ(parse_body("!a !b x"), "error 1 at 1:4");
  // The line break does not start a new node, so the second tag still clashes.
  EXPECT_EQ(parse_body("k: !a\n  !b x"), "error 1 at 2:3");
}

TEST(Faults, NumberSignBelongsToNames) {
  // A number sign starts a comment only after white space; here it follows a name character.
  EXPECT_EQ(parse_body("- &a#b !t#x v\n- *a#b"), "+SEQ|=VAL &a#b <!t#x> :v|=ALI *a#b|-SEQ");
}

TEST(Faults, StandardPrefixIsExact) {
  engine_harness h;
  ASSERT_EQ(h.run("!!timestamp 2001-01-01"), 0);
  // Events 0 and 1 are the stream and document starts.
  const zrn_event &v = h.events()[2].event;
  EXPECT_EQ(std::string(v.tag.ptr, v.tag.len), "tag:yaml.org,2002:timestamp");
  EXPECT_EQ(v.tag_id, unsigned{ZARNEL_TAG_TIMESTAMP});
}

// Runs text under an allocator that fails after each number of allocations
// in turn: every run either fails with "out of memory" or gives the events of
// an unrestricted run.
void expect_clean_allocation_failures(const std::string &text) {
  engine_harness reference;
  // ASSERT leaves only this helper, not the calling test, and requires it to return void.
  ASSERT_EQ(reference.run(text), 0);
  std::string expected = reference.all();
  bool succeeded = false;
  for (long budget = 0; budget < 200 && !succeeded; ++budget) {
    // Declared before the harness so that it is destroyed after it and can still take back the
    // engine's memory.
    CountingAllocator counting(budget);
    engine_harness h(&counting.alloc);
    // With a small budget even creating the engine fails, and there is no error record to read.
    if (!h.engine()) continue;
    int r = h.run(text);
    if (r == 0) {
      EXPECT_EQ(h.all(), expected) << "budget " << budget;
      succeeded = true;
    } else {
      EXPECT_EQ(r, -1) << "budget " << budget;
      EXPECT_EQ(h.error().code, unsigned{ZRN_ERR_NOMEM}) << "budget " << budget;
      EXPECT_STREQ(h.error().message, "out of memory");
    }
  }
  // Fails if 199 allocations were still too few, so a text that never succeeds cannot pass
  // unnoticed.
  EXPECT_TRUE(succeeded);
}

TEST(Faults, FailedAllocationsFailTheRun) {
  // Folded over two lines this gives a scalar of 9000 + 1 + 9000 = 18001 bytes, far larger than
  // the others.
  std::string big(9000, 'x');
  expect_clean_allocation_failures(
      "%TAG !e! tag:e:\n--- !e!t\n- !!str \"a\\tb\"\n- 'it''s'\n- |\n  lit\n- >-\n  fold\n  ed\n- plain\n  "
      "more\n- &a x\n- " +
      big + "\n  " + big + "\n");
  // A text with a line break to normalize needs a copy first.
  expect_clean_allocation_failures(
      "a: \"x\\ty\"\xC2\x85"
      "b: c");
}

TEST(Faults, EscapesNeverMakeInvalidUtf8) {
  // 110000 is one past the last code point, 10FFFF; the next two are surrogates, which UTF-8
  // cannot encode.
  EXPECT_EQ(parse_body("\"\\U00110000\""), "error 10 at 1:2");
  EXPECT_EQ(parse_body("\"\\uD800 x\""), "error 10 at 1:2");
  EXPECT_EQ(parse_body("\"\\U0000DC00\""), "error 10 at 1:2");
}

TEST(Faults, TagDirectivesAreChecked) {
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += "%TAG !t" + std::to_string(i) + "! p:\n";
  EXPECT_EQ(parse_body(nine + "---\nx"), "error 11 at 9:1");
  EXPECT_EQ(parse_body("%TAG x! p:\n---\nx"), "error 11 at 1:6");
  EXPECT_EQ(parse_body("%TAG !x!\n---\nx"), "error 11 at 1:6");
  EXPECT_EQ(parse_body("%TAG !x! p: # c\n---\n!x!y z"), "=VAL <p:y> :z");
  // A longer name is another directive, which is ignored, not a misspelt version.
  EXPECT_EQ(parse_body("%YAMLL 1.1\n---\nx"), "=VAL :x");
  EXPECT_EQ(parse_body("%YAML\t1.2\n%TAG\t!x!\tp:\n---\n!x!y z"), "=VAL <p:y> :z");
}

TEST(Faults, CommentLineEndsAPlainScalar) {
  EXPECT_EQ(parse_body("k: v\n  # note\nn: 1"), "+MAP|=VAL :k|=VAL :v|=VAL :n|=VAL :1|-MAP");
  EXPECT_EQ(parse_body("v\n# note\n"), "=VAL :v");
  // The comment has already ended v, so w cannot continue it.
  EXPECT_EQ(parse_body("k: v\n  # note\n  w"), "error 7 at 3:3");
}

TEST(Faults, MarkersEndRootBlockScalars) {
  engine_harness h;
  ASSERT_EQ(h.run("--- |\n---\nx\n--- >\n...\n"), 0);
  EXPECT_EQ(h.all(), "+STR|+DOC ---|=VAL ||-DOC|+DOC ---|=VAL :x|-DOC|+DOC ---|=VAL >|-DOC ...|-STR");
}

TEST(Faults, TabInLeadingBlankLineOfBlockScalar) {
  EXPECT_EQ(parse_body("foo: |\n\t\nbar: 1"), "error 7 at 2:1");
  // The leading space is the indentation, which makes the tab content; at column 1 the tab is an
  // error.
  EXPECT_EQ(parse_body("foo: |\n \t\nbar: 1"), "+MAP|=VAL :foo|=VAL |\\t\\n|=VAL :bar|=VAL :1|-MAP");
}

TEST(Faults, YamlDirectiveWithoutDocument) {
  EXPECT_EQ(parse_body("%YAML 1.2\n...\n"), "error 11 at 2:1");
}

TEST(Faults, ExplicitValueLineTakesCompactCollections) {
  EXPECT_EQ(parse_body("? a\n: - b\n  - c"), "+MAP|=VAL :a|+SEQ|=VAL :b|=VAL :c|-SEQ|-MAP");
  EXPECT_EQ(parse_body("? a\n: b: c\n  d: e"), "+MAP|=VAL :a|+MAP|=VAL :b|=VAL :c|=VAL :d|=VAL :e|-MAP|-MAP");
  EXPECT_EQ(parse_body("? a\n:\n- b"), "+MAP|=VAL :a|+SEQ|=VAL :b|-SEQ|-MAP");
  // Without an explicit key the value stands on the key's line: no compact collections.
  EXPECT_EQ(parse_body(": - b"), "error 1 at 1:3");
  EXPECT_EQ(parse_body(": b: c"), "error 1 at 1:4");
  // The tab after the question mark rules out a compact sequence on that line.
  EXPECT_EQ(parse_body("?\t- a"), "error 1 at 1:3");
}

TEST(Faults, ScalarsOfManyLinesAreRead) {
  std::string lines = "k: |\n";
  std::string literal;
  for (int i = 0; i < 8193; ++i) {
    lines += "  l\n";
    literal += "l\n";
  }
  engine_harness h;
  ASSERT_EQ(h.run(lines), 0);
  EXPECT_NE(h.scalar(literal), nullptr);
  std::string plain = "k: a\n";
  std::string folded = "a";
  // With the first line this makes 8193 lines again, each break folded to one space.
  for (int i = 0; i < 8192; ++i) {
    plain += "  l\n";
    folded += " l";
  }
  ASSERT_EQ(h.run(plain), 0);
  EXPECT_NE(h.scalar(folded), nullptr);
}

}  // namespace
