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

// The lines of expected that are missing from actual.
std::string missing_lines(const std::string &expected, const std::string &actual) {
  std::istringstream lines(expected);
  std::string missing;
  for (std::string line; std::getline(lines, line);)
    if (actual.find(line) == std::string::npos) missing += line + '\n';
  return missing;
}

void expect_text(const char *stream, const expected_text &expected, const std::string &actual) {
  if (expected.contains) {
    EXPECT_EQ(missing_lines(expected.text, actual), "") << stream << " lacks these lines; it was:\n"
                                                        << actual;
    return;
  }
  EXPECT_EQ(actual, expected.given ? expected.text : "") << stream;
}

class ToolCase : public testing::TestWithParam<tool_case> {};

TEST_P(ToolCase, Runs) {
  const tool_case &c = GetParam();
  SCOPED_TRACE(c.source + ": " + c.title);
  tool_invocation call{VOZAREZAZ_TOOL, c.args, (k_cases / "files").string(),
                       c.stdin_text,   c.env,  c.stderr_tty};
  const tool_result result = run_tool(call);
  ASSERT_EQ(result.failure, "");
  EXPECT_EQ(result.exit_code, c.exit_code) << "stderr:\n" << result.err;
  expect_text("stdout", c.out, result.out);
  expect_text("stderr", c.err, result.err);
}

std::string case_name(const testing::TestParamInfo<tool_case> &info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Tool, ToolCase, testing::ValuesIn(load_tool_cases(k_cases)), case_name);

}  // namespace
