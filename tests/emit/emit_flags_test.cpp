// The layout flags of the emit options: sorted keys, block style, scalars
// folded at the width, indented JSON; and the options they refuse.
#include <gtest/gtest.h>

#include "emit_support.h"
#include "tree_compare.h"

namespace {

zarnel_emit_options flag_options(uint32_t flags, int width = 0, bool canonical = false, int json_indent = 0) {
  zarnel_emit_options o = emit_options(canonical, false, width);
  o.flags = flags;
  o.json_indent = json_indent;
  return o;
}

std::string json_with(zarnel_document *doc, const zarnel_emit_options &o, bool compact = false) {
  size_t len = 0;
  char *text = zarnel_serialize_json_opts(doc, &o, &len, compact ? 1 : 0);
  return owned_text(text, len);
}

struct flag_case {
  const char *input;
  uint32_t flags;
  int width;
  bool canonical;
  const char *output;
};

void PrintTo(const flag_case &c, std::ostream *out) {
  *out << testing::PrintToString(std::string(c.input));
}

class YamlFlags : public testing::TestWithParam<flag_case> {};

// The exact text, and that it reads back to the same document (pairs
// compared in the order they were written).
TEST_P(YamlFlags, WriteTheExpectedTextThatReadsBack) {
  const flag_case &c = GetParam();
  parsed_doc doc = parse_yaml(c.input);
  ASSERT_TRUE(doc);
  const zarnel_emit_options o = flag_options(c.flags, c.width, c.canonical);
  const std::string out = to_yaml(doc.get(), &o);
  EXPECT_EQ(out, c.output);
  parsed_doc back = parse_yaml(out);
  ASSERT_TRUE(back) << zarnel_last_error(nullptr, nullptr);
  const zarnel_emit_options sorted = flag_options(ZARNEL_EMIT_SORT_KEYS, 0, true);
  EXPECT_EQ(to_yaml(back.get(), &sorted), to_yaml(doc.get(), &sorted));
  // Written again, the text stays.
  EXPECT_EQ(to_yaml(back.get(), &o), out);
}

constexpr uint32_t k_sort = ZARNEL_EMIT_SORT_KEYS;
constexpr uint32_t k_block = ZARNEL_EMIT_BLOCK;
constexpr uint32_t k_wrap = ZARNEL_EMIT_WRAP_SCALARS;

INSTANTIATE_TEST_SUITE_P(
    SortKeys, YamlFlags,
    testing::Values(
        // Bytewise: upper case before lower, a prefix before its longer key.
        flag_case{"b: 1\nB: 2\nab: 3\na: 4\n", k_sort, 0, false, "B: 2\na: 4\nab: 3\nb: 1\n"},
        // Stable: equal texts keep their order (tags and styles do not count).
        flag_case{"{z: 1, 'a': 2, !!str a: 3}", k_sort, 0, false, "{'a': 2, ? !<tag:yaml.org,2002:str> a : 3, z: 1}\n"},
        // Collection keys after the scalars, in their own order.
        flag_case{"? [2]\n: x\n? [1]\n: y\nb: z\n", k_sort, 0, false, "b: z\n? [2]\n: x\n? [1]\n: y\n"},
        // Nested mappings, inside sequences and flow collections too.
        flag_case{"- {y: 1, x: 2}\n- c:\n    q: 1\n    p: 2\n", k_sort, 0, false,
                  "- {x: 2, y: 1}\n- c:\n    p: 2\n    q: 1\n"},
        // An anchor that sorting moves after its alias goes to the alias's place.
        flag_case{"b: &x {k: v}\na: *x\n", k_sort, 0, false, "a: &x {k: v}\nb: *x\n"},
        // An alias key sorts as the scalar it stands for.
        flag_case{"- &m m\n- {z: 1, *m : 2, a: 3}\n", k_sort, 0, false, "- &m m\n- {a: 3, ? *m : 2, z: 1}\n"},
        flag_case{"{b: 1, a: [y, x]}", k_sort, 0, true, "---\n{\"a\": [\"y\", \"x\"], \"b\": 1}\n"},
        // Canonical output sorts by the text it writes for each key.
        flag_case{"{: a, 0x10: b, 9: c, x: d, 1e1: e}", k_sort, 0, true,
                  "---\n{10.0: \"e\", 16: \"b\", 9: \"c\", \"x\": \"d\", ~: \"a\"}\n"}));

INSTANTIATE_TEST_SUITE_P(
    Block, YamlFlags,
    testing::Values(
        flag_case{"{a: [1, 2], b: {c: d}, e: [], f: {}}", k_block, 0, false,
                  "a:\n- 1\n- 2\nb:\n  c: d\ne: []\nf: {}\n"},
        flag_case{"[[1, [2]], {k: v}]", k_block, 0, false, "- - 1\n  - - 2\n- k: v\n"},
        // Collection keys keep their flow spelling.
        flag_case{"{[a, b]: c}", k_block, 0, false, "? [a, b]\n: c\n"},
        flag_case{"- !t &a {k: v}\n- *a\n", k_block, 0, false, "- !t &a\n  k: v\n- *a\n"},
        // Empty items have a block spelling even where flow has none.
        flag_case{"[a, '', b]", k_block, 0, false, "- a\n- ''\n- b\n"},
        // Canonical output stays in flow style.
        flag_case{"a: [1]\n", k_block, 0, true, "---\n{\"a\": [1]}\n"},
        flag_case{"{b: [2, 1], a: x}", k_block | k_sort, 0, false, "a: x\nb:\n- 2\n- 1\n"}));

INSTANTIATE_TEST_SUITE_P(
    Wrap, YamlFlags,
    testing::Values(
        flag_case{"key: aaa bbb ccc ddd eee\n", k_wrap, 12, false, "key: aaa bbb\n  ccc ddd\n  eee\n"},
        flag_case{"- aaa bbb ccc ddd eee\n", k_wrap, 10, false, "- aaa bbb\n  ccc ddd\n  eee\n"},
        flag_case{"a:\n  b: aaa bbb ccc\n", k_wrap, 8, false, "a:\n  b: aaa\n    bbb\n    ccc\n"},
        // Only at a single blank between words, never before an indicator,
        // never where a line would get no shorter.
        flag_case{"k: aaa  bbb - ccc [d] eee:f\n", k_wrap, 6, false, "k: aaa  bbb -\n  ccc [d]\n  eee:f\n"},
        flag_case{"k: verylongword another\n", k_wrap, 4, false, "k: verylongword\n  another\n"},
        // Keys, flow content and quoted text stay on their line.
        flag_case{"aaa bbb ccc: [xxx yyy zzz]\n", k_wrap, 6, false, "aaa bbb ccc: [xxx yyy zzz]\n"},
        flag_case{"k: 'aaa bbb ccc'\n", k_wrap, 6, false, "k: 'aaa bbb ccc'\n"},
        // A folded scalar stays folded, broken at the width; its own line
        // breaks become empty lines, which is how folding keeps them.
        flag_case{"k: >\n  aaa bbb ccc\n  ddd\n\n  eee\n", k_wrap, 10, false,
                  "k: >\n  aaa bbb\n  ccc ddd\n\n  eee\n"},
        flag_case{"k: >-\n  aaa\n\n\n  bbb\n", k_wrap, 80, false, "k: >-\n  aaa\n\n\n  bbb\n"},
        flag_case{"k: >+\n\n  aaa bbb\n\n", k_wrap, 8, false, "k: >+2\n\n  aaa\n  bbb\n\n"},
        // A line that starts with a blank keeps its break only literally.
        flag_case{"k: >\n  aaa\n    bbb\n", k_wrap, 80, false, "k: |\n  aaa\n    bbb\n"},
        // Without the flag the width leaves scalars alone.
        flag_case{"key: aaa bbb ccc ddd eee\n", 0, 12, false, "key: aaa bbb ccc ddd eee\n"},
        flag_case{"k: >\n  aaa bbb\n", 0, 4, false, "k: |\n  aaa bbb\n"}));

TEST(WrapScalars, NothingInsideAnExplicitKeyIsFolded) {
  // Past the implicit key limit a key takes the explicit form; its text and
  // the texts of a collection key stay on their lines, the value folds.
  std::string words;
  while (words.size() < 1100) words += "word ";
  words += "end";
  parsed_doc doc = parse_yaml("? " + words + "\n: " + words + "\n? -\n  - " + words + "\n: x\n");
  ASSERT_TRUE(doc);
  const zarnel_emit_options o = flag_options(ZARNEL_EMIT_WRAP_SCALARS, 20);
  const std::string out = to_yaml(doc.get(), &o);
  EXPECT_EQ(out.find("? " + words + "\n: word word word\n  word"), 0u) << out;
  // A sequence with an empty item has no flow spelling: a block key.
  EXPECT_NE(out.find("\n? -\n  - " + words + "\n: x\n"), std::string::npos) << out;
  parsed_doc back = parse_yaml(out);
  ASSERT_TRUE(back);
  EXPECT_EQ(tree_difference(doc.get(), back.get(), tree_match::exact), "");
}

struct json_case {
  const char *input;
  uint32_t flags;
  int indent;
  bool compact;
  const char *output;
};

void PrintTo(const json_case &c, std::ostream *out) {
  *out << testing::PrintToString(std::string(c.input));
}

class JsonFlags : public testing::TestWithParam<json_case> {};

TEST_P(JsonFlags, WriteTheExpectedJson) {
  const json_case &c = GetParam();
  parsed_doc doc = parse_yaml(c.input);
  ASSERT_TRUE(doc);
  const zarnel_emit_options o = flag_options(c.flags, 0, false, c.indent);
  const std::string json = json_with(doc.get(), o, c.compact);
  EXPECT_EQ(json, c.output);
  // Strict JSON with the same values as the one-line layout (sorted alike:
  // a collection key's text holds its pairs in the order written).
  EXPECT_EQ(json_difference(json, json_with(doc.get(), flag_options(c.flags & ZARNEL_EMIT_SORT_KEYS))), "");
}

INSTANTIATE_TEST_SUITE_P(
    Indent, JsonFlags,
    testing::Values(
        json_case{"{a: 1, b: [1, 2]}", 0, 2, false, "{\n  \"a\": 1,\n  \"b\": [\n    1,\n    2\n  ]\n}\n"},
        json_case{"[{}, [], [{}]]", 0, 1, false, "[\n {},\n [],\n [\n  {}\n ]\n]\n"},
        json_case{"a\n--- [b]\n", 0, 4, false, "\"a\"\n[\n    \"b\"\n]\n"},
        // Keys that are collections stay one compact string.
        json_case{"{[x, {k: v}]: 1}", 0, 2, false, "{\n  \"[\\\"x\\\",{\\\"k\\\":\\\"v\\\"}]\": 1\n}\n"},
        // Aliases expand at the depth they stand at.
        json_case{"a: &x [1]\nb: {c: *x}\n", 0, 2, false,
                  "{\n  \"a\": [\n    1\n  ],\n  \"b\": {\n    \"c\": [\n      1\n    ]\n  }\n}\n"},
        // Compact output has no blanks at all: it wins.
        json_case{"{a: [1]}", 0, 2, true, "{\"a\":[1]}\n"},
        json_case{"{a: [1]}", 0, 0, false, "{\"a\": [1]}\n"}));

INSTANTIATE_TEST_SUITE_P(
    SortKeys, JsonFlags,
    testing::Values(json_case{"{b: 1, a: {d: 2, c: 3}, A: 0}", k_sort, 0, false,
                              "{\"A\": 0, \"a\": {\"c\": 3, \"d\": 2}, \"b\": 1}\n"},
                    json_case{"{b: 1, a: 2}", k_sort, 2, false, "{\n  \"a\": 2,\n  \"b\": 1\n}\n"},
                    // Sorted inside collection keys too; YAML-only flags do nothing here.
                    json_case{"{{y: 1, x: 2}: a, 0: b}", k_sort | k_block | k_wrap, 0, true,
                              "{\"0\":\"b\",\"{\\\"x\\\":2,\\\"y\\\":1}\":\"a\"}\n"}));

TEST(EmitFlagOptions, RefusesUnknownBitsAndAnIndentOutOfRange) {
  parsed_doc doc = parse_yaml("a: 1\n");
  ASSERT_TRUE(doc);
  const zarnel_emit_options unknown = flag_options(8);
  EXPECT_EQ(to_yaml(doc.get(), &unknown), "(null)");
  EXPECT_NE(std::string(zarnel_last_error(nullptr, nullptr)).find("unknown bits"), std::string::npos);
  EXPECT_EQ(json_with(doc.get(), unknown), "(null)");
  EXPECT_EQ(zarnel_serialize_into_ex(doc.get(), &unknown, nullptr, 0), 0u);
  for (const int indent : {-1, 65}) {
    const zarnel_emit_options o = flag_options(0, 0, false, indent);
    EXPECT_EQ(json_with(doc.get(), o), "(null)") << indent;
    EXPECT_EQ(to_yaml(doc.get(), &o), "(null)") << indent;
  }
  const zarnel_emit_options widest = flag_options(0, 0, false, 64);
  EXPECT_EQ(json_with(doc.get(), widest), "{\n" + std::string(64, ' ') + "\"a\": 1\n}\n");
}

TEST(EmitFlagOptions, ARecordTooShortForTheFieldsLeavesThemOut) {
  parsed_doc doc = parse_yaml("{b: 1, a: 2}");
  ASSERT_TRUE(doc);
  zarnel_emit_options o = flag_options(ZARNEL_EMIT_SORT_KEYS | 8, 0, false, -5);
  o.size = 24;
  EXPECT_EQ(to_yaml(doc.get(), &o), "{b: 1, a: 2}\n");
  EXPECT_EQ(json_with(doc.get(), o), "{\"b\": 1, \"a\": 2}\n");
  o.size = 28;
  o.flags = ZARNEL_EMIT_SORT_KEYS;
  EXPECT_EQ(json_with(doc.get(), o), "{\"a\": 2, \"b\": 1}\n");
}

TEST(EmitFlagOptions, EveryEntryPointSortsAlike) {
  parsed_doc doc = parse_yaml("b: &x 1\na: *x\nc: [z, y]\n");
  ASSERT_TRUE(doc);
  const zarnel_emit_options o = flag_options(ZARNEL_EMIT_SORT_KEYS);
  const std::string text = to_yaml(doc.get(), &o);
  EXPECT_EQ(text, "a: &x 1\nb: *x\nc: [z, y]\n");
  std::string into(zarnel_serialize_into_ex(doc.get(), &o, nullptr, 0), '\0');
  ASSERT_EQ(into.size(), text.size());
  std::string buffer(into.size() + 1, '\0');
  EXPECT_EQ(zarnel_serialize_into_ex(doc.get(), &o, buffer.data(), buffer.size()), text.size());
  EXPECT_EQ(buffer.substr(0, text.size()), text);
  std::string stream;
  auto append = [](void *user, const char *bytes, size_t len) {
    static_cast<std::string *>(user)->append(bytes, len);
    return 0;
  };
  EXPECT_EQ(zarnel_serialize_stream(doc.get(), &o, append, &stream), text.size());
  EXPECT_EQ(stream, text);
}

}  // namespace
