// Quoted output of texts with one character to escape at every position of
// a longer text of mixed ASCII and multi-byte characters, so the escape falls
// in every lane of a block scan, between characters and in the tail.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emit/emit.h"

namespace {

using writer_fn = void (*)(zrn_writer *, const char *, uint64_t);

// The buffer is shared by all calls, so the result is copied out before the next one overwrites
// it. The texts here have 52 bytes plus a short insert, far below 1024 even when escaped.
std::string written(writer_fn write, const std::string &text) {
  static char buffer[1024];
  zrn_writer w;
  wr_init(&w, ZRN_WR_FIXED, buffer, sizeof buffer);
  write(&w, text.data(), text.size());
  return std::string(w.data, w.len);
}

// Characters that every quoted form copies as they are.
const std::vector<std::string> k_units = {"a",
                                          "\xc3\xa9",
                                          "b",
                                          "\xe3\x81\x82",
                                          "\xe3\x81\x84",
                                          "c",
                                          "\xf0\x9f\x98\x80",
                                          "\xf3\xa0\x80\x81",
                                          "d",
                                          "e",
                                          "\xe2\x80\xa6",
                                          "f",
                                          "g"};

// insert goes into the text as raw bytes and escaped is what must stand in its place. Both end at
// the first zero byte, so a NUL character cannot be tested this way.
struct escape_case {
  const char *insert;
  const char *escaped;
};

void check_every_position(writer_fn write, const escape_case &c) {
  // The 13 units are used twice, which gives 27 places. At 0 the insert comes first and at 26 it
  // comes last, with nothing after it.
  for (size_t at = 0; at <= 2 * k_units.size(); ++at) {
    std::string before, after;
    // The text is split between whole units, never inside a multi-byte character, so any escape in
    // the output comes from the insert alone.
    for (size_t u = 0; u < 2 * k_units.size(); ++u) (u < at ? before : after) += k_units[u % k_units.size()];
    const std::string text = before + c.insert + after;
    const std::string out = written(write, text);
    EXPECT_EQ(out, "\"" + before + c.escaped + after + "\"") << testing::PrintToString(text);
    if (write == emit_dq) {
      // dq_length has to predict the exact size, both quotes included. It belongs to emit_dq, so
      // the JSON writer is not held to it.
      EXPECT_EQ(dq_length(text.data(), text.size()), out.size());
    }
  }
}

TEST(QuotedText, DoubleQuotesEscapeEachCharacterWherever) {
  // Malformed input is escaped byte by byte: a sequence cut short, a surrogate and stray
  // continuation bytes each give one \x escape per byte. In the \xf1 case the letter a is not
  // swallowed by the broken sequence; its literal is split in two, as the a would otherwise be
  // read as a hex digit. The empty insert checks that the units alone pass unchanged.
  const escape_case cases[] = {{"\"", "\\\""},
                               {"\\", "\\\\"},
                               {"\n", "\\n"},
                               {"\x01", "\\x01"},
                               {"\x7f", "\\x7f"},
                               {"\xc2\x85", "\\N"},
                               {"\xc2\x9f", "\\x9f"},
                               {"\xe2\x80\xa8", "\\L"},
                               {"\xe2\x80\xa9", "\\P"},
                               {"\xef\xbb\xbf", "\\uFEFF"},
                               {"\xef\xbf\xbf", "\\uFFFF"},
                               {"\xff", "\\xff"},
                               {"\xe3\x81", "\\xe3\\x81"},
                               {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
                               {"\xf1"
                                "a\x80\x80",
                                "\\xf1a\\x80\\x80"},
                               {"", ""}};
  for (const auto &c : cases) check_every_position(emit_dq, c);
}

TEST(QuotedText, JsonStringsEscapeOnlyWhatJsonNeeds) {
  const escape_case cases[] = {{"\"", "\\\""},
                               {"\\", "\\\\"},
                               {"\t", "\\t"},
                               {"\x01", "\\u0001"},
                               {"\x7f", "\x7f"},
                               {"\xff", "\\u00ff"},
                               {"\xe3\x81", "\\u00e3\\u0081"},
                               {"\xe2\x80\xa8", "\xe2\x80\xa8"},
                               {"\xef\xbb\xbf", "\xef\xbb\xbf"}};
  for (const auto &c : cases) check_every_position(emit_json_string, c);
}

}  // namespace
