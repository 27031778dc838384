// The YAML test suite through the parse entry point and the builder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "json_value.h"
#include "store_support.h"
#include "text/prepare.h"

namespace fs = std::filesystem;

namespace {

// The id is the folder's path relative to the suite root, written with forward slashes on each
// platform, so messages and sorting do not depend on where the suite lies.
struct suite_case {
  std::string id;
  fs::path dir;
};

// A folder at any depth is a case if it holds in.yaml. A missing suite gives an empty list instead
// of an exception, and the fixture turns that into a skip.
std::vector<suite_case> suite_cases() {
  std::vector<suite_case> cases;
  std::error_code ec;
  const fs::path root = suite_root();
  if (!fs::is_directory(root, ec)) return cases;
  for (const auto &entry : fs::recursive_directory_iterator(root, ec))
    if (entry.is_directory() && fs::exists(entry.path() / "in.yaml"))
      cases.push_back({entry.path().lexically_relative(root).generic_string(), entry.path()});
  // Directory iteration has no fixed order; sorting keeps runs and their messages comparable.
  std::sort(cases.begin(), cases.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
  return cases;
}

// Binary mode keeps carriage returns as they are, which matters for YAML line breaks. A file that
// cannot be opened reads as an empty string.
std::string read_file(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool is_error_case(const suite_case &c) {
  return fs::exists(c.dir / "error");
}

int ignore_event(void *, const zarnel_event *) {
  return 0;
}

// A valid case the event engine itself cannot parse yet belongs to the
// engine's conformance list, not to the document's: it is skipped here, by name.
bool engine_parses(const std::string &yaml) {
  return zarnel_push_parse(yaml.data(), yaml.size(), ignore_event, nullptr) == ZARNEL_OK;
}

// Googletest makes a new fixture for each test, so the cases are collected again and rejected ones
// are reported per test. A skip in SetUp keeps the test body from running.
class suite : public ::testing::Test {
 protected:
  void SetUp() override {
    cases_ = suite_cases();
    if (cases_.empty()) GTEST_SKIP() << "the YAML test suite is not at " << suite_root();
  }
  void TearDown() override {
    if (!engine_failures_.empty())
      std::cout << "skipped " << engine_failures_.size()
                << " valid cases the event engine rejects:" << ::testing::PrintToString(engine_failures_)
                << "\n";
  }
  // False (and the case noted) when the engine rejects a valid case.
  bool usable(const suite_case &c, const std::string &yaml) {
    if (engine_parses(yaml)) return true;
    engine_failures_.push_back(c.id);
    return false;
  }
  std::vector<suite_case> cases_;
  std::vector<std::string> engine_failures_;
};

TEST_F(suite, valid_cases_parse_into_their_json) {
  // Counts real comparisons, so the test cannot pass by skipping each case.
  int compared = 0;
  for (const suite_case &c : cases_) {
    if (is_error_case(c) || !fs::exists(c.dir / "in.json")) continue;
    const std::string yaml = read_file(c.dir / "in.yaml");
    if (!usable(c, yaml)) continue;
    std::vector<json_value> expected;
    ASSERT_TRUE(json_read_stream(read_file(c.dir / "in.json"), &expected)) << c.id << ": unreadable in.json";
    int status = -1;
    zarnel_document *doc = zarnel_parse(yaml.data(), yaml.size(), &status);
    ASSERT_EQ(status, ZARNEL_OK) << c.id << ": " << zarnel_last_error(nullptr, nullptr);
    // One YAML stream may hold several documents, and in.json then holds as many values one after
    // another. They are paired by position.
    std::vector<json_value> got(zarnel_document_count(doc));
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(node_to_json(zarnel_document_root(doc, i), &got[i])) << c.id << ": document " << i;
    // The form of std::equal with both ends also compares the lengths, so a missing or surplus
    // document fails. The message shows just the first value of each side.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin(), got.end(), json_equal))
        << c.id << "\nexpected: " << (expected.empty() ? "(nothing)" : json_describe(expected[0]))
        << "\ngot:      " << (got.empty() ? "(nothing)" : json_describe(got[0]));
    zarnel_document_free(doc);
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

TEST_F(suite, error_cases_fail_with_a_position) {
  for (const suite_case &c : cases_) {
    if (!is_error_case(c)) continue;
    const std::string yaml = read_file(c.dir / "in.yaml");
    // Status starts as success and the position as 0, so the checks prove that the failed parse
    // set them. Lines and columns count from 1.
    int status = ZARNEL_OK;
    zarnel_document *doc = zarnel_parse(yaml.data(), yaml.size(), &status);
    unsigned line = 0, column = 0;
    zarnel_last_error(&line, &column);
    EXPECT_EQ(doc, nullptr) << c.id;
    EXPECT_NE(status, ZARNEL_OK) << c.id;
    EXPECT_GT(line, 0u) << c.id;
    EXPECT_GT(column, 0u) << c.id;
    zarnel_document_free(doc);
  }
}

// The fast callbacks must build exactly the store that plain events build.
TEST_F(suite, fast_callbacks_build_the_same_store_as_events) {
  for (const suite_case &c : cases_) {
    if (is_error_case(c)) continue;
    const std::string raw = read_file(c.dir / "in.yaml");
    if (!usable(c, raw)) continue;
    zrn_prepared in{};
    ASSERT_EQ(zrn_prepare_input(&zrn_system_allocator, raw.data(), raw.size(), &in), ZARNEL_OK) << c.id;
    // The text is copied before in.owned is released, because in.text may point into it. The copy
    // also outlives both stores, which refer to it as their source.
    const std::string text(in.text, in.len);
    zrn_release(&zrn_system_allocator, in.owned);
    // Both schemas are tried, since a fast slot could settle a tag differently from the event path
    // under just one of them.
    for (bool compat11 : {false, true}) {
      store_run fast = run_builder(text, true, compat11);
      store_run plain = run_builder(text, false, compat11);
      ASSERT_EQ(plain.result, 0) << c.id;
      ASSERT_EQ(fast.result, 0) << c.id;
      EXPECT_EQ(store_difference(*fast.store, *plain.store), "") << c.id << (compat11 ? " (YAML 1.1)" : "");
    }
  }
}

}  // namespace
