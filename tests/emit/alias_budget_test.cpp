// The bytes JSON output may hold from expanding aliases: real files that
// reuse anchored blocks pass by default, blow-ups are refused, and the
// budget holds to the byte wherever the alias stands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "emit_support.h"
#include "tree_compare.h"

namespace {

zarnel_emit_options with_budget(uint64_t budget) {
  zarnel_emit_options options = emit_options(false);
  options.alias_budget = budget;
  return options;
}

std::string to_json_with(zarnel_document *doc, const zarnel_emit_options *options, bool compact = false) {
  size_t len = 0;
  char *text = zarnel_serialize_json_opts(doc, options, &len, compact ? 1 : 0);
  return owned_text(text, len);
}

bool refused_as_too_large(const std::string &output) {
  return output == "(null)" && std::strstr(zarnel_last_error(nullptr, nullptr),
                                           "alias expansion too large for JSON output") != nullptr;
}

// A CI configuration: one anchored map of 200 settings that 100 jobs reuse,
// about 7 KB of YAML and 580 KB of JSON.
std::string shared_defaults() {
  std::string yaml = "defaults: &defaults\n";
  char line[64];
  for (int i = 0; i < 200; ++i) {
    std::snprintf(line, sizeof line, "  key_%03d: value text %03d\n", i, i);
    yaml += line;
  }
  yaml += "jobs:\n";
  for (int j = 0; j < 100; ++j) {
    std::snprintf(line, sizeof line, "  job_%03d: *defaults\n", j);
    yaml += line;
  }
  return yaml;
}

// Ten levels of ten aliases each, the last level written n times.
std::string laughs(const char *open, const char *close) {
  std::string yaml = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (int i = 1; i < 10; ++i) {
    yaml += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
    for (int k = 0; k < 10; ++k) yaml += (k ? ", *a" : "*a") + std::to_string(i - 1);
    yaml += "]\n";
  }
  return yaml + "top: " + open + "*a9" + close + "\n";
}

TEST(AliasBudget, LetsRealReuseThrough) {
  const std::string yaml = shared_defaults();
  parsed_doc doc = parse_yaml(yaml);
  ASSERT_TRUE(doc);
  const std::string json = to_json(doc.get());
  ASSERT_NE(json, "(null)") << zarnel_last_error(nullptr, nullptr);
  EXPECT_GT(json.size(), 75 * yaml.size());
  EXPECT_EQ(to_json_with(doc.get(), nullptr, true), to_json(doc.get(), true));
  if (has_json_peer()) {
    EXPECT_EQ(json_peer_rejects(json), "");
  }
}

TEST(AliasBudget, RefusesBlowUps) {
  // A megabyte scalar aliased 4,400 times would write 4.4 GB.
  std::string big = "a: &a \"" + std::string(1 << 20, 'x') + "\"\nb: [*a";
  for (int i = 1; i < 4400; ++i) big += ", *a";
  big += "]\n";
  const std::string cases[] = {big, laughs("", ""), laughs("{? ", " : key}"), laughs("{? [", "] : key}")};
  for (const std::string &yaml : cases) {
    parsed_doc doc = parse_yaml(yaml);
    ASSERT_TRUE(doc);
    const zarnel_emit_options defaults = with_budget(0);
    EXPECT_TRUE(refused_as_too_large(to_json_with(doc.get(), &defaults))) << yaml.substr(0, 80);
    EXPECT_TRUE(refused_as_too_large(to_json(doc.get(), true))) << yaml.substr(0, 80);
  }
}

struct edge_case {
  const char *input;
  bool compact;
  uint64_t alias_bytes;  // what the aliases add to the output
};

void PrintTo(const edge_case &c, std::ostream *out) {
  *out << testing::PrintToString(std::string(c.input));
}

class AliasBudgetEdge : public testing::TestWithParam<edge_case> {};

TEST_P(AliasBudgetEdge, PassesAtTheLimitAndFailsOneByteOver) {
  const edge_case &c = GetParam();
  parsed_doc doc = parse_yaml(c.input);
  ASSERT_TRUE(doc);
  const std::string unlimited = to_json(doc.get(), c.compact);
  ASSERT_NE(unlimited, "(null)");
  const zarnel_emit_options at_limit = with_budget(c.alias_bytes);
  const zarnel_emit_options none = with_budget(ZARNEL_ALIAS_BUDGET_NONE);
  EXPECT_EQ(to_json_with(doc.get(), &at_limit, c.compact), unlimited);
  EXPECT_EQ(to_json_with(doc.get(), &none, c.compact), unlimited);
  const zarnel_emit_options under = with_budget(c.alias_bytes - 1);
  EXPECT_TRUE(refused_as_too_large(to_json_with(doc.get(), &under, c.compact)));
}

INSTANTIATE_TEST_SUITE_P(
    Places, AliasBudgetEdge,
    testing::Values(
        // "a\"b"
        edge_case{"[&s 'a\"b', *s]", false, 6},
        // {"x": [1, 2]} and, compact, {"x":[1,2]}
        edge_case{"{k: &m {x: [1, 2]}, v: *m}", false, 13}, edge_case{"{k: &m {x: [1, 2]}, v: *m}", true, 11},
        // "[\"x\"]": a whole key, its quotes too
        edge_case{"[&k [x], {*k : 1}]", false, 9},
        // \"a\\\"b\" inside the key's text, escaped once there
        edge_case{"{? [&s 'a\"b'] : 1, ? [*s] : 2}", false, 10},
        // nested: twice 33, then twice 69 (the 33s inside count again)
        edge_case{"base: &b [x, x, x, x, x, x, x, x]\ntwice: &t [*b, *b]\nfour: [*t, *t]\n", true, 204}));

TEST(AliasBudget, OlderShorterOptionsRecordsKeepTheDefault) {
  parsed_doc doc = parse_yaml("{k: &m {x: [1, 2]}, v: *m}");
  ASSERT_TRUE(doc);
  const std::string expected = to_json(doc.get());
  // A record from before the budget existed: 16 bytes, nothing after them.
  const zarnel_emit_options tight = with_budget(1);
  auto *old_record = static_cast<zarnel_emit_options *>(std::malloc(16));
  ASSERT_NE(old_record, nullptr);
  std::memcpy(old_record, &tight, 16);
  old_record->size = 16;
  EXPECT_EQ(to_json_with(doc.get(), old_record), expected);
  std::free(old_record);
  EXPECT_TRUE(refused_as_too_large(to_json_with(doc.get(), &tight)));
}

}  // namespace
