// Nesting and output size: collection keys inside collection keys are
// written once each, and flow collections far to the right do not repeat
// their indentation per item, so every mode stays linear in the document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emit_support.h"
#include "tree_compare.h"

namespace {

struct key_case {
  const char *input;
  const char *json;
  const char *json_compact;
  const char *yaml;
  const char *canonical;
};

void PrintTo(const key_case &c, std::ostream *out) {
  *out << testing::PrintToString(std::string(c.input));
}

// The YAML text through each entry point; they must agree.
std::string yaml_everywhere(zarnel_document *doc, const zarnel_emit_options *options) {
  const std::string grown = to_yaml(doc, options);
  const size_t len = zarnel_serialize_into_ex(doc, options, nullptr, 0);
  std::string into(len + 1, '\0');
  EXPECT_EQ(zarnel_serialize_into_ex(doc, options, into.data(), into.size()), len);
  into.resize(len);
  std::string streamed;
  const size_t total = zarnel_serialize_stream(
      doc, options,
      [](void *user, const char *bytes, size_t n) {
        static_cast<std::string *>(user)->append(bytes, n);
        return 0;
      },
      &streamed);
  EXPECT_EQ(total, streamed.size());
  EXPECT_EQ(into, grown) << "caller's buffer";
  EXPECT_EQ(streamed, grown) << "stream";
  return grown;
}

// The JSON text through each entry point; they must agree.
std::string json_everywhere(zarnel_document *doc, bool compact) {
  const std::string plain = to_json(doc, compact);
  const zarnel_emit_options options = emit_options(false);
  size_t len = 0;
  char *text = zarnel_serialize_json_opts(doc, &options, &len, compact ? 1 : 0);
  EXPECT_EQ(owned_text(text, len), plain) << "with options";
  if (!compact) {
    text = zarnel_serialize_json(doc, &len);
    EXPECT_EQ(owned_text(text, len), plain) << "without options";
  }
  return plain;
}

// Every output of the document: JSON, compact JSON, YAML, canonical YAML.
struct outputs {
  std::string json, json_compact, yaml, canonical;
};

outputs write_all(zarnel_document *doc) {
  const zarnel_emit_options block = emit_options(false);
  const zarnel_emit_options canonical = emit_options(true);
  return {json_everywhere(doc, false), json_everywhere(doc, true), yaml_everywhere(doc, &block),
          yaml_everywhere(doc, &canonical)};
}

// YAML output reads back to the same document; JSON output is JSON.
void expect_readable(zarnel_document *doc, const outputs &out) {
  for (const std::string *yaml : {&out.yaml, &out.canonical}) {
    parsed_doc back = parse_yaml(*yaml);
    ASSERT_TRUE(back) << *yaml;
    EXPECT_EQ(tree_difference(doc, back.get(), yaml == &out.yaml ? tree_match::exact : tree_match::canonical),
              "");
  }
  if (has_json_peer()) {
    EXPECT_EQ(json_peer_rejects(out.json), "");
    EXPECT_EQ(json_peer_rejects(out.json_compact), "");
  }
}

class CollectionKeys : public testing::TestWithParam<key_case> {};

TEST_P(CollectionKeys, KeepTheirLookInEveryMode) {
  const key_case &c = GetParam();
  parsed_doc doc = parse_yaml(c.input);
  ASSERT_TRUE(doc);
  const outputs out = write_all(doc.get());
  // Every output ends with a line break; canonical YAML starts with a marker.
  EXPECT_EQ(out.json, std::string(c.json) + "\n");
  EXPECT_EQ(out.json_compact, std::string(c.json_compact) + "\n");
  EXPECT_EQ(out.yaml, std::string(c.yaml) + "\n");
  EXPECT_EQ(out.canonical, "---\n" + std::string(c.canonical) + "\n");
  expect_readable(doc.get(), out);
}

// A JSON key is the key's compact JSON text escaped once; keys inside it
// stand as they are, not as strings escaped again.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CollectionKeys,
    testing::Values(
        key_case{"{k: 1}", R"({"k": 1})", R"({"k":1})", "{k: 1}", "{\"k\": 1}"},
        key_case{"{[a, b]: 1}", R"({"[\"a\",\"b\"]": 1})", R"({"[\"a\",\"b\"]":1})", "{? [a, b] : 1}",
                 "{? [\"a\", \"b\"] : 1}"},
        key_case{"{{a: b}: 1}", R"({"{\"a\":\"b\"}": 1})", R"({"{\"a\":\"b\"}":1})", "{? {a: b} : 1}",
                 "{? {\"a\": \"b\"} : 1}"},
        key_case{"{{{q: 1}: 1}: 1}", R"({"{{\"q\":1}:1}": 1})", R"({"{{\"q\":1}:1}":1})",
                 "{? {? {q: 1} : 1} : 1}", "{? {? {\"q\": 1} : 1} : 1}"},
        key_case{"{{[{q: 1}]: 1}: [2]}", R"({"{[{\"q\":1}]:1}": [2]})", R"({"{[{\"q\":1}]:1}":[2]})",
                 "{? {? [{q: 1}] : 1} : [2]}", "{? {? [{\"q\": 1}] : 1} : [2]}"},
        key_case{R"({{"a\"b": {"c\\d": "é"}}: 1})", R"({"{\"a\\\"b\":{\"c\\\\d\":\"é\"}}": 1})",
                 R"({"{\"a\\\"b\":{\"c\\\\d\":\"é\"}}":1})", R"({? {"a\"b": {"c\\d": "é"}} : 1})",
                 R"({? {"a\"b": {"c\\d": "é"}} : 1})"},
        key_case{R"({{{"q\"\\é": [1, "\t"]}: x}: 1})", R"({"{{\"q\\\"\\\\é\":[1,\"\\t\"]}:\"x\"}": 1})",
                 R"({"{{\"q\\\"\\\\é\":[1,\"\\t\"]}:\"x\"}":1})", R"({? {? {"q\"\\é": [1, "\t"]} : x} : 1})",
                 R"({? {? {"q\"\\é": [1, "\t"]} : "x"} : 1})"},
        key_case{"? ? q\n  : 1\n: 1", R"({"{\"q\":1}": 1})", R"({"{\"q\":1}":1})", "? {q: 1}\n: 1",
                 "{? {\"q\": 1} : 1}"},
        key_case{"? [a, {? [b] : c}]\n: 1", R"({"[\"a\",{[\"b\"]:\"c\"}]": 1})",
                 R"({"[\"a\",{[\"b\"]:\"c\"}]":1})", "? [a, {? [b] : c}]\n: 1",
                 "{? [\"a\", {? [\"b\"] : \"c\"}] : 1}"}));

// Keys nested depth levels deep, each level a mapping or a sequence holding
// the level inside it, with quotes, backslashes and non-ASCII at the bottom.
std::string nested_keys(int depth, bool block) {
  std::string key = R"({"q\"\\é": [1, "a\\b"]})";
  for (int level = 1; level < depth; ++level)
    key = level % 3 == 2 ? "{[" + key + "]: " + std::to_string(level) + "}" : "{" + key + ": x}";
  return block ? "? " + key + "\n: top\n" : "{" + key + ": top}\n";
}

TEST(CollectionKeys, DeepNestingStaysLinear) {
  for (int depth : {40, 200}) {
    for (bool block : {false, true}) {
      const std::string input = nested_keys(depth, block);
      parsed_doc doc = parse_yaml(input);
      ASSERT_TRUE(doc) << zarnel_last_error(nullptr, nullptr);
      const outputs out = write_all(doc.get());
      // Each level adds a few bytes in every mode (escaping a key once at
      // most doubles it; canonical YAML adds "? " and quotes).
      for (const std::string *text : {&out.json, &out.json_compact, &out.yaml, &out.canonical})
        EXPECT_LT(text->size(), 3 * input.size()) << depth << (block ? " block: " : " flow: ") << *text;
      expect_readable(doc.get(), out);
    }
  }
}

// A long flow sequence opening far to the right: under nested flow keys of
// 60 bytes each, or under nested block mappings.
std::string far_right_sequence(int depth, bool block) {
  std::string items = "[a";
  for (int i = 1; i < 500; ++i) items += ", a";
  items += "]";
  std::string yaml;
  for (int level = 0; level < depth; ++level) {
    const std::string key = "k" + std::to_string(level);
    if (block)
      yaml += std::string(2 * static_cast<size_t>(level), ' ') + key + ":\n";
    else
      yaml += "{" + key + std::string(60, 'k') + ": ";
  }
  if (block) return yaml + std::string(2 * static_cast<size_t>(depth), ' ') + "items: " + items + "\n";
  return yaml + items + std::string(static_cast<size_t>(depth), '}') + "\n";
}

struct wrap_case {
  const char *input;
  int width;
  const char *output;
};

void PrintTo(const wrap_case &c, std::ostream *out) {
  *out << testing::PrintToString(std::string(c.input));
}

class FlowWrapping : public testing::TestWithParam<wrap_case> {};

TEST_P(FlowWrapping, ContinuesUnderTheFirstElementOrJustInsideTheBlock) {
  const wrap_case &c = GetParam();
  parsed_doc doc = parse_yaml(c.input);
  ASSERT_TRUE(doc);
  const zarnel_emit_options options = emit_options(false, false, c.width);
  const std::string yaml = yaml_everywhere(doc.get(), &options);
  EXPECT_EQ(yaml, c.output);
  parsed_doc back = parse_yaml(yaml);
  ASSERT_TRUE(back) << yaml;
  EXPECT_EQ(tree_difference(doc.get(), back.get(), tree_match::exact), "");
}

INSTANTIATE_TEST_SUITE_P(Widths, FlowWrapping,
                         testing::Values(wrap_case{"key: [aaaa, bbbb, cccc, dddd]\n", 10,
                                                   "key: [aaaa, bbbb,\n      cccc, dddd]\n"},
                                         // Opening past the width: one blank deeper than the block.
                                         wrap_case{"{kkkkkkkk: [aaaa, bbbb, cccc]}\n", 8,
                                                   "{kkkkkkkk: [aaaa,\n bbbb, cccc]}\n"},
                                         wrap_case{"key:\n  kkkkkkkkkk: [aaaa, bbbb, cccc]\n", 10,
                                                   "key:\n  kkkkkkkkkk: [aaaa,\n   bbbb, cccc]\n"},
                                         // The block itself past the width: no wrapping at all.
                                         wrap_case{"k:\n  kk:\n    kkk: [aaaa, bbbb]\n", 4,
                                                   "k:\n  kk:\n    kkk: [aaaa, bbbb]\n"}));

TEST(FlowWrapping, StaysLinearFarToTheRight) {
  for (bool block : {false, true}) {
    const std::string input = far_right_sequence(40, block);
    parsed_doc doc = parse_yaml(input);
    ASSERT_TRUE(doc) << zarnel_last_error(nullptr, nullptr);
    const outputs out = write_all(doc.get());
    for (const std::string *text : {&out.json, &out.json_compact, &out.yaml, &out.canonical})
      EXPECT_LT(text->size(), 3 * input.size()) << (block ? "block: " : "flow: ") << text->substr(0, 400);
    expect_readable(doc.get(), out);
  }
}

}  // namespace
