// The command-line tool run over the cases of cases/*.cases, one test each.
#include <gtest/gtest.h>

#include <sstream>

#include "tool_cases.h"
#include "tool_run.h"

// Test names carry the case already; this keeps gtest from printing the record.
void PrintTo(const tool_case &c, std::ostream *out) {
  *out << c.source;
}

namespace {

const std::filesystem::path k_cases = VOZAREZAZ_TOOL_CASES;

// The lines of expected that actual holds (wanted true) or lacks (wanted false).
std::string lines_where(const std::string &expected, const std::string &actual, bool wanted) {
  // Each line is sought as a substring anywhere in actual, so order and repeats go unchecked: for
  // expected "a\nb\n" and actual "xa\n", wanted false returns "b\n". A blank line counts as held
  // by whatever actual is.
  std::istringstream lines(expected);
  std::string found;
  for (std::string line; std::getline(lines, line);)
    if ((actual.find(line) != std::string::npos) == wanted) found += line + '\n';
  return found;
}

void expect_text(const char *stream, const expected_text &expected, const std::string &actual) {
  switch (expected.match) {
    case text_match::contains:
      // Comparing the offending lines with an empty string makes a failure print just those lines.
      EXPECT_EQ(lines_where(expected.text, actual, false), "") << stream << " lacks these lines; it was:\n"
                                                               << actual;
      return;
    case text_match::lacks:
      EXPECT_EQ(lines_where(expected.text, actual, true), "") << stream << " has these lines; it was:\n"
                                                              << actual;
      return;
    case text_match::exact:
      // A case that gives no text for the stream demands that it stay empty.
      EXPECT_EQ(actual, expected.given ? expected.text : "") << stream;
      return;
  }
}

class ToolCase : public testing::TestWithParam<tool_case> {};

TEST_P(ToolCase, Runs) {
  const tool_case &c = GetParam();
  SCOPED_TRACE(c.source + ": " + c.title);
  // Filled by position in the field order of tool_invocation: stderr_tty precedes stdout_tty, and
  // swapping the two bools would still compile.
  tool_invocation call{VOZAREZAZ_TOOL, c.args, (k_cases / "files").string(),
                       c.stdin_text,   c.env,  c.stderr_tty, c.stdout_tty};
  const tool_result result = run_tool(call);
  // Stops here, since exit code and output mean nothing after a failed run; the checks below each
  // report on their own.
  ASSERT_EQ(result.failure, "");
  EXPECT_EQ(result.exit_code, c.exit_code) << "stderr:\n" << result.err;
  expect_text("stdout", c.out, result.out);
  expect_text("stderr", c.err, result.err);
}

// gtest accepts only unique names of letters, digits and underscores, and the name is passed on
// unchanged.
std::string case_name(const testing::TestParamInfo<tool_case> &info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Tool, ToolCase, testing::ValuesIn(load_tool_cases(k_cases)), case_name);

}  // namespace
