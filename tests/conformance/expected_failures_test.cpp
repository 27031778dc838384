// The expected-failures list: what counts as an entry, and which lines are faults.
#include <gtest/gtest.h>

#include "expected_failures.h"

namespace {

TEST(ExpectedFailures, ReadsEntriesAndSkipsComments) {
  // The second entry has leading blanks, a tab after the id, a '#' within the reason and a CRLF
  // end; none of these may end up in the id or cut the reason short.
  const expected_failures list = parse_expected_failures(
      "# header\n"
      "\n"
      "2G84/00  needs the 1024-byte key limit\n"
      "  Y79Y/003\ttab  # the reason may hold a hash\r\n");
  EXPECT_TRUE(list.problems.empty());
  ASSERT_EQ(list.reasons.size(), 2u);
  EXPECT_EQ(list.reasons.at("2G84/00"), "needs the 1024-byte key limit");
  EXPECT_EQ(list.reasons.at("Y79Y/003"), "tab  # the reason may hold a hash");
}

TEST(ExpectedFailures, ReportsMissingReasonsAndRepeats) {
  // The blanks after C3D4 are trimmed before the split, so they do not pass for a reason. Line
  // numbers start at 1.
  const expected_failures list = parse_expected_failures(
      "A1B2\n"
      "C3D4   \n"
      "E5F6 first\n"
      "E5F6 second\n");
  EXPECT_TRUE(list.reasons.count("A1B2") == 0 && list.reasons.count("C3D4") == 0);
  EXPECT_EQ(list.reasons.at("E5F6"), "first");
  const std::vector<std::string> problems = {"line 1: A1B2 has no reason", "line 2: C3D4 has no reason",
                                             "line 4: E5F6 is listed twice"};
  EXPECT_EQ(list.problems, problems);
}

TEST(ExpectedFailures, UnreadableFileIsAProblem) {
  // A failed open gives a list with one problem and no exception.
  EXPECT_EQ(load_expected_failures("/nonexistent/expected_failures.txt").problems.size(), 1u);
}

}  // namespace
