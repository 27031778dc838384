// Output of parsed documents in each mode, one table per behaviour.
#include <gtest/gtest.h>

#include "emit_support.h"

namespace {

// Table rows pair a YAML input with the exact bytes expected back, final line break included, so a
// change in layout shows up as a failing row. BlockOutput parses under the default schema and
// writes with default options; ModeOutput passes options from its rows; the JsonOutput table
// shares the row type of BlockOutput but goes through the JSON writer. The ModeOutput and
// JsonOutput tables are parsed under the YAML 1.1 schema, which decides how texts such as off or
// 1:30 are read. Two single tests add compact JSON and aliases that cannot be expanded.
struct text_case {
  const char *input;
  const char *output;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Going through std::string prints the input quoted and with its line breaks escaped, which
// keeps a failing row on one line.
void PrintTo(const text_case &c, std::ostream *out) {
  *out << testing::PrintToString(std::string(c.input));
}

// Holds no state. A class separate from JsonOutput keeps the two tables apart although their rows
// have the same type.
class BlockOutput : public testing::TestWithParam<text_case> {};

TEST_P(BlockOutput, WritesTheExpectedText) {
  parsed_doc doc = parse_yaml(GetParam().input);
  // Must be an ASSERT: it ends the test before a null document reaches the serializer.
  ASSERT_TRUE(doc);
  EXPECT_EQ(to_yaml(doc.get()), GetParam().output);
}

// An input differs from its output where the look cannot be kept. A block sequence used as a key
// turns into flow [1, 2]. A literal 123 without a final break becomes '123', since plain it would
// read as a number, while word can go plain. In tags, an underscore is written %5F and # is
// written %23. The indicator in |2 stays because the first line starts with a blank, from which a
// reader would otherwise take too deep an indentation.
INSTANTIATE_TEST_SUITE_P(
    Layout, BlockOutput,
    testing::Values(
        // flow stays flow, block stays block
        text_case{"{a: [1, 2], b: {c: d}}", "{a: [1, 2], b: {c: d}}\n"},
        text_case{"a:\n  - 1\n  - 2\nb:\n    c: d\n", "a:\n- 1\n- 2\nb:\n  c: d\n"},
        text_case{"- a: 1\n  b: 2\n- c: 3\n", "- a: 1\n  b: 2\n- c: 3\n"},
        text_case{"- - a\n  - b\n- c\n", "- - a\n  - b\n- c\n"},
        text_case{"? [1, 2]\n: value\n", "? [1, 2]\n: value\n"},
        text_case{"? - 1\n  - 2\n: value\n", "? [1, 2]\n: value\n"},
        // empty nodes stay empty (never "")
        text_case{"key:\n", "key:\n"}, text_case{"- \n- a\n", "-\n- a\n"}, text_case{"{: v}", "{: v}\n"},
        text_case{"- : v\n", "- ?\n  : v\n"}, text_case{"? \n: v\n", "?\n: v\n"},
        text_case{"--- \n", "---\n"}, text_case{"---\n---\na\n", "---\n---\na\n"},
        // properties once, in the same escaped form everywhere
        text_case{"!t\n- a\n", "!t\n- a\n"}, text_case{"--- !t []\n", "!t []\n"},
        text_case{"- !t []\n- &a {}\n", "- !t []\n- &a {}\n"},
        text_case{"- &a\n  - 1\n- !t\n  k: v\n", "- &a\n  - 1\n- !t\n  k: v\n"},
        text_case{"k: !t\n  - a\n", "k: !t\n- a\n"},
        text_case{"--- !<tag:example,2000:my_type> x\n", "!<tag:example,2000:my%5Ftype> x\n"},
        text_case{"k: !!str 123\n", "k: !<tag:yaml.org,2002:str> 123\n"},
        text_case{"%TAG !e! tag:e,1:\n---\n!e!a#b x\n", "!<tag:e,1:a%23b> x\n"},
        text_case{"&x a: *x\n", "&x a: *x\n"},
        // scalar styles that keep the type and the text
        text_case{"k: |\n  a\n  b\n", "k: |\n  a\n  b\n"}, text_case{"k: >\n  a\n  b\n", "k: |\n  a b\n"},
        text_case{"k: |-\n  123\n", "k: '123'\n"}, text_case{"k: >-\n  true\n", "k: 'true'\n"},
        text_case{"k: |-\n  word\n", "k: word\n"}, text_case{"k: \"123\"\n", "k: \"123\"\n"},
        text_case{"? |\n  x\n: v\n", "\"x\\n\": v\n"},
        text_case{"[a, 'b,c', \"[d]\"]", "[a, 'b,c', \"[d]\"]\n"},
        text_case{"- '--- a'\n- '... b'\n- '---'\n", "- '--- a'\n- '... b'\n- '---'\n"},
        text_case{"\"\\x01\\e\\u2028\\u0085\\uFEFF\\x7f\\u0080\"", "\"\\x01\\e\\L\\N\\uFEFF\\x7f\\x80\"\n"},
        text_case{"'it''s'", "'it''s'\n"}, text_case{"\"it's\"", "\"it's\"\n"},
        text_case{"'a\tb'", "'a\tb'\n"}, text_case{"'a\\tb'", "'a\\tb'\n"},
        text_case{"|\n  a\n\n  b\n", "|\n  a\n\n  b\n"}, text_case{"|+\n  a\n\n", "|+\n  a\n\n"},
        text_case{"- |2\n   a\n  b\n", "- |2\n   a\n  b\n"}));

struct mode_case {
  const char *input;
  bool canonical;
  bool explicit_start;
  int width;
  const char *output;
};

void PrintTo(const mode_case &c, std::ostream *out) {
  *out << testing::PrintToString(std::string(c.input));
}

class ModeOutput : public testing::TestWithParam<mode_case> {};

TEST_P(ModeOutput, WritesTheExpectedText) {
  const mode_case &c = GetParam();
  // The second argument selects the YAML 1.1 schema. Without it, Yes, 1:30 and 1_000.5 would be
  // plain text and come out quoted in canonical form.
  parsed_doc doc = parse_yaml(c.input, true);
  ASSERT_TRUE(doc);
  const zarnel_emit_options options = emit_options(c.canonical, c.explicit_start, c.width);
  EXPECT_EQ(to_yaml(doc.get(), &options), c.output);
}

// Canonical values are computed: 0x1F gives 31, 1:30 gives 1 * 60 + 30 = 90, and 1e400 exceeds a
// double and becomes .inf. Anchors are renamed a0, a1 in order of appearance. The width is a soft
// limit: at width 10 the opening bracket and "aaaa" take 7 columns, so "bbbb" still joins them and
// ends at column 15, and only the next element moves to a new line.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeOutput,
    testing::Values(mode_case{"a\n", false, true, 0, "--- a\n"},
                    mode_case{"[a]\n", false, true, 0, "---\n[a]\n"},
                    mode_case{"- a\n", true, false, 0, "---\n[\"a\"]\n"},
                    mode_case{"[1.50, 1e3, .Inf, 1e400, -.inf, .NaN, 1_000.5]", true, false, 0,
                              "---\n[1.5, 1000.0, .inf, .inf, -.inf, .nan, 1000.5]\n"},
                    mode_case{"[~, null, '', Yes, off, \"123\", 123, 0x1F, 1:30]", true, false, 0,
                              "---\n[~, ~, \"\", true, false, \"123\", 123, 31, 90]\n"},
                    mode_case{"- 1,000\n- 1_0.5\n", true, false, 0, "---\n[1000, 10.5]\n"},
                    mode_case{"[99999999999999999999, !!int 5]", true, false, 0,
                              "---\n[99999999999999999999, !<tag:yaml.org,2002:int> \"5\"]\n"},
                    mode_case{"- &first a\n- &second b\n- *first\n- *second\n", true, false, 0,
                              "---\n[&a0 \"a\", &a1 \"b\", *a0, *a1]\n"},
                    mode_case{"[aaaa, bbbb, cccc, dddd]", true, false, 10,
                              "---\n[\"aaaa\", \"bbbb\",\n \"cccc\", \"dddd\"]\n"},
                    mode_case{"[aaaa, bbbb, cccc]", false, false, 8, "[aaaa, bbbb,\n cccc]\n"}));

class JsonOutput : public testing::TestWithParam<text_case> {};

TEST_P(JsonOutput, WritesValidJson) {
  parsed_doc doc = parse_yaml(GetParam().input, true);
  ASSERT_TRUE(doc);
  const std::string json = to_json(doc.get());
  EXPECT_EQ(json, GetParam().output);
  // The validator accepts one document, so 1 is expected only if the first line break is also the
  // last character. For the three-document row the first break ends at 4 of 14 characters, and 0
  // is expected.
  EXPECT_EQ(zrn_json_document(json.data(), json.size(), nullptr), json.find('\n') + 1 == json.size() ? 1 : 0);
}

// Keys keep their source text, so ~ becomes "~" and not null, and a collection key becomes its
// compact JSON inside a string. Among values, 0o17 stays text because YAML 1.1 spells octal with a
// bare leading zero, and quoted 'yes' stays a string while off turns into false. An alias is
// written out as a full copy of its target.
INSTANTIATE_TEST_SUITE_P(
    Json, JsonOutput,
    testing::Values(
        text_case{"~", "null\n"},
        text_case{"[\"a\\tb\", \"\\x01\", \"q\\\"\\\\\"]", "[\"a\\tb\", \"\\u0001\", \"q\\\"\\\\\"]\n"},
        text_case{"- +5\n- 007\n- 0x1F\n- 0o17\n- 1,234\n- 1:30\n- -0\n",
                  "[5, 7, 31, \"0o17\", 1234, 90, 0]\n"},
        text_case{"[99999999999999999999, -9223372036854775808]",
                  "[99999999999999999999, -9223372036854775808]\n"},
        // Float texts that are JSON numbers stand as they are, even past a
        // double's range; the rest are normalized, and infinities and NaN
        // have no JSON form.
        text_case{"[.inf, -.Inf, .nan, 1.5e300, 0.1, 1.50, 1e400, .5, +1.5, 1E-3]",
                  "[null, null, null, 1.5e300, 0.1, 1.50, 1e400, 0.5, 1.5, 1E-3]\n"},
        text_case{"[y, off, 'yes']", "[true, false, \"yes\"]\n"},
        text_case{"{1: a, ~: b, [x]: c, {k: v}: d}",
                  "{\"1\": \"a\", \"~\": \"b\", \"[\\\"x\\\"]\": \"c\", \"{\\\"k\\\":\\\"v\\\"}\": \"d\"}\n"},
        text_case{"- &a [1, {k: v}]\n- *a\n", "[[1, {\"k\": \"v\"}], [1, {\"k\": \"v\"}]]\n"},
        text_case{"a\n--- b\n--- [c]\n", "\"a\"\n\"b\"\n[\"c\"]\n"},
        text_case{"!t &x {k: !!str 1}", "{\"k\": \"1\"}\n"}, text_case{"? a\n: b\n", "{\"a\": \"b\"}\n"}));

TEST(JsonOutput, CompactLeavesOutBlanks) {
  parsed_doc doc = parse_yaml("{a: [1, 2], b: {c: d}}");
  // Only the blanks after commas and colons go; the line break that ends the document stays.
  EXPECT_EQ(to_json(doc.get(), true), "{\"a\":[1,2],\"b\":{\"c\":\"d\"}}\n");
}

TEST(JsonOutput, RefusesAliasCyclesAndBlowUps) {
  struct failing {
    const char *input;
    const char *message;
  };
  // Nine levels of ten aliases each: 10^9 nodes if expanded.
  std::string laughs = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  // Level i refers ten times to level i - 1, which is already defined above it, so the input grows
  // by one short line while the expanded size grows tenfold.
  for (int i = 1; i < 10; ++i) {
    laughs += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
    for (int k = 0; k < 10; ++k) laughs += (k ? ", *a" : "*a") + std::to_string(i - 1);
    laughs += "]\n";
  }
  // The second cycle runs through a mapping and a sequence, so looking at the direct parent alone
  // would miss it. The last entry points into laughs, which must not change while the cases are in
  // use.
  const failing cases[] = {{"&a [*a]", "alias refers to a node that contains it"},
                           {"&a {k: [1, *a]}", "alias refers to a node that contains it"},
                           {laughs.c_str(), "alias expansion too large"}};
  for (const failing &c : cases) {
    parsed_doc doc = parse_yaml(c.input);
    // Such input parses without error; the refusal comes from the serializer, which has to expand
    // the aliases.
    ASSERT_TRUE(doc) << c.input;
    // An arbitrary starting value that shows whether a failed call writes to the length. For the
    // same reason the library is called directly here, as to_json() keeps its length to itself.
    size_t len = 7;
    EXPECT_EQ(zarnel_serialize_json(doc.get(), &len), nullptr) << c.input;
    EXPECT_EQ(len, 7u) << "length untouched on failure";
    EXPECT_NE(std::string(zarnel_last_error(nullptr, nullptr)).find(c.message), std::string::npos)
        << zarnel_last_error(nullptr, nullptr);
  }
}

}  // namespace
