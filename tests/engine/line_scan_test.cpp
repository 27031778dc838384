// Line classification, one-line shapes and the plain scanner.
#include <gtest/gtest.h>

#include <string>

#include "engine/line_scan.h"
#include "text/kernels.h"

namespace {

// Checks the line scanner and the plain scanner against short texts with known answers.
// Classifying a line takes two steps: the active text kernel gathers facts about the line at
// offset 0, then zrn_scan_line_f turns them into flags, indent and first byte, so the facts must
// be filled first. The plain scanner is called directly and returns a run packed into one integer,
// which zrn_run_start and zrn_run_end take apart.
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
  EXPECT_EQ(line.first, static_cast<uint8_t>(c.first)) << c.text;
}

// Indent counts leading spaces, not tabs, and the tab flag needs its tab at column 0: "  \t" is
// blank with indent 2 and no tab flag. A document marker needs column 0 and a blank or the end
// after it, so " ---" and "---x" get no flag. A blank line reports 0 as its first byte.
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

TEST(LineClass, WideIndentationDoesNotWrap) {
  // 65536 is 2^16: an indent kept in 16 bits would wrap to 0, and the dashes would then pass for a
  // document start at column 0.
  std::string text(65536, ' ');
  text += "---";
  zrn_line line = classify(text);
  EXPECT_EQ(line.indent, 65536u);
  EXPECT_EQ(line.flags, 0);
}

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
  // Preset so that a scan that never writes its stop reason shows up as 99.
  unsigned stop = 99;
  uint64_t run = zrn_scan_plain(text.data(), text.size(), 0, c.in_flow, &stop);
  EXPECT_EQ(text.substr(zrn_run_start(run), zrn_run_end(run) - zrn_run_start(run)), c.run) << text;
  EXPECT_EQ(stop, c.stop) << text;
}

std::string long_run(char tail) {
  std::string s(100, 'x');
  s += " y";
  s += tail;
  return s;
}

// Blanks before the stop stay out of the run: "a b \r\nc" gives "a b". A '#' ends it at the start
// or after a blank, a ':' before a blank or the end; inside flow a ',' after the ':' will do too,
// so "a:," stops as a key.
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
    if (tail == ':') text += " v";
    unsigned stop = 99;
    uint64_t run = zrn_scan_plain(text.data(), text.size(), 0, 0, &stop);
    // 100 x's, a space and 'y' make 102 bytes, so the run ends at offset 102, right where the tail
    // byte sits.
    EXPECT_EQ(zrn_run_end(run), 102u);
    EXPECT_EQ(stop, tail == '\n' ? unsigned{ZRN_PLAIN_BREAK} : unsigned{ZRN_PLAIN_KEY});
  }
}

TEST(KeyStart, IndicatorsAndPrintables) {
  // Read as unsigned char, so \xC3 arrives as 195 and not as a negative number.
  for (unsigned char c : std::string("!\"&'*?[{aZ0~./\xC3")) EXPECT_EQ(zrn_scan_is_key_start(c), 1) << int(c);
  for (unsigned char c : std::string("-:,#%@`|>]} \t\n\x01"))
    EXPECT_EQ(zrn_scan_is_key_start(c), 0) << int(c);
}

}  // namespace
