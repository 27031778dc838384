// Fixed cases for every slot of every kernel table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/kernel_tables.h"
#include "text/kernels.h"
#include "text/stopsets.h"

namespace {

// Runs hand-worked inputs with known answers through each table that kernel_tables() returns. A
// TEST_P body runs once per table and reaches the kernels through the fixture's k, and most bodies
// walk a local list of cases, naming the failing text with SCOPED_TRACE. The capped line facts are
// free functions, not slots of a table, so a plain TEST covers them. The JSON index kernels are
// called through stage1 and tokens_of, which own the output buffers and, for tokens, carry the
// state from call to call.
class Kernels : public testing::TestWithParam<NamedTable> {
 protected:
  // Bound when the fixture is constructed; gtest sets the parameter before that and builds a new
  // fixture for each test.
  const zrn_text_kernels &k = *GetParam().table;
};

INSTANTIATE_TEST_SUITE_P(Tables, Kernels, testing::ValuesIn(kernel_tables()), table_name);

using namespace std::string_literals;

// Compares field by field, so callers can pass a braced list as the expected value, in the order
// line end, first non-space, first mark, has mark.
bool facts_equal(const zrn_line_facts &a, const zrn_line_facts &b) {
  return a.line_end == b.line_end && a.first_nonspace == b.first_nonspace && a.first_mark == b.first_mark &&
         a.has_mark == b.has_mark;
}

// Outputs start with values that no right answer leaves in place (9, 7, 0xFF bytes), so a kernel
// that returns early on length 0 without writing its results is caught.
TEST_P(Kernels, EmptyTextGivesNothingFoundAndZeroCounts) {
  // A null pointer with length 0 is a valid empty text, so no kernel may read through it.
  const char *none = nullptr;
  EXPECT_EQ(k.contains(none, 0, 'a'), 0);
  EXPECT_EQ(k.find(none, 0, 'a'), -1);
  EXPECT_EQ(k.find3(none, 0, 'a', 'b', 'c'), -1);
  EXPECT_EQ(k.count_char(none, 0, 'a'), 0u);
  size_t n1 = 9, n2 = 9, n3 = 9;
  k.count3(none, 0, 'a', 'b', 'c', &n1, &n2, &n3);
  EXPECT_EQ(n1 + n2 + n3, 0u);
  n1 = n2 = n3 = 9;
  // One byte that copy_count3 must leave alone, since there is nothing to copy.
  char dst = 'x';
  k.copy_count3(&dst, none, 0, 'a', 'b', 'c', &n1, &n2, &n3);
  EXPECT_EQ(n1 + n2 + n3, 0u);
  EXPECT_EQ(dst, 'x');
  EXPECT_EQ(k.find_not(none, 0, 'a'), -1);
  EXPECT_EQ(k.stopset_find(&zrn_plain_stop_flow, none, 0), -1);
  int escaped = 7;
  EXPECT_EQ(k.quote_scan(none, 0, '"', &escaped), -1);
  EXPECT_EQ(escaped, 0);
  zrn_scan_stats stats;
  // Filling with 0xFF and comparing the whole struct with a zeroed one shows any counter the
  // kernel failed to reset.
  std::memset(&stats, 0xFF, sizeof stats);
  k.scan_stats(none, 0, &stats);
  zrn_scan_stats zero{};
  EXPECT_EQ(std::memcmp(&stats, &zero, sizeof stats), 0);
  std::memset(&stats, 0xFF, sizeof stats);
  k.scan_stats(nullptr, 5, &stats);  // a null text counts as empty
  EXPECT_EQ(std::memcmp(&stats, &zero, sizeof stats), 0);
  EXPECT_EQ(k.qbc_find(none, 0), -1);
  EXPECT_EQ(k.gate_scan(none, 0), 0);
  zrn_json_chunk chunk = k.json_chunk(none, 0);
  EXPECT_EQ(chunk.quotes | chunk.backslashes | chunk.structurals | chunk.scalar_starts | chunk.controls |
                chunk.valid,
            0u);
  // The position and record buffers are null here, so these calls may only set the count, never
  // store an entry. An empty text also reports true: no string is left open.
  size_t count = 9;
  uint8_t flags = 0;
  EXPECT_TRUE(k.json_stage1(none, 0, nullptr, &count, &flags));
  EXPECT_EQ(count, 0u);
  count = 9;
  EXPECT_TRUE(k.json_stage1_masks(none, 0, nullptr, &count, &flags));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(flags, 0);
  zrn_json_token_state state{};
  EXPECT_EQ(k.json_tokens(none, 0, 0, &state, nullptr), 0u);
  EXPECT_EQ(state.flags, 0);
}

// One row feeds four kernels: first is the answer of find and decides contains, count is for
// count_char, and first_other is for find_not. For "xyz:abc:d" and ':' that is 3, 2 and 0.
TEST_P(Kernels, SingleByteSearchesAndCounts) {
  struct Case {
    std::string text;
    unsigned char c;
    ptrdiff_t first;
    size_t count;
    ptrdiff_t first_other;
  };
  // The s suffix keeps zero bytes inside a text: "ab\0cd\0"s has six bytes with zeros at 2 and 5,
  // where a plain literal would stop at the first zero.
  const Case cases[] = {
      {"a", 'a', 0, 1, -1},
      {"b", 'a', -1, 0, 0},
      {"aaaaaaaab", 'a', 0, 8, 8},  // the odd byte past a whole word
      {"aaaaaaaaaaaaaaaa", 'a', 0, 16, -1},
      {"xyz:abc:d", ':', 3, 2, 0},
      {"\xff\xfe\xff"s, 0xFF, 0, 2, 1},
      {"ab\0cd\0"s, 0, 2, 2, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    // contains must give exactly 1 for a hit, not just some nonzero value.
    EXPECT_EQ(k.contains(c.text.data(), c.text.size(), c.c), c.first >= 0 ? 1 : 0);
    EXPECT_EQ(k.find(c.text.data(), c.text.size(), c.c), c.first);
    EXPECT_EQ(k.count_char(c.text.data(), c.text.size(), c.c), c.count);
    EXPECT_EQ(k.find_not(c.text.data(), c.text.size(), c.c), c.first_other);
  }
}

TEST_P(Kernels, Find3NeedsTheWholePatternInsideTheText) {
  struct Case {
    std::string text;
    const char *pattern;
    ptrdiff_t expected;
  };
  // Rows such as "ab" and "xxab" end on the first two bytes of the pattern, so a match would need
  // a byte past the end. In "aababc" the starts at 0 and 1 fail and the match is at 3.
  const Case cases[] = {
      {"a", "abc", -1},      {"ab", "abc", -1},
      {"abc", "abc", 0},     {"xxab", "abc", -1},
      {"aababc", "abc", 3},  {"---", "---", 0},
      {"x--x---", "---", 4}, {"abab", "aba", 0},
      {"ab\nabc", "abc", 3}, {std::string(40, 'x') + "abc", "abc", 40},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(k.find3(c.text.data(), c.text.size(), c.pattern[0], c.pattern[1], c.pattern[2]), c.expected);
  }
}

TEST_P(Kernels, Count3AndCopyCount3CountAllThreeBytes) {
  const std::string text = "a: [1, 2]\nb: {c: 3}\n";
  size_t colons = 0, commas = 0, breaks = 0;
  k.count3(text.data(), text.size(), ':', ',', '\n', &colons, &commas, &breaks);
  EXPECT_EQ(colons, 3u);
  EXPECT_EQ(commas, 1u);
  EXPECT_EQ(breaks, 2u);
  std::vector<char> dst(text.size(), '\0');
  // '#' does not occur in the text, so missing must go from 9 to 0; a kernel that added to its
  // outputs or left them unset would fail here.
  size_t a = 0, b = 0, missing = 9;
  k.copy_count3(dst.data(), text.data(), text.size(), ':', ',', '#', &a, &b, &missing);
  EXPECT_EQ(std::string(dst.begin(), dst.end()), text);
  EXPECT_EQ(a, 3u);
  EXPECT_EQ(b, 1u);
  EXPECT_EQ(missing, 0u);
}

TEST_P(Kernels, StopsetFindReturnsTheEarliestMember) {
  struct Case {
    const zrn_stopset *set;
    std::string text;
    ptrdiff_t expected;
  };
  // The first two rows swap ':' and '}' to show that position decides, not which member it is. In
  // "a,b[c]{d}#" the block set passes over the commas and brackets and stops at the '#' at 9.
  const Case cases[] = {
      {&zrn_plain_stop_flow, "abc:def}", 3},
      {&zrn_plain_stop_flow, "abc}def:", 3},
      {&zrn_plain_stop_flow, std::string(40, 'x') + "x]", 41},
      {&zrn_plain_stop_flow, "plain text - here", -1},
      {&zrn_plain_stop_block, "a,b[c]{d}#", 9},
      {&zrn_plain_stop_block, "key\r\n", 3},
      {&zrn_break_stopset, "a:b#c\n", 5},
      {&zrn_break_stopset, "a:b#c", -1},
      {&zrn_norm_break_leads, "ab\xc3\xa9\xe2\x80\xa8"s, 4},
      {&zrn_norm_break_leads, "ab\xc2\x85"s, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(k.stopset_find(c.set, c.text.data(), c.text.size()), c.expected);
  }
}

// The closing byte selects the escape rule: in '"' text a backslash escapes the next byte, in '\''
// text a doubled quote stands for one, and with ')' nothing escapes. The result is the offset of
// the closing byte, or -1.
TEST_P(Kernels, QuoteScanFindsTheClosingQuoteAndNotesEscapes) {
  struct Case {
    std::string text;
    unsigned char q;
    ptrdiff_t expected;
    int escaped;
  };
  // In "it''s'" the pair at 2 and 3 is skipped and noted, and the quote at 5 closes. In the last
  // row the backslash is byte 31 and the quote it escapes is byte 32, so the escape must survive
  // the step; the quote at 34 closes.
  const Case cases[] = {
      {"a\\\"b\"", '"', 4, 1},  // an escaped quote does not close
      {"abc\\", '"', -1, 1},    // a backslash at the end is still an escape
      {"ab\"", '"', 2, 0},
      {"\\\\\"", '"', 2, 1},  // an escaped backslash
      {"a''b", '"', -1, 0},
      {"it''s'", '\'', 5, 1},
      {"x'", '\'', 1, 0},  // a quote in the last byte closes
      {"''", '\'', -1, 1},
      {"a\\'", '\'', 2, 0},  // no backslash escapes
      {"abc)d)", ')', 3, 0},
      {"a\\)", ')', 2, 0},
      {std::string(31, 'x') + "\\\"x\"", '"', 34, 1},  // escape across a 32-byte step
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Set to 7 so that the kernel must also write 0 when it saw no escape.
    int escaped = 7;
    EXPECT_EQ(k.quote_scan(c.text.data(), c.text.size(), c.q, &escaped), c.expected);
    EXPECT_EQ(escaped, c.escaped);
    // The flag pointer may be null when the caller wants only the offset, and the offset must not
    // change because of it.
    EXPECT_EQ(k.quote_scan(c.text.data(), c.text.size(), c.q, nullptr), c.expected);
  }
}

TEST_P(Kernels, ScanStatsCountsItsCharactersAndFlagsTheRest) {
  // Only opening brackets are counted: this text has both '[' and ']', yet brackets is 1.
  const std::string flow = "a: [1, 2]\n";
  zrn_scan_stats st{};
  k.scan_stats(flow.data(), flow.size(), &st);
  EXPECT_EQ(st.newlines, 1u);
  EXPECT_EQ(st.colons, 1u);
  EXPECT_EQ(st.brackets, 1u);
  EXPECT_EQ(st.commas, 1u);
  EXPECT_EQ(st.dashes + st.braces + st.double_quotes + st.single_quotes + st.pipes + st.ampersands, 0u);
  EXPECT_EQ(st.non_ascii + st.control, 0u);

  const std::string every = "-{\"'|&&#]}*!>?\t\r";
  // st still holds the counts of the first text, so the zero expected for newlines, commas and
  // colons also proves that scan_stats overwrites rather than adds. The '}' and ']' here add
  // nothing to braces or brackets, and the CR is no newline.
  k.scan_stats(every.data(), every.size(), &st);
  EXPECT_EQ(st.dashes, 1u);
  EXPECT_EQ(st.braces, 1u);
  EXPECT_EQ(st.double_quotes, 1u);
  EXPECT_EQ(st.single_quotes, 1u);
  EXPECT_EQ(st.pipes, 1u);
  EXPECT_EQ(st.ampersands, 2u);
  EXPECT_EQ(st.newlines + st.commas + st.colons + st.brackets, 0u);
  EXPECT_EQ(st.control, 0u);  // tab and CR are no control bytes here

  struct Flags {
    std::string text;
    uint32_t non_ascii, control;
  };
  // non_ascii and control are flags, not counts: the two high bytes of the first text still give
  // 1.
  const Flags flags[] = {
      {"a\xc3\xa9", 1, 0}, {"a\x01", 0, 1}, {"\x7f", 0, 1}, {"\x80\x1f", 1, 1}, {"a\x0b", 0, 1}};
  for (const Flags &f : flags) {
    SCOPED_TRACE(testing::PrintToString(f.text));
    k.scan_stats(f.text.data(), f.text.size(), &st);
    EXPECT_EQ(st.non_ascii, f.non_ascii);
    EXPECT_EQ(st.control, f.control);
  }
}

TEST_P(Kernels, QbcFindStopsAtQuoteBackslashOrControl) {
  struct Case {
    std::string text;
    ptrdiff_t expected;
  };
  // The s suffix on the last text keeps its zero byte, which is a control byte and must stop the
  // search at 2. "abcdefgh\"" puts the hit just past the first eight bytes.
  const Case cases[] = {
      {"abc\"", 3},
      {"ab\\", 2},
      {"a\tb", 1},
      {"abc\x1f", 3},
      {"abc\x7f\x80\xff", -1},  // DEL and high bytes are fine
      {"abcdefgh\"", 8},
      {"plain ascii text", -1},
      {"ab\0"s, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(k.qbc_find(c.text.data(), c.text.size()), c.expected);
  }
}

TEST_P(Kernels, GateScanFlagsEverythingButPrintableAsciiTabLfCr) {
  const std::string block(32, 'a');
  struct Case {
    std::string text;
    int expected;
  };
  // The second text holds the two ends of the printable range, space and '~', and must pass.
  std::vector<Case> cases = {
      {"key: value\t# note\r\n", 0},
      {std::string("\x20\x7e", 2), 0},
      {block + block + "tail", 0},
  };
  // Many of these values sit right beside an allowed one: 0x08 below tab, 0x0B above LF, 0x0C and
  // 0x0E on either side of CR, 0x1F below space and 0x7F above '~'. The offsets cover both sides
  // of the 32-byte edge and the last byte of the text.
  for (int bad : {0x00, 0x01, 0x08, 0x0B, 0x0C, 0x0E, 0x1F, 0x7F, 0x80, 0xC2, 0xFF})
    for (size_t at : {0, 7, 8, 31, 32, 39}) {
      std::string text = block + "tail----";  // 40 bytes: a block and a tail
      text[at] = static_cast<char>(bad);
      cases.push_back({text, 1});
    }
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(k.gate_scan(c.text.data(), c.text.size()), c.expected);
  }
}

TEST_P(Kernels, LineFactsDescribeTheLineAtPos) {
  struct Case {
    std::string text;
    size_t pos;
    zrn_line_facts expected;
  };
  const std::string pad(100, 'x');
  // Offsets count from the start of the text, not from pos or the line. In the first row the line
  // starts at 100, "key" at 102, the ':' is at 105 and the break at 108. A missing non-space or
  // mark is reported as the line end, so has_mark is what tells "no mark" apart.
  const Case cases[] = {
      {pad + "  key: v\nnext", 100, {108, 102, 105, 1}},
      {"abc", 3, {3, 3, 3, 0}},              // at the end of the text
      {"    \nx", 0, {4, 4, 4, 0}},          // only spaces
      {"\tkey: v", 0, {7, 0, 4, 1}},         // a tab is a non-space
      {"  a # c: d\r\n", 0, {10, 2, 4, 1}},  // '#' is a mark too; CR ends the line
      {"ab:c\r", 1, {4, 1, 2, 1}},
      {"\n", 0, {0, 0, 0, 0}},
      {"a:b\nc:d", 4, {7, 4, 5, 1}},
      {"   \xc3\xa9: x"s, 0, {8, 3, 5, 1}},  // high bytes are non-spaces
      {std::string(20, ' ') + "#", 0, {21, 20, 20, 1}},
      {"a\0b:\n"s, 0, {4, 0, 3, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " at " + std::to_string(c.pos));
    zrn_line_facts f{};
    k.line_facts(c.text.data(), c.text.size(), c.pos, &f);
    EXPECT_TRUE(facts_equal(f, c.expected))
        << f.line_end << " " << f.first_nonspace << " " << f.first_mark << " " << f.has_mark;
  }
}

TEST(LineFactsCapped, DeclinesWhenTheBreakLiesBeyondTheCap) {
  // Five bytes and 195 'v's make 200, so the break in more is at offset 200, beyond the 128 bytes
  // a call from 0 may look at.
  std::string line = "  k: " + std::string(195, 'v');  // 200 bytes, no break
  std::string more = line + "\nrest";
  zrn_line_facts f{1, 2, 3, 4};
  EXPECT_EQ(zrn_text_line_facts_capped(more.data(), more.size(), 0, 128, &f), 0);
  EXPECT_TRUE(facts_equal(f, {1, 2, 3, 4}));  // untouched
  // The whole remaining text within the cap is decided.
  EXPECT_EQ(zrn_text_line_facts_capped(line.data(), line.size(), 100, 128, &f), 1);
  // The 100 bytes from offset 100 are all 'v': the first non-space is 100 itself, and with no mark
  // left first_mark falls back to the line end, 200.
  EXPECT_TRUE(facts_equal(f, {200, 100, 200, 0}));
  // A break inside the cap is decided even with more text after it.
  EXPECT_EQ(zrn_text_line_facts_capped(more.data(), more.size(), 150, 128, &f), 1);
  EXPECT_TRUE(facts_equal(f, {200, 150, 200, 0}));
  // Without a cap the long line ends at the end of the text.
  EXPECT_EQ(zrn_text_line_facts_scalar(line.data(), line.size(), 0, &f), 1);
  EXPECT_TRUE(facts_equal(f, {200, 2, 3, 1}));
  // A cap of 0 decides only an empty rest.
  EXPECT_EQ(zrn_text_line_facts_capped(line.data(), line.size(), 0, 0, &f), 0);
  // At pos 200 nothing remains, so even a cap of 0 covers the rest and the call must succeed.
  EXPECT_EQ(zrn_text_line_facts_capped(line.data(), line.size(), 200, 0, &f), 1);
  EXPECT_TRUE(facts_equal(f, {200, 200, 200, 0}));
}

TEST_P(Kernels, JsonChunkClassifiesEachByte) {
  const std::string chunk = "{\"k\\\"\": [-1, true, null]}\t\x01z";
  ASSERT_LE(chunk.size(), 32u);
  // Builds the expected mask with bit i for byte i, which works only while the text has at most 32
  // bytes; the assertion above guards that.
  auto bits = [&](auto pred) {
    uint32_t m = 0;
    for (size_t i = 0; i < chunk.size(); ++i)
      if (pred(static_cast<unsigned char>(chunk[i]))) m |= 1u << i;
    return m;
  };
  zrn_json_chunk m = k.json_chunk(chunk.data(), chunk.size());
  // The shift is defined because the text has 28 bytes. For a full chunk of 32 it would not be, so
  // the check further down spells out 0xFFFFFFFF instead.
  EXPECT_EQ(m.valid, (1u << chunk.size()) - 1);
  // The masks classify bytes without context, so the escaped quote at 4 is included along with
  // those at 1 and 5.
  EXPECT_EQ(m.quotes, bits([](unsigned char c) { return c == '"'; }));
  EXPECT_EQ(m.backslashes, 1u << 3);
  // strchr also matches the terminating zero of its list, so the second test keeps a zero byte
  // from counting as structural.
  EXPECT_EQ(m.structurals, bits([](unsigned char c) { return std::strchr(",:[]{}", c) && c; }));
  EXPECT_EQ(m.scalar_starts, (1u << 9) | (1u << 10) | (1u << 13) | (1u << 19));  // '-', '1', 't', 'n'
  // The tab at 25 counts as a control byte here, unlike in scan_stats.
  EXPECT_EQ(m.controls, (1u << 25) | (1u << 26));
  zrn_json_chunk full = k.json_chunk(std::string(32, '"').data(), 32);
  EXPECT_EQ(full.quotes, 0xFFFFFFFFu);
  EXPECT_EQ(full.valid, 0xFFFFFFFFu);
}

struct Stage1Out {
  std::vector<uint32_t> positions;
  uint8_t flags;
  bool closed;
};

// flags is the caller's starting value; the kernel adds to this local copy, which is then
// returned. There is room for one position per byte and one more, so the buffer is never empty.
Stage1Out stage1(const zrn_text_kernels &k, const std::string &text, uint8_t flags = 0) {
  std::vector<uint32_t> positions(text.size() + 1);
  size_t count = 0;
  bool closed = k.json_stage1(text.data(), text.size(), positions.data(), &count, &flags);
  positions.resize(count);
  return {positions, flags, closed};
}

TEST_P(Kernels, JsonStage1ListsStructuralsOutsideStrings) {
  struct Case {
    std::string text;
    std::vector<uint32_t> positions;
    uint8_t flags;
    bool closed;
  };
  std::string long_string = "[\"" + std::string(70, 'a') + ",\",1]";  // closes in block 2
  std::string carry = std::string(61, ' ') + "\"a\\\"]\"]";           // backslash is byte 63
  // Listed are operators and opening quotes outside strings; closing quotes and scalars are not.
  // In "[1,\"a,b\"]" the comma at 5 lies inside the string, which leaves 0, 2, 3 and 8.
  const Case cases[] = {
      {"[1,\"a,b\"]", {0, 2, 3, 8}, 0, true},
      {"[\"a\\\"b\",1]", {0, 1, 7, 9}, ZRN_JSON_FLAG_BACKSLASH, true},  // escaped quote stays inside
      {"[\"a\\\\\",1]", {0, 1, 6, 8}, ZRN_JSON_FLAG_BACKSLASH, true},   // two backslashes end it
      {"{\"a\":\"b\"}", {0, 1, 4, 5, 8}, 0, true},
      {long_string, {0, 1, 74, 76}, 0, true},
      {carry, {61, 67}, ZRN_JSON_FLAG_BACKSLASH, true},
      {"[\"abc", {0, 1}, 0, false},
      {"[\"a\tb\"]", {0, 1, 6}, ZRN_JSON_FLAG_CONTROL_IN_STRING, true},
      {"[\t1]", {0, 3}, 0, true},
      {"\\\"[", {2}, ZRN_JSON_FLAG_BACKSLASH, true},  // escapes count outside strings too
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Stage1Out r = stage1(k, c.text);
    EXPECT_EQ(r.positions, c.positions);
    EXPECT_EQ(r.flags, c.flags);
    EXPECT_EQ(r.closed, c.closed);
  }
  // The kernels only add flags.
  EXPECT_EQ(stage1(k, "[\"\\n\"]", 0x80).flags, 0x80 | ZRN_JSON_FLAG_BACKSLASH);
  // The text has no string at all, so the control flag in the result can only be the one passed
  // in.
  EXPECT_EQ(stage1(k, "[]", ZRN_JSON_FLAG_CONTROL_IN_STRING).flags, ZRN_JSON_FLAG_CONTROL_IN_STRING);
}

TEST_P(Kernels, JsonStage1MasksGivesOneRecordPerBlock) {
  // 130 bytes make two full blocks of 64 and one of 2. Bits count from the start of their block:
  // offset 71 is bit 7 of block 1, and offset 129 is bit 1 of block 2.
  std::string text(130, ' ');
  text[0] = '[';
  text[64] = '"';
  text[70] = '"';
  text[71] = ',';
  text[128] = '\\';
  text[129] = ']';
  std::vector<zrn_json_block_masks> blocks(3);
  size_t count = 0;
  uint8_t flags = 0;
  EXPECT_TRUE(k.json_stage1_masks(text.data(), text.size(), blocks.data(), &count, &flags));
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(blocks[0].operators, 1u);
  EXPECT_EQ(blocks[0].structural, 1u);
  EXPECT_EQ(blocks[1].quotes, (1ull << 0) | (1ull << 6));
  EXPECT_EQ(blocks[1].structural, (1ull << 0) | (1ull << 7));  // opening quote and the comma
  EXPECT_EQ(blocks[2].backslashes, 1u);
  EXPECT_EQ(blocks[2].operators, 2u);
  EXPECT_EQ(blocks[2].structural, 2u);  // an escape matters only for quotes
  // The last block has only two real bytes; the positions past the end must not set bits either.
  EXPECT_EQ(blocks[2].quotes | blocks[2].controls, 0u);
  EXPECT_EQ(flags, ZRN_JSON_FLAG_BACKSLASH);
}

}  // namespace

namespace {

struct TokensOut {
  std::vector<uint32_t> positions;
  uint8_t flags;
};

// The token index of text, one call per `step` bytes (a multiple of 64), as
// the builders call it.
TokensOut tokens_of(const zrn_text_kernels &k, const std::string &text, size_t step = 1024) {
  // A call covers at most step bytes, so step entries are enough for one position per byte; the
  // other 8 are spare.
  std::vector<uint32_t> buf(step + 8);
  // Lives outside the loop because it tells the next call whether it starts inside a string, after
  // an escaping backslash or within a run.
  zrn_json_token_state state{};
  TokensOut out{{}, 0};
  for (size_t from = 0; from < text.size(); from += step) {
    // Comparing what is left with step avoids computing an end past the text. With 200 bytes and a
    // step of 64 the last call covers 192 to 200.
    const size_t to = text.size() - from < step ? text.size() : from + step;
    const size_t n = k.json_tokens(text.data(), from, to, &state, buf.data());
    // Each call fills buf from its start again, so its positions are appended before the next
    // call. They are already offsets into the whole text and need no adjustment.
    out.positions.insert(out.positions.end(), buf.begin(), buf.begin() + static_cast<ptrdiff_t>(n));
  }
  out.flags = state.flags;
  return out;
}

}  // namespace

TEST_P(Kernels, JsonTokensMarkWhatABuilderReads) {
  struct Case {
    std::string text;
    std::vector<uint32_t> positions;
    uint8_t flags;
  };
  // Unlike json_stage1, this index also holds closing quotes and the start of each scalar. In
  // "{\"k\":-12.5e+3}" the number is one run, so only its first byte, 5, appears before the '}' at
  // 13.
  const Case cases[] = {
      // Operators, both quotes, the first byte of each run; no blank, no string byte.
      {"[1, \"a,b\" ,true]", {0, 1, 2, 4, 8, 10, 11, 15}, 0},
      {"{\"k\":-12.5e+3}", {0, 1, 3, 4, 5, 13}, 0},
      // The backslash of each escape; an escaped quote or backslash is none.
      {"[\"\\\"\\\\\"]", {0, 1, 2, 4, 6, 7}, ZRN_JSON_FLAG_BACKSLASH},
      {"[\"\\ud83d\\ude00\"]", {0, 1, 2, 8, 14, 15}, ZRN_JSON_FLAG_BACKSLASH},
      // Runs: of any bytes outside strings, each its first byte once.
      {"[ab c\x01x]", {0, 1, 4, 7}, 0},
      {"x\"y\"z", {0, 1, 3, 4}, 0},
      // A backslash outside a string starts a run and escapes the quote after it.
      {"[\\\"]", {0, 1, 3}, ZRN_JSON_FLAG_BACKSLASH},
      // What the flags tell: a control byte in a string (a tab outside one is
      // a blank), bytes of 0x80 and above.
      {"[\"\t\"]", {0, 1, 3, 4}, ZRN_JSON_FLAG_CONTROL_IN_STRING},
      {"[\"\x1F\"]", {0, 1, 3, 4}, ZRN_JSON_FLAG_CONTROL_IN_STRING},
      {"[\t1]", {0, 2, 3}, 0},
      {"[\"\xC3\xA9\"]", {0, 1, 4, 5}, ZRN_JSON_TOKEN_HIGH},
      {"[\"\x7F \"]", {0, 1, 4, 5}, 0},
      // An unterminated string hides everything after its quote.
      {"[\"a,]", {0, 1}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const TokensOut r = tokens_of(k, c.text);
    EXPECT_EQ(r.positions, c.positions);
    EXPECT_EQ(r.flags, c.flags);
  }
}

// Strings, escapes and runs carried from one block, and from one call, to
// the next.
TEST_P(Kernels, JsonTokensCarryOverBlockAndCallEdges) {
  std::string text(200, ' ');
  text[0] = '[';
  text[60] = '"';   // a string over the first block edge
  text[63] = '\\';  // escaping byte 64, a quote
  text[64] = '"';
  text[70] = '"';
  text[71] = ',';
  text[126] = '1';  // a run over the second edge
  text[127] = '2';
  text[128] = '3';
  text[130] = ']';
  // 64 is absent because the backslash at 63 escapes it, and 127 and 128 because they continue the
  // run begun at 126.
  const std::vector<uint32_t> want = {0, 60, 63, 70, 71, 126, 130};
  EXPECT_EQ(tokens_of(k, text).positions, want);
  // With a step of 64 both edges fall between calls; with 128 only the second does, and the
  // default step takes the whole text in one call. The answer may not depend on the split.
  EXPECT_EQ(tokens_of(k, text, 64).positions, want);
  EXPECT_EQ(tokens_of(k, text, 128).positions, want);
}
