// Marshal data loaded by Ruby itself: the YAML test suite's valid cases, the
// JSON benchmark files and a table of edge cases, each checked by
// marshal_check.rb for values, encodings, float bits and linked objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "marshal_expect.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string read_file(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string hex(const char *p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    // A plain char may be signed, and a byte such as 0xC3 would then index digits with a negative
    // number.
    const auto c = static_cast<unsigned char>(p[i]);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The digits run 1 to 9 and start over, so there is no leading zero: 20 gives
// 12345678912345678912.
std::string repeat_digits(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('1' + i % 9);
  return s;
}

// The edge cases, each read with the YAML 1.2 core schema unless it says 1.1.
struct edge_case {
  std::string yaml;
  bool compat11 = false;
};

// A text's position here becomes its case name, so inserting one renumbers those after it. The
// test expects each text to be expressible, which rules out merge keys, timestamps and forward
// aliases.
std::vector<edge_case> edge_cases() {
  std::vector<edge_case> cases = {
      {"[0, 1, -1, 122, 123, -122, -123, -124, 255, -255, 256, -256, -257]"},
      {"[1073741823, 1073741824, -1073741823, -1073741824, 2147483647, 2147483648, -2147483648, -2147483649]"},
      {"[9223372036854775807, -9223372036854775808, 4294967296, 281474976710656, -65536]"},
      {"[0.0, -0.0, .nan, .inf, -.inf, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e+308, 0.1, 1e22, 1e400, -1e400, 1e-400, 4.9e-324, 0.30000000000000004]"},
      {"[1.0e+3, 1000.0, 1e3, -0.0e0, 123456789012345678901.5, 0.1000000000000000055511151231257827]"},
      {"[héllo, \"\\u00e9t\\u00e9\", '日本語', \"tab\\tnl\\n\", '', \"\\0\"]"},
      {"[:sym, :sýmbol, :日本, ':quoted', :, ::double, !!str :tagged]"},
      {"{:key: 1, :ключ: 2}"},
      {"- &s text\n- *s\n- &f 1.5\n- *f\n- &a [1, 2]\n- *a\n- &h {k: v}\n- *h\n- &i 7\n- *i\n- &n ~\n- *n\n- &y :sym\n- *y\n- &b 12345678901234567890\n- *b\n- &t true\n- *t\n"},
      {"&r [*r]"},
      {"&m {self: *m, list: &l [*l, *m]}"},
      {"[y, n, Y, yes, no, on, off, 1e3, 1.0, 0o17, 017, 0x1F, 1_000, 190:20:30]", true},
      {"[y, n, yes, no, 1e3, 017, 0o17, 0x1F, true, True, TRUE, ~, null]"},
      {"[\"12345678901234567890\", !!str 12345678901234567890, 012345678901234567890, 1_234_567_890_123_456_789_012]", true},
      {"[1_234_567_890_123_456_789_012, -1,234,567,890,123,456,789,012]", true},
      {"[1_234_567_890_123_456_789_012]"},
      {"--- 1\n--- [a]\n--- {b: c}\n"},
      {"{[1, 2]: pair, {a: b}: map, ~: null key, 1: one, -1: minus}"},
      {"- <<\n- '<<': quoted key\n"},
  };
  // The 19 digits made here still fit in 64 bits and the 20 do not; 1299 is the longest run
  // long_integer accepts, and 1300 falls back to text.
  for (size_t digits : {19u, 20u, 617u, 1299u, 1300u}) {
    cases.push_back({"[" + repeat_digits(digits) + ", -" + repeat_digits(digits) + "]"});
    cases.push_back({"[" + repeat_digits(digits) + "]", true});
  }
  return cases;
}

// Collects cases in a temporary file and has Ruby check them in one run. A test calls add for its
// texts and then check_in_ruby once, since that closes the file.
class marshal_in_ruby : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(VOZAREZAZ_RUBY).empty()) GTEST_SKIP() << "ruby is not installed: Marshal data not loaded";
    // The process id keeps test processes that run at the same time from sharing a file.
    path_ = fs::temp_directory_path() / ("vozarezaz_marshal_" + std::to_string(::getpid()) + ".txt");
    out_.open(path_, std::ios::binary);
  }
  void TearDown() override {
    // GoogleTest also calls TearDown after a skip in SetUp, when path_ is still empty; the error
    // code overload does not throw for that.
    std::error_code ec;
    fs::remove(path_, ec);
  }

  // Marshals one text; false when it was not expressible (as the expectation must say too).
  bool add(const std::string &name, const std::string &text, bool compat11, bool first_only,
           const std::string &json_path = "") {
    char *bytes = nullptr;
    size_t len = 0;
    const int st = zarnel_marshal(text.data(), text.size(), compat11 ? 1 : 0, first_only ? 1 : 0, &bytes, &len);
    zarnel_parse_options options{};
    options.schema = compat11 ? ZARNEL_SCHEMA_COMPAT11 : ZARNEL_SCHEMA_CORE12;
    int parse_status = 0;
    zarnel_document *doc = zarnel_parse_ex(text.data(), text.size(), &options, &parse_status);
    // The expectation owns its strings, so the document can be freed before they are used.
    const marshal_expectation exp = marshal_expect(doc, compat11, first_only);
    zarnel_document_free(doc);
    EXPECT_EQ(parse_status, ZARNEL_OK) << name;
    // A refusal passes only when the expectation also finds the text inexpressible, and then only
    // with the unsupported status.
    EXPECT_EQ(st, exp.expressible ? ZARNEL_OK : ZARNEL_ERR_UNSUPPORTED) << name << ": " << zarnel_last_error(0, 0);
    if (st != ZARNEL_OK) return false;
    // A case is its name, the bytes in hex, the expected value and an end line. With json_path the
    // described lines give way to the file's path.
    out_ << "case " << name << "\nbytes " << hex(bytes, len) << "\n"
         << (json_path.empty() ? exp.lines : "json " + json_path + "\n") << "end\n";
    zarnel_marshal_free(bytes);
    ++written_;
    return true;
  }

  // Runs the checker over everything added; its report goes to the test's output.
  void check_in_ruby() {
    // Closing flushes the buffered cases, which the checker must find on disk.
    out_.close();
    const std::string cmd = std::string(VOZAREZAZ_RUBY) + " " + MARSHAL_CHECK_RB + " " + path_.string() + " 2>&1";
    FILE *p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string report;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) report += buf;
    const int rc = ::pclose(p);
    EXPECT_EQ(rc, 0) << report;
    // The count must match as well as the exit status, so a checker that loaded fewer cases than
    // were written fails the test.
    EXPECT_NE(report.find(std::to_string(written_) + " cases loaded, 0 failed"), std::string::npos) << report;
  }

  fs::path path_;
  std::ofstream out_;
  size_t written_ = 0;
};

TEST_F(marshal_in_ruby, edge_cases_load_as_their_values) {
  size_t i = 0;
  for (const edge_case &c : edge_cases()) {
    const std::string name = "edge " + std::to_string(i++);
    // Only the first document is marshalled, so the text with three documents is checked as the
    // integer 1.
    EXPECT_TRUE(add(name, c.yaml, c.compat11, true)) << c.yaml;
  }
  check_in_ruby();
}

TEST_F(marshal_in_ruby, suite_cases_load_as_their_documents) {
  const fs::path root = fs::path(VOZAREZAZ_TESTDATA) / "yaml-test-suite";
  std::vector<fs::path> dirs;
  // With an error code a missing root yields no entries instead of an exception, and the test
  // reaches the skip below.
  std::error_code ec;
  for (const auto &entry : fs::recursive_directory_iterator(root, ec))
    if (entry.is_directory() && fs::exists(entry.path() / "in.yaml") && !fs::exists(entry.path() / "error"))
      dirs.push_back(entry.path());
  if (dirs.empty()) GTEST_SKIP() << "the YAML test suite is not at " << root;
  // Directory iteration has no set order; sorting keeps the case order the same from run to run.
  std::sort(dirs.begin(), dirs.end());
  size_t refused = 0;
  for (const fs::path &dir : dirs) {
    const std::string yaml = read_file(dir / "in.yaml");
    int st = 0;
    // Only the status is wanted: add expects a successful parse, so a refused text must not reach
    // it.
    zarnel_document_free(zarnel_parse(yaml.data(), yaml.size(), &st));
    if (st != ZARNEL_OK) continue;  // the engine's own conformance list tells these
    const std::string name = dir.lexically_relative(root).generic_string();
    for (bool compat11 : {false, true})
      if (!add(name + (compat11 ? " 1.1" : ""), yaml, compat11, false)) ++refused;
  }
  std::cout << written_ << " suite texts marshalled (each schema), " << refused << " refused as inexpressible\n";
  // A directory yields at most two cases, one per schema. Needing more cases than directories
  // makes the test fail if too many texts are refused: 100 directories need at least 101 of 200.
  EXPECT_GT(written_, dirs.size());
  check_in_ruby();
}

TEST_F(marshal_in_ruby, json_files_load_as_ruby_parses_them) {
  const fs::path dir = fs::path(VOZAREZAZ_TESTDATA) / "json";
  for (const char *file : {"twitter.json", "citm_catalog.json", "canada.json", "gsoc-2018.json"}) {
    const fs::path p = dir / file;
    // One missing file skips the whole test, including files already added, because Ruby has not
    // run yet.
    if (!fs::exists(p)) GTEST_SKIP() << p << " is missing";
    EXPECT_TRUE(add(file, read_file(p), false, true, p.string()));
  }
  check_in_ruby();
}

}  // namespace
