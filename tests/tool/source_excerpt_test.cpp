// The excerpt under an error message, for the positions that the tool's
// cases cannot reach through a parse error.
#include <gtest/gtest.h>

#include <string>

#include "source_excerpt.h"

namespace {

// One position and what make_source_excerpt must do with it; excerpt_line and caret count only
// when shown is true.
struct excerpt_case {
  const char *name;
  std::string text;
  unsigned line;
  unsigned column;
  bool shown;
  std::string excerpt_line;
  std::string caret;
};

// Defined ahead of k_cases, whose initializers cut pieces out of it: globals of one file are
// initialized in order of definition.
const std::string k_long(300, 'x');

// A line of 300 is cut to 100 bytes, with dots on each side that lost text. For column 151 the
// window starts at offset 110, 40 before the caret's offset of 150, and the dots add 3, hence 43
// spaces. For column 300 it starts at 200, the last full window, so the caret gets 99 + 3 = 102.
const excerpt_case k_cases[] = {
    {"column_0", "a: b\n", 1, 0, false, "", ""},
    {"line_0", "a: b\n", 0, 1, false, "", ""},
    {"line_past_the_end", "a: b\n", 3, 1, false, "", ""},
    {"empty_line", "a: b\n\nc: d\n", 2, 1, false, "", ""},
    {"just_past_the_line", "a: b\n", 1, 5, true, "a: b", "    ^"},
    {"far_past_the_line", "a: b\n", 1, 6, false, "", ""},
    {"last_line_without_break", "a\nbc", 2, 2, true, "bc", " ^"},
    {"inside_a_character", "\xC3\xA9x\n", 1, 2, true, "\xC3\xA9x", " ^"},
    {"ill_formed_line", "a: \xFF\n", 1, 1, false, "", ""},
    {"ill_formed_other_line", "a: \xFF\nb: c\n", 2, 1, true, "b: c", "^"},
    {"overlong_form", "a: \xC0\x80\n", 1, 1, false, "", ""},
    {"encoded_surrogate", "a: \xED\xA0\x80\n", 1, 1, false, "", ""},
    {"utf32_without_mark", std::string("\0\0\0a", 4), 1, 1, false, "", ""},
    {"long_line_near_its_start", k_long, 1, 3, true, k_long.substr(0, 100) + "...", "  ^"},
    {"long_line_near_its_end", k_long, 1, 300, true, "..." + k_long.substr(200), std::string(102, ' ') + "^"},
    {"long_line_in_the_middle", k_long, 1, 151, true, "..." + k_long.substr(110, 100) + "...",
     std::string(43, ' ') + "^"},
    {"line_of_exactly_the_budget", std::string(100, 'x'), 1, 100, true, std::string(100, 'x'),
     std::string(99, ' ') + "^"},
};

class SourceExcerpt : public testing::TestWithParam<excerpt_case> {};

TEST_P(SourceExcerpt, ShowsTheLineAndTheCaret) {
  const excerpt_case &c = GetParam();
  source_excerpt out;
  ASSERT_EQ(make_source_excerpt(c.text, c.line, c.column, out), c.shown);
  // For a refused position only the return value is checked.
  if (!c.shown) return;
  EXPECT_EQ(out.line, c.excerpt_line);
  EXPECT_EQ(out.caret, c.caret);
}

// GoogleTest needs these names to be unique and free of blanks and punctuation.
std::string case_name(const testing::TestParamInfo<excerpt_case> &info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Positions, SourceExcerpt, testing::ValuesIn(k_cases), case_name);

}  // namespace
