// The strict and the lenient tape parse: records, refusals and messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/error.h"
#include "json/exact_text.h"
#include "json/json_tape.h"
#include "json/tape_support.h"
#include "text/kernels.h"

namespace {

using R = tape_record;

// Checks what the strict parse, the lenient parse and the word-form builder record, refuse and
// report. Tables of parse_case rows go through expect_parse, which builds a tape by the given road
// and compares either its records or its error offset. Later tests call the parse functions and
// zrn_tape_walk_lenient_fused directly, to look at state the records do not show: the word layout,
// when the columns are derived, and whether a block is reused. A tape points into its text, so
// each text here outlives the tape built from it.
struct parse_case {
  const char *name;
  std::string text;
  int status;
  tape_records records;  // when status is ZARNEL_OK
  uint64_t error_offset = 0;  // otherwise
};

// The ASSERT on the status leaves this function only, so the caller's loop goes on to the next
// case. The trace names the road and the case in a failure.
void expect_parse(tape_road road, const parse_case &c) {
  SCOPED_TRACE(std::string(road_name(road)) + ": " + c.name);
  exact_text text(c.text);
  tape_holder h;
  const int status = build_tape(road, text.data(), text.size(), &h.tape);
  ASSERT_EQ(status, c.status);
  if (status == ZARNEL_OK) {
    EXPECT_EQ(records_of(&h.tape), c.records);
    // The tape refers to the caller's bytes and keeps no copy of them.
    EXPECT_EQ(h.tape.text, text.data());
    EXPECT_EQ(h.tape.text_len, text.size());
  } else {
    // A refused text leaves no block behind, so its caller has nothing to free.
    EXPECT_EQ(h.tape.block, nullptr);
    EXPECT_EQ(h.tape.count, 0u);
    EXPECT_EQ(zrn_tls_error()->offset, c.error_offset);
  }
}

std::string nested(int depth, const std::string &inner = "") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(TapeStrict, RecordsAndRefusals) {
  // A record reads type, start, length. A string starts after its opening quote, and an opening
  // record (7 array, 8 object) holds the index of its closing record (9), which holds the index of
  // the opener: "[]" gives {7, 2, 0} at index 1 and {9, 1, 0} at index 2. A refused string or
  // number is reported at its first byte, not at the bad byte inside it, so a raw tab in a string
  // at byte 1 gives offset 1.
  const parse_case cases[] = {
      {"empty", "", ZARNEL_ERR_PARSE, {}, 0},
      {"whitespace only", " \n\t ", ZARNEL_ERR_PARSE, {}, 4},
      {"empty array", "[]", ZARNEL_OK, {{0, 0, 0}, {7, 2, 0}, {9, 1, 0}}},
      {"object of an array",
       R"({"a":[1,2.5,true]})",
       ZARNEL_OK,
       {{0, 0, 0}, {8, 8, 0}, {6, 2, 1}, {7, 7, 0}, {4, 6, 1}, {5, 8, 3}, {2, 12, 4}, {9, 3, 0}, {9, 1, 0}}},
      {"string root", R"("x")", ZARNEL_OK, {{0, 0, 0}, {6, 1, 1}}},
      {"float root", "1e5", ZARNEL_OK, {{0, 0, 0}, {5, 0, 3}}},
      {"literal root with blanks", " null ", ZARNEL_OK, {{0, 0, 0}, {1, 1, 4}}},
      {"escapes keep their raw length", R"(["\u00e9"])", ZARNEL_OK, {{0, 0, 0}, {7, 3, 0}, {6, 2, 6}, {9, 1, 0}}},
      {"every literal", "[null,true,false]", ZARNEL_OK,
       {{0, 0, 0}, {7, 5, 0}, {1, 1, 4}, {2, 6, 4}, {3, 11, 5}, {9, 1, 0}}},
      {"non-ASCII string", "[\"\xC3\xA9\"]", ZARNEL_OK, {{0, 0, 0}, {7, 3, 0}, {6, 2, 2}, {9, 1, 0}}},
      {"trailing content", "[1] 2", ZARNEL_ERR_PARSE, {}, 4},
      {"raw line feed in a string", "[\"a\nb\"]", ZARNEL_ERR_PARSE, {}, 1},
      {"raw tab in a string", "[\"a\tb\"]", ZARNEL_ERR_PARSE, {}, 1},
      {"raw tab in a long string", "[\"abcdefghijkl\tb\"]", ZARNEL_ERR_PARSE, {}, 1},
      {"lone minus", "[-]", ZARNEL_ERR_PARSE, {}, 1},
      {"minus before a letter", "[-a]", ZARNEL_ERR_PARSE, {}, 1},
      {"leading zero", "[01]", ZARNEL_ERR_PARSE, {}, 1},
      {"trailing comma", "[1,]", ZARNEL_ERR_PARSE, {}, 3},
      {"number key", "{1:2}", ZARNEL_ERR_PARSE, {}, 2},
      {"missing colon", R"({"a" 1})", ZARNEL_ERR_PARSE, {}, 5},
      {"ill-formed UTF-8", "[\"a\xFF\"]", ZARNEL_ERR_ENCODING, {}, 3},
      {"syntax before encoding", "[\"\xFF\",]", ZARNEL_ERR_PARSE, {}, 5},
      {"byte-order mark", "\xEF\xBB\xBF[]", ZARNEL_ERR_PARSE, {}, 0},
  };
  for (const parse_case &c : cases) expect_parse(tape_road::strict, c);
}

TEST(TapeStrict, MessagesNameTheOffset) {
  tape_holder h;
  exact_text text("[1,]");
  ASSERT_EQ(zarnel_parse_json_tape(text.data(), text.size(), &h.tape), ZARNEL_ERR_PARSE);
  EXPECT_STREQ(zrn_tls_error()->message, "not strict JSON at byte 3");
  exact_text bad("[\"\xFF\"]");
  ASSERT_EQ(zarnel_parse_json_tape(bad.data(), bad.size(), &h.tape), ZARNEL_ERR_ENCODING);
  EXPECT_STREQ(zrn_tls_error()->message, "ill-formed UTF-8 at byte 2");
}

TEST(TapeStrict, TabsAsIndentationGiveTheSameTape) {
  // Each blank becomes one tab, so all offsets stay the same and the two tapes can be compared
  // record by record. No string here holds a blank, as a raw tab inside one would be refused.
  const std::string spaced = "{\n  \"a\": [1, 2],\n  \"b\": {}\n}";
  std::string tabbed = spaced;
  for (char &c : tabbed)
    if (c == ' ') c = '\t';
  exact_text spaces(spaced), tabs(tabbed);
  tape_holder a, b;
  ASSERT_EQ(zarnel_parse_json_tape(spaces.data(), spaces.size(), &a.tape), ZARNEL_OK);
  ASSERT_EQ(zarnel_parse_json_tape(tabs.data(), tabs.size(), &b.tape), ZARNEL_OK);
  EXPECT_EQ(records_of(&a.tape), records_of(&b.tape));
}

// The tapes hold 256 levels whatever bytes the text holds.
TEST(TapeStrict, DepthLimitIsTheSameForEveryText) {
  for (const std::string inner : {"", "\"\xC3\xA9\""}) {
    for (tape_road road : {tape_road::strict, tape_road::lenient}) {
      SCOPED_TRACE(road_name(road) + std::string(inner.empty() ? " ASCII" : " UTF-8"));
      exact_text ok(nested(256, inner)), deep(nested(257, inner));
      tape_holder a, b;
      ASSERT_EQ(build_tape(road, ok.data(), ok.size(), &a.tape), ZARNEL_OK);
      // Each level gives an opening and a closing record, and the root gives one more: 2 * 256 + 1
      // = 513, or 514 with the inner string.
      EXPECT_EQ(a.tape.count, 2u * 256 + 1 + (inner.empty() ? 0 : 1));
      ASSERT_EQ(build_tape(road, deep.data(), deep.size(), &b.tape), ZARNEL_ERR_PARSE);
      // The bracket that opens level 257 stands at byte 256.
      EXPECT_EQ(zrn_tls_error()->offset, 256u);
    }
  }
}

TEST(TapeStrict, ArgumentsAndTheLengthLimit) {
  zarnel_tape tape{};
  EXPECT_EQ(zarnel_parse_json_tape("[]", 2, nullptr), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_parse_json_tape(nullptr, 2, &tape), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_parse_json_tape_lenient(nullptr, 1, &tape), ZARNEL_ERR_ARGUMENT);
  // The length is refused before a byte is read.
  const char one = '[';
  // The buffer holds a single byte, so a parse that trusted the length would read outside it.
  EXPECT_EQ(zarnel_parse_json_tape(&one, uint64_t{ZARNEL_MAX_TEXT_LENGTH} + 1, &tape), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_parse_json_tape_lenient(&one, uint64_t{ZARNEL_MAX_TEXT_LENGTH} + 1, &tape),
            ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(tape.block, nullptr);
  // A null text of length 0 is an empty document, which is a parse error and not a wrong argument.
  EXPECT_EQ(zarnel_parse_json_tape(nullptr, 0, &tape), ZARNEL_ERR_PARSE);
}

TEST(TapeStrict, FreeClearsEveryField) {
  exact_text text("[1]");
  // Left uninitialised, since the parse takes the tape as output only.
  zarnel_tape tape;
  ASSERT_EQ(zarnel_parse_json_tape(text.data(), text.size(), &tape), ZARNEL_OK);
  zarnel_tape_free(&tape);
  const zarnel_tape zero{};
  EXPECT_EQ(std::memcmp(&tape, &zero, sizeof tape), 0);
  // A cleared tape may be freed again, and a null one may be passed; the test only needs both
  // calls to return.
  zarnel_tape_free(&tape);
  zarnel_tape_free(nullptr);
}

TEST(TapeLenient, RecordsAndRefusals) {
  // Type 10 is a number whose form was not checked. A root that is neither container, string nor
  // literal becomes one such record from its first to its last nonblank byte, inner blanks
  // included: "  hello world \n" gives start 2 and length 11. A refused string or literal root is
  // reported at byte 0, and an empty document at the end of its text.
  const parse_case cases[] = {
      {"empty", "", ZARNEL_ERR_PARSE, {}, 0},
      {"whitespace only", " \t\n", ZARNEL_ERR_PARSE, {}, 3},
      {"number runs unchecked", "[1.2.3, 1e5e5, 01, 1-2]", ZARNEL_OK,
       {{0, 0, 0}, {7, 6, 0}, {10, 1, 5}, {10, 8, 5}, {10, 15, 2}, {10, 19, 3}, {9, 1, 0}}},
      {"two words", "hello world", ZARNEL_OK, {{0, 0, 0}, {10, 0, 11}}},
      {"two words in blanks", "  hello world \n", ZARNEL_OK, {{0, 0, 0}, {10, 2, 11}}},
      {"true with blanks", "true   ", ZARNEL_OK, {{0, 0, 0}, {2, 0, 4}}},
      {"string root", " \"ab\" ", ZARNEL_OK, {{0, 0, 0}, {6, 2, 2}}},
      {"tab between tokens", "[1,\t2]", ZARNEL_OK, {{0, 0, 0}, {7, 4, 0}, {10, 1, 1}, {10, 4, 1}, {9, 1, 0}}},
      {"literal root with a tail", "truex", ZARNEL_ERR_PARSE, {}, 0},
      {"string root with a tail", "\"a\" 1", ZARNEL_ERR_PARSE, {}, 0},
      {"bad escape in a string root", "\"\\x\"", ZARNEL_ERR_PARSE, {}, 0},
      // Declined containers are located by the strict parse.
      {"lone minus", "[-]", ZARNEL_ERR_PARSE, {}, 1},
      {"double minus", "[--1]", ZARNEL_ERR_PARSE, {}, 1},
      {"minus before a blank", "[- 1]", ZARNEL_ERR_PARSE, {}, 1},
      {"trailing comma", "[1,]", ZARNEL_ERR_PARSE, {}, 3},
      {"missing colon", R"({"a" 1})", ZARNEL_ERR_PARSE, {}, 5},
      {"number key", "{1:2}", ZARNEL_ERR_PARSE, {}, 2},
      {"raw tab in a string", "[\"a\tb\"]", ZARNEL_ERR_PARSE, {}, 1},
      {"unterminated string", "[\"abcdefghij", ZARNEL_ERR_PARSE, {}, 1},
  };
  for (const parse_case &c : cases) expect_parse(tape_road::lenient, c);
}

TEST(TapeLenient, DeclinedTextMessage) {
  tape_holder h;
  exact_text text("truex");
  ASSERT_EQ(zarnel_parse_json_tape_lenient(text.data(), text.size(), &h.tape), ZARNEL_ERR_PARSE);
  EXPECT_STREQ(zrn_tls_error()->message, "not strict JSON at byte 0 (lenient tape)");
  exact_text empty("  ");
  ASSERT_EQ(zarnel_parse_json_tape_lenient(empty.data(), empty.size(), &h.tape), ZARNEL_ERR_PARSE);
  EXPECT_STREQ(zrn_tls_error()->message, "empty document (lenient tape)");
}

// Text with bytes beyond printable ASCII is parsed strictly, to the byte.
TEST(TapeLenient, NonAsciiTextIsParsedStrictly) {
  // The second text shows the difference: 01 would pass as an unchecked number in plain ASCII, but
  // the non-ASCII string beside it sends the whole text to the strict parse.
  for (const char *s : {"[\"\xC3\xA9\", 1.5]", "[\"\xC3\xA9\", 01]", "[\"\xFF\"]", "\x7F"}) {
    SCOPED_TRACE(s);
    exact_text text(s);
    tape_holder a, b;
    const int strict = zarnel_parse_json_tape(text.data(), text.size(), &a.tape);
    // Read before the lenient parse runs, because a second failure would replace the stored error.
    const uint64_t strict_offset = zrn_tls_error()->offset;
    ASSERT_EQ(zarnel_parse_json_tape_lenient(text.data(), text.size(), &b.tape), strict);
    if (strict == ZARNEL_OK)
      EXPECT_EQ(records_of(&b.tape), records_of(&a.tape));
    else
      EXPECT_EQ(zrn_tls_error()->offset, strict_offset);
  }
}

TEST(TapeLenient, WordFormUntilColumnsAreAsked) {
  exact_text text("[1, \"a\"]");
  tape_holder h;
  ASSERT_EQ(zarnel_parse_json_tape_lenient(text.data(), text.size(), &h.tape), ZARNEL_OK);
  EXPECT_EQ(h.tape.fused, 1u);
  EXPECT_EQ(h.tape.columns_ready, 0u);
  // A word packs the type in its low 8 bits, the length in the next 24 and the start in the high
  // 32. The 1 at byte 1 with length 1 and type 10 is thus 0x10000010A.
  EXPECT_EQ(h.tape.words[2], (uint64_t{1} << 32) | (1u << 8) | ZARNEL_TAPE_NUMBER);
  EXPECT_EQ(zarnel_tape_columns(&h.tape), 0);
  EXPECT_EQ(h.tape.columns_ready, 1u);
  EXPECT_EQ(records_of(&h.tape),
            (tape_records{{0, 0, 0}, {7, 4, 0}, {10, 1, 1}, {6, 5, 1}, {9, 1, 0}}));
}

// The columns of a word-form tape go after its words: in its block when
// they fit there (few records for the text's length), else in the block
// grown for them; either way the records are the strict tape's.
TEST(TapeLenient, ColumnsInTheBlockOrGrownForThem) {
  // The first and third texts have few records for their length, 5 and 6 with the root, while the
  // second has 15 records in 18 bytes. None holds a number, whose type would differ between the
  // strict and the lenient tape.
  for (const std::string &s : {"[\"" + std::string(200, 'a') + "\"]", std::string("[[],[],{},[[]],[]]"),
                              "{\"k\":[" + std::string(60, ' ') + "]}"}) {
    SCOPED_TRACE(s);
    exact_text text(s);
    tape_holder strict, lenient;
    ASSERT_EQ(zarnel_parse_json_tape(text.data(), text.size(), &strict.tape), ZARNEL_OK);
    ASSERT_EQ(zarnel_parse_json_tape_lenient(text.data(), text.size(), &lenient.tape), ZARNEL_OK);
    EXPECT_EQ(lenient.tape.types, nullptr);
    EXPECT_EQ(strict.tape.words, nullptr);
    EXPECT_EQ(records_of(&lenient.tape), records_of(&strict.tape));
    // Checked after records_of has asked for the columns, because growing the block may move it
    // and words must then follow.
    EXPECT_EQ(lenient.tape.words, lenient.tape.block);
  }
}

// Strings and numbers too long for a word's length are still recorded.
TEST(TapeLenient, WordsTooLongForTheWordForm) {
  // The length field of a word has 24 bits and holds at most 2^24 - 1, so this length is the first
  // that does not fit. The number must match the strict tape as well, so it is recorded with its
  // checked type and not as type 10.
  const size_t n = size_t{1} << 24;
  for (const std::string &s : {"[\"" + std::string(n, 'a') + "\"]", "[" + std::string(n, '7') + "]"}) {
    exact_text text(s);
    tape_holder strict, lenient;
    ASSERT_EQ(zarnel_parse_json_tape(text.data(), text.size(), &strict.tape), ZARNEL_OK);
    ASSERT_EQ(zarnel_parse_json_tape_lenient(text.data(), text.size(), &lenient.tape), ZARNEL_OK);
    EXPECT_EQ(records_of(&lenient.tape), records_of(&strict.tape));
    EXPECT_EQ(lenient.tape.lens[2], n);
  }
}

// The switches of the word-form builder, each where it decides.
TEST(TapeWords, SwitchesDecideWhatIsChecked) {
  // Both off columns describe the same build, with neither switch set, so they must agree in every
  // row.
  struct switch_case {
    const char *text;
    bool numbers_on, numbers_off;  // built with check_numbers on / off (check_strings off)
    bool strings_on, strings_off;  // built with check_strings on / off (check_numbers off)
  };
  // With check_strings on, the builder also declines valid JSON that it leaves to another parse:
  // text with non-ASCII bytes, and tabs even between tokens or after the root. Structure, raw
  // control bytes in strings and a minus without a digit are refused whatever the switches say.
  const switch_case cases[] = {
      {"[1.2.3]", false, true, true, true},
      {"[01]", false, true, true, true},
      {"[-0]", true, true, true, true},
      {"[-]", false, false, false, false},
      {"[-x]", false, false, false, false},
      {"[\"\xC3\xA9\"]", true, true, false, true},
      {"[\"\xC3\xA9 and a longer tail\"]", true, true, false, true},
      {"[\"\\u00e9\xC3\xA9\"]", true, true, false, true},
      {"[\"a\tb\"]", false, false, false, false},
      {"[\"a b c d e f g\x01\"]", false, false, false, false},
      {"[1,\t2]", true, true, false, true},
      {"[1,]", false, false, false, false},
      {"{\"a\" 1}", false, false, false, false},
      {"{1:1}", false, false, false, false},
      {"[1] x", false, false, false, false},
      {"[1]\t", true, true, false, true},
  };
  const zrn_text_kernels *k = zrn_text_active();
  for (const switch_case &c : cases) {
    SCOPED_TRACE(c.text);
    exact_text text(c.text);
    const bool want[4] = {c.numbers_on, c.numbers_off, c.strings_on, c.strings_off};
    // Set 0 turns on the number check alone, set 2 the string check alone, and sets 1 and 3
    // neither, in the order of want.
    const bool numbers[4] = {true, false, false, false}, strings[4] = {false, false, true, false};
    for (int i = 0; i < 4; ++i) {
      zarnel_tape tape{};
      const int r = zrn_tape_walk_lenient_fused(k, text.data(), text.size(), 0, &tape, numbers[i], strings[i], false);
      EXPECT_EQ(r, want[i] ? ZRN_TAPE_BUILT : ZRN_TAPE_DECLINED) << "switch set " << i;
      // A declined build hands back an all-zero tape, which the free below accepts.
      if (r != ZRN_TAPE_BUILT) {
        const zarnel_tape zero{};
        EXPECT_EQ(std::memcmp(&tape, &zero, sizeof tape), 0);
      }
      zarnel_tape_free(&tape);
    }
  }
}

TEST(TapeWords, CheckedNumbersAreTyped) {
  // The type follows the spelling, not the value: -0 and 12 are integers (4), while 2e3 is a float
  // (5) although its value is whole.
  exact_text text("[-0, 12, 1.5, 2e3]");
  zarnel_tape tape{};
  ASSERT_EQ(zrn_tape_walk_lenient_fused(zrn_text_active(), text.data(), text.size(), 0, &tape, true, true, false),
            ZRN_TAPE_BUILT);
  EXPECT_EQ(records_of(&tape),
            (tape_records{{0, 0, 0}, {7, 6, 0}, {4, 1, 2}, {4, 5, 2}, {5, 9, 3}, {5, 14, 3}, {9, 1, 0}}));
  zarnel_tape_free(&tape);
}

TEST(TapeWords, ReuseKeepsTheBlock) {
  const zrn_text_kernels *k = zrn_text_active();
  exact_text first("[1, 2, 3, 4]"), second("[5]"), longer("[1, 2, 3, 4, 5, 6, 7, 8]");
  zarnel_tape tape{};
  ASSERT_EQ(zrn_tape_walk_lenient_fused(k, first.data(), first.size(), 0, &tape, true, false, false), 0);
  void *block = tape.block;
  tape.text_len = first.size() + 2;  // the capacity, as a reusing caller keeps it
  // The last argument asks for reuse of the block already in the tape. The builder judges by
  // text_len whether that block is large enough, which is why the capacity is put there before
  // each call.
  ASSERT_EQ(zrn_tape_walk_lenient_fused(k, second.data(), second.size(), 0, &tape, true, false, true), 0);
  EXPECT_EQ(tape.block, block);
  EXPECT_EQ(records_of(&tape), (tape_records{{0, 0, 0}, {7, 3, 0}, {4, 1, 1}, {9, 1, 0}}));
  // Columns derived from the last tape are laid again by the new count.
  tape.text_len = first.size() + 2;
  ASSERT_EQ(zrn_tape_walk_lenient_fused(k, first.data(), first.size(), 0, &tape, true, false, true), 0);
  // The records_of call above derived columns for a tape of 4 records, and this one has 7, so the
  // flag must be reset or the old columns would be read.
  EXPECT_EQ(tape.columns_ready, 0u);
  EXPECT_EQ(records_of(&tape),
            (tape_records{{0, 0, 0}, {7, 6, 0}, {4, 1, 1}, {4, 4, 1}, {4, 7, 1}, {4, 10, 1}, {9, 1, 0}}));
  // Too small a block is left to its caller, who frees it first.
  zarnel_tape_free(&tape);
  // After the free the tape is all zero, so the build allocates anew although reuse is asked for.
  // The count is the root, two brackets and 8 numbers.
  ASSERT_EQ(zrn_tape_walk_lenient_fused(k, longer.data(), longer.size(), 0, &tape, true, false, true), 0);
  EXPECT_EQ(tape.count, 11u);
  zarnel_tape_free(&tape);
}

}  // namespace
