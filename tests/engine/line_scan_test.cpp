// Line classification, one-line shapes and the plain scanner.
#include <gtest/gtest.h>

#include <string>

#include "engine/line_scan.h"
#include "text/kernels.h"

namespace {

// Checks three layers of line scanning: classifying a line, recognising a one-line pair or entry,
// and finding where a plain scalar ends. The helper here first lets the active text kernel gather
// facts about the line at offset 0, then derives flags, indent and first byte from them. The shape
// tests need both results for the same text, so they ask the helper for the facts as well. The
// plain scanner tests call their function directly on the text, without that preparation.
zrn_line classify(const std::string &text, zrn_line_facts *facts_out = nullptr) {
  zrn_line_facts facts{};
  zrn_text_active()->line_facts(text.data(), text.size(), 0, &facts);
  zrn_line line{};
  zrn_scan_line_f(text.data(), 0, &facts, &line);
  if (facts_out) *facts_out = facts;
  return line;
}

struct line_case {
  const char *text;
  uint16_t flags;
  uint32_t indent;
  char first;
};

class LineClass : public ::testing::TestWithParam<line_case> {};

TEST_P(LineClass, FlagsIndentAndFirstByte) {
  const line_case &c = GetParam();
  zrn_line line = classify(c.text);
  EXPECT_EQ(line.flags, c.flags) << c.text;
  EXPECT_EQ(line.indent, c.indent) << c.text;
  // The cast makes both sides unsigned bytes, since plain char may be signed.
  EXPECT_EQ(line.first, static_cast<uint8_t>(c.first)) << c.text;
}

// Indent counts spaces only, so a leading tab leaves it at 0. Blank lines report a first byte of
// 0, and a tab-led comment keeps the tab as its first byte without the comment flag. Document
// markers and directives count only at column 0, and a marker must be followed by a blank or the
// end: "--- x" is one, "---x" and " ---" are not.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineClass,
    ::testing::Values(line_case{"   ", ZRN_LINE_BLANK, 3, 0}, line_case{"", ZRN_LINE_BLANK, 0, 0},
                      line_case{"\t", ZRN_LINE_TAB | ZRN_LINE_BLANK, 0, 0},
                      line_case{"  \t", ZRN_LINE_BLANK, 2, 0}, line_case{"\t# c", ZRN_LINE_TAB, 0, '\t'},
                      line_case{"  # c", ZRN_LINE_COMMENT, 2, '#'},
                      line_case{"---", ZRN_LINE_DOC_START, 0, '-'},
                      line_case{"--- x", ZRN_LINE_DOC_START, 0, '-'},
                      line_case{"---\tx", ZRN_LINE_DOC_START, 0, '-'}, line_case{"---x", 0, 0, '-'},
                      line_case{" ---", 0, 1, '-'}, line_case{"...", ZRN_LINE_DOC_END, 0, '.'},
                      line_case{"... # c", ZRN_LINE_DOC_END, 0, '.'}, line_case{"....", 0, 0, '.'},
                      line_case{"%YAML 1.2", ZRN_LINE_DIRECTIVE, 0, '%'}, line_case{" %x", 0, 1, '%'},
                      line_case{"--", 0, 0, '-'}, line_case{"  key: v\nnext", 0, 2, 'k'}));

// 65536 is one more than 16 bits can hold. A 16-bit indent would wrap to 0, and the dashes behind
// the spaces would then look like a document marker at column 0, which is why the flags are
// checked too.
TEST(LineClass, WideIndentationDoesNotWrap) {
  std::string text(65536, ' ');
  text += "---";
  zrn_line line = classify(text);
  EXPECT_EQ(line.indent, 65536u);
  EXPECT_EQ(line.flags, 0);
}

// A null key or plain skips that comparison, and stop is compared only when plain is given, so the
// 0 in the other cases is never checked.
struct shape_case {
  const char *text;
  uint32_t form;
  uint32_t kind;
  const char *key;    // form 2
  const char *plain;  // kinds 2 and 4
  unsigned stop;
};

class Shape : public ::testing::TestWithParam<shape_case> {};

TEST_P(Shape, FormKindAndRuns) {
  const shape_case &c = GetParam();
  std::string text = c.text;
  zrn_line_facts facts{};
  // The shape scan takes the line and the facts together, so both must come from this same text.
  zrn_line line = classify(text, &facts);
  zrn_line_shape s{};
  zrn_scan_shape_f(text.data(), text.size(), &line, &facts, &s);
  EXPECT_EQ(s.form, c.form) << text;
  EXPECT_EQ(s.value_kind, c.kind) << text;
  if (c.key) {
    // Key and value runs are half-open offsets into the text with the blanks around them left out:
    // "key  : v" gives the key bytes 0 to 3.
    EXPECT_EQ(text.substr(s.key_start, s.key_end - s.key_start), c.key) << text;
  }
  if (c.plain) {
    EXPECT_EQ(text.substr(s.plain_start, s.plain_end - s.plain_start), c.plain) << text;
    EXPECT_EQ(s.plain_stop, c.stop) << text;
  }
}

// A value is plain only if it runs to a comment, a break or the end. In "a: b: c" the second ': '
// makes b a key, so the value is not simple, whereas in "t: 12:30" the ':' has no blank after it
// and stays in the value. A dash is an entry only before a blank or the end, so "-x: y" is a pair
// with key -x. In "a #b: c" the comment begins before the ':', which leaves no pair at all.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Shape,
    ::testing::Values(
        shape_case{"key: value # c", ZRN_FORM_PAIR, ZRN_VALUE_PLAIN, "key", "value", ZRN_PLAIN_COMMENT},
        shape_case{"key: value", ZRN_FORM_PAIR, ZRN_VALUE_PLAIN, "key", "value", ZRN_PLAIN_END},
        shape_case{"key  : v\n", ZRN_FORM_PAIR, ZRN_VALUE_PLAIN, "key", "v", ZRN_PLAIN_BREAK},
        shape_case{"key:", ZRN_FORM_PAIR, ZRN_VALUE_EMPTY, "key", nullptr, 0},
        shape_case{"key: # c", ZRN_FORM_PAIR, ZRN_VALUE_EMPTY, "key", nullptr, 0},
        shape_case{"t: 12:30", ZRN_FORM_PAIR, ZRN_VALUE_PLAIN, "t", "12:30", ZRN_PLAIN_END},
        shape_case{"a#b: c", ZRN_FORM_PAIR, ZRN_VALUE_PLAIN, "a#b", "c", ZRN_PLAIN_END},
        shape_case{"a:b: c", ZRN_FORM_PAIR, ZRN_VALUE_PLAIN, "a:b", "c", ZRN_PLAIN_END},
        shape_case{"k: *r", ZRN_FORM_PAIR, ZRN_VALUE_ALIAS, "k", nullptr, 0},
        shape_case{"k: [1]", ZRN_FORM_PAIR, ZRN_VALUE_FLOW, "k", nullptr, 0},
        shape_case{"k: &a v", ZRN_FORM_PAIR, ZRN_VALUE_ANCHORED_PLAIN, "k", "v", ZRN_PLAIN_END},
        shape_case{"k: &a#b v", ZRN_FORM_PAIR, ZRN_VALUE_ANCHORED_PLAIN, "k", "v", ZRN_PLAIN_END},
        shape_case{"a: b: c", ZRN_FORM_PAIR, ZRN_VALUE_NOT_SIMPLE, "a", nullptr, 0},
        shape_case{"k: 'q'", ZRN_FORM_PAIR, ZRN_VALUE_NOT_SIMPLE, "k", nullptr, 0},
        shape_case{"k: - x", ZRN_FORM_PAIR, ZRN_VALUE_NOT_SIMPLE, "k", nullptr, 0},
        shape_case{"k: -x", ZRN_FORM_PAIR, ZRN_VALUE_PLAIN, "k", "-x", ZRN_PLAIN_END},
        shape_case{"k: &a", ZRN_FORM_PAIR, ZRN_VALUE_NOT_SIMPLE, "k", nullptr, 0},
        shape_case{"k: @x", ZRN_FORM_PAIR, ZRN_VALUE_NOT_SIMPLE, "k", nullptr, 0},
        shape_case{"- x", ZRN_FORM_ENTRY, ZRN_VALUE_PLAIN, nullptr, "x", ZRN_PLAIN_END},
        shape_case{"-", ZRN_FORM_ENTRY, ZRN_VALUE_EMPTY, nullptr, nullptr, 0},
        shape_case{"- &a x", ZRN_FORM_ENTRY, ZRN_VALUE_ANCHORED_PLAIN, nullptr, "x", ZRN_PLAIN_END},
        shape_case{"- &a", ZRN_FORM_ENTRY, ZRN_VALUE_NOT_SIMPLE, nullptr, nullptr, 0},
        shape_case{"- *r", ZRN_FORM_ENTRY, ZRN_VALUE_ALIAS, nullptr, nullptr, 0},
        shape_case{"- a: b", ZRN_FORM_ENTRY, ZRN_VALUE_NOT_SIMPLE, nullptr, nullptr, 0},
        shape_case{"-x: y", ZRN_FORM_PAIR, ZRN_VALUE_PLAIN, "-x", "y", ZRN_PLAIN_END},
        shape_case{"plain", ZRN_FORM_NONE, 0, nullptr, nullptr, 0},
        shape_case{"a #b: c", ZRN_FORM_NONE, 0, nullptr, nullptr, 0},
        shape_case{"? a", ZRN_FORM_NONE, 0, nullptr, nullptr, 0},
        shape_case{": a", ZRN_FORM_NONE, 0, nullptr, nullptr, 0},
        shape_case{"&a k: v", ZRN_FORM_NONE, 0, nullptr, nullptr, 0},
        shape_case{"\"k\": v", ZRN_FORM_NONE, 0, nullptr, nullptr, 0},
        shape_case{"|x: v", ZRN_FORM_NONE, 0, nullptr, nullptr, 0}));

struct plain_case {
  const char *text;
  int in_flow;
  const char *run;
  unsigned stop;
};

class Plain : public ::testing::TestWithParam<plain_case> {};

TEST_P(Plain, RunAndStop) {
  const plain_case &c = GetParam();
  std::string text = c.text;
  // If the scanner left stop unwritten, this starting value would reach the comparison below
  // instead of a stop code.
  unsigned stop = 99;
  uint64_t run = zrn_scan_plain(text.data(), text.size(), 0, c.in_flow, &stop);
  // Start and end come back packed in one 64-bit value, which the two accessors take apart.
  EXPECT_EQ(text.substr(zrn_run_start(run), zrn_run_end(run) - zrn_run_start(run)), c.run) << text;
  EXPECT_EQ(stop, c.stop) << text;
}

// The run is 100 letters plus " y", so the tail byte sits at offset 102.
std::string long_run(char tail) {
  std::string s(100, 'x');
  s += " y";
  s += tail;
  return s;
}

// Trailing blanks never belong to the run, even before CRLF. The last two bytes of "a,b]" are
// ordinary in block context, but with in_flow set "a,b" stops at the comma. There a ':' before a
// comma also marks a key, as in "a:,". A '#' as the very first byte gives an empty run that stops
// at a comment.
INSTANTIATE_TEST_SUITE_P(
    Runs, Plain,
    ::testing::Values(
        plain_case{"abc", 0, "abc", ZRN_PLAIN_END}, plain_case{"abc  ", 0, "abc", ZRN_PLAIN_END},
        plain_case{"a b\nc", 0, "a b", ZRN_PLAIN_BREAK}, plain_case{"a b \r\nc", 0, "a b", ZRN_PLAIN_BREAK},
        plain_case{"a # c", 0, "a", ZRN_PLAIN_COMMENT}, plain_case{"a#b c", 0, "a#b c", ZRN_PLAIN_END},
        plain_case{"#c", 0, "", ZRN_PLAIN_COMMENT}, plain_case{"key: v", 0, "key", ZRN_PLAIN_KEY},
        plain_case{"key:", 0, "key", ZRN_PLAIN_KEY}, plain_case{"key:\tv", 0, "key", ZRN_PLAIN_KEY},
        plain_case{"a:b", 0, "a:b", ZRN_PLAIN_END}, plain_case{"a,b]", 0, "a,b]", ZRN_PLAIN_END},
        plain_case{"a,b", 1, "a", ZRN_PLAIN_FLOW}, plain_case{"a:,", 1, "a", ZRN_PLAIN_KEY},
        plain_case{"a]", 1, "a", ZRN_PLAIN_FLOW}, plain_case{"", 0, "", ZRN_PLAIN_END}));

TEST(Plain, LongRunsUseTheStopSetKernel) {
  for (char tail : {'\n', ':'}) {
    std::string text = long_run(tail);
    // Without a blank after it the ':' would be part of the scalar and the run would not stop at
    // 102.
    if (tail == ':') text += " v";
    unsigned stop = 99;
    uint64_t run = zrn_scan_plain(text.data(), text.size(), 0, 0, &stop);
    EXPECT_EQ(zrn_run_end(run), 102u);
    EXPECT_EQ(stop, tail == '\n' ? unsigned{ZRN_PLAIN_BREAK} : unsigned{ZRN_PLAIN_KEY});
  }
}

TEST(KeyStart, IndicatorsAndPrintables) {
  // Reading the bytes as unsigned char passes \xC3 as 195 rather than as a negative number. A 1
  // does not promise a simple pair: '"' and '&' score 1 here, yet the shape cases that begin with
  // them yield no form.
  for (unsigned char c : std::string("!\"&'*?[{aZ0~./\xC3")) EXPECT_EQ(zrn_scan_is_key_start(c), 1) << int(c);
  // '-' scores 0 although "-x: y" is a pair, because this check sees one byte and cannot look at
  // what follows.
  for (unsigned char c : std::string("-:,#%@`|>]} \t\n\x01"))
    EXPECT_EQ(zrn_scan_is_key_start(c), 0) << int(c);
}

TEST(ValueBail, GeneralPathStarts) {
  // The offsets used below are 0 for the first '-', 2 for x, 4 for the second '-' and 7 for '?',
  // the last of 8 bytes. The byte to judge is passed separately, so '!' and '|' need not occur in
  // the text.
  std::string t = "- x -y ?";
  EXPECT_EQ(shape_val_bail('!', t.data(), t.size(), 0), 1);
  EXPECT_EQ(shape_val_bail('|', t.data(), t.size(), 0), 1);
  EXPECT_EQ(shape_val_bail('-', t.data(), t.size(), 0), 1);  // "- "
  EXPECT_EQ(shape_val_bail('-', t.data(), t.size(), 4), 0);  // "-y"
  EXPECT_EQ(shape_val_bail('?', t.data(), t.size(), 7), 1);  // at the end of the text
  EXPECT_EQ(shape_val_bail('x', t.data(), t.size(), 2), 0);
}

}  // namespace
