// Lines and columns of events and errors, with LF, CRLF and lone-CR breaks.
#include <gtest/gtest.h>

#include <string>

#include "engine_harness.h"

namespace {

// Checks that lines and columns come out the same whichever line break a text uses. Each text is
// written with LF, and this helper swaps in the break under test before an engine_harness parses
// it. Event spans are then compared as one string, while errors and empty values are checked field
// by field.
std::string with_breaks(std::string text, const std::string &brk) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += brk;
    else
      out += c;
  }
  return out;
}

// "KIND@line:col-line:col" for every event.
std::string positions(const std::string &text) {
  engine_harness h;
  if (h.run(text) != 0) return "error";
  std::string out;
  for (const auto &r : h.events()) {
    const zrn_event &ev = r.event;
    if (!out.empty()) out += ' ';
    out += r.line.substr(0, 4) + "@" + std::to_string(ev.start_line) + ":" + std::to_string(ev.start_column) +
           "-" + std::to_string(ev.end_line) + ":" + std::to_string(ev.end_column);
  }
  return out;
}

const char k_doc[] =
    "%YAML 1.2\n"
    "--- \n"
    "key: value\n"
    "seq:\n"
    "  - 'a\n"
    "    b'\n"
    "  - *x\n"
    "lit: |\n"
    "  t\n"
    "...\n";

// End columns are exclusive: key fills columns 1 to 3 and ends at 4. Collection ends have zero
// width and sit where the next token starts.
const char k_positions[] =
    "+STR@1:1-1:1 +DOC@1:1-2:4 +MAP@3:1-3:1 =VAL@3:1-3:4 =VAL@3:6-3:11 =VAL@4:1-4:4 +SEQ@5:3-5:3 "
    "=VAL@5:5-6:7 =ALI@7:5-7:7 -SEQ@8:1-8:1 =VAL@8:1-8:4 =VAL@8:6-10:1 -MAP@10:1-10:1 -DOC@10:1-10:4 "
    "-STR@11:1-11:1";

class Positions : public ::testing::TestWithParam<const char *> {};

TEST_P(Positions, SameLinesAndColumnsForEveryBreak) {
  std::string text = with_breaks(k_doc, GetParam());
  // The alias needs its anchor: put it on the first value.
  size_t at = text.find("value");
  text.replace(at, 5, "&x v");
  std::string expected = k_positions;
  // "&x v" is one byte shorter than "value", so the end moves from column 11 to 10. The start
  // stays at 6 because the span includes the anchor.
  expected.replace(expected.find("=VAL@3:6-3:11"), 13, "=VAL@3:6-3:10");
  EXPECT_EQ(positions(text), expected);
}

// Plain values that run to the end of their line, each followed by a line
// that goes on with it or not: their ends are placed on their own line,
// after the next line was looked at, or on the line that continued them.
const char k_plain_doc[] =
    "a: one\n"
    "  two\n"
    "b: three\n"
    "list:\n"
    "- x\n"
    "- y\n"
    "  z\n"
    "-   w  \n"
    "c: end";

const char k_plain_positions[] =
    "+STR@1:1-1:1 +DOC@1:1-1:1 +MAP@1:1-1:1 =VAL@1:1-1:2 =VAL@1:4-2:6 =VAL@3:1-3:2 =VAL@3:4-3:9 "
    "=VAL@4:1-4:5 +SEQ@5:1-5:2 =VAL@5:3-5:4 =VAL@6:3-7:4 =VAL@8:5-8:6 -SEQ@9:1-9:1 =VAL@9:1-9:2 "
    "=VAL@9:4-9:7 -MAP@9:7-9:7 -DOC@9:7-9:7 -STR@9:7-9:7";

TEST_P(Positions, PlainValuesEndOnTheirLineWhateverFollows) {
  EXPECT_EQ(positions(with_breaks(k_plain_doc, GetParam())), k_plain_positions);
}

INSTANTIATE_TEST_SUITE_P(Breaks, Positions, ::testing::Values("\n", "\r\n", "\r"));

TEST(Positions, ErrorsCountLoneCarriageReturns) {
  for (const char *brk : {"\n", "\r\n", "\r"}) {
    engine_harness h;
    ASSERT_EQ(h.run(with_breaks("a: 1\nb: 2\nc: *nope", brk)), -1) << brk;
    EXPECT_EQ(h.error().line, 3u) << brk;
    EXPECT_EQ(h.error().column, 4u) << brk;
  }
}

TEST(Positions, EmptyValuesSitAfterTheirIndicator) {
  engine_harness h;
  ASSERT_EQ(h.run("a:\n\nb: 1"), 0);
  // Index 4 follows the stream, document and mapping starts and the key a.
  const zrn_event &empty = h.events()[4].event;
  ASSERT_EQ(empty.kind, unsigned{ZARNEL_EVENT_SCALAR});
  EXPECT_EQ(empty.value.len, 0u);
  EXPECT_EQ(empty.start_line, 1u);
  EXPECT_EQ(empty.start_column, 3u);
}

TEST(Positions, NelIsALineBreak) {
  engine_harness h;
  // The literal is split because a hex escape takes every hex digit after it, and the b would
  // otherwise join \x85.
  ASSERT_EQ(h.run("a: 1\xC2\x85"
                  "b: *x"),
            -1);
  EXPECT_EQ(h.error().line, 2u);
  EXPECT_EQ(h.error().column, 4u);
}

}  // namespace
