// The parse flags that change the document: merge keys, unique keys and
// node positions, read back through queries, output and editing.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <vozarezaz.h>

#include "support/serialized.h"

namespace {

// A parse of its own copy of the text, which the document refers to.
struct parsed {
  // Has to live as long as doc. The constructor parses this member and not its parameter, and the
  // destructor body frees the document before the members are destroyed.
  std::string text;
  zarnel_document *doc = nullptr;
  int status = -1;
  // Filled in together with error when the parse fails, and otherwise left at 0.
  unsigned line = 0, column = 0;
  std::string error;

  parsed(std::string input, uint32_t flags, uint32_t schema = ZARNEL_SCHEMA_CORE12) : text(std::move(input)) {
    zarnel_parse_options options{schema, 0, flags};
    doc = zarnel_parse_ex(text.data(), text.size(), &options, &status);
    // A null document alone is not taken as a failure; the status has to say so too. The message
    // is copied at once, so later library calls can't change what the test compares.
    if (!doc && status != ZARNEL_OK) error = zarnel_last_error(&line, &column);
  }
  // Also runs after a failed parse, when doc is null.
  ~parsed() { zarnel_document_free(doc); }
  // A copy would free the document twice, and its document would still refer to the text of the
  // first object.
  parsed(const parsed &) = delete;
  parsed &operator=(const parsed &) = delete;
};

// The second argument of serialized picks the format: true for JSON here, false for YAML in
// yaml_of.
std::string json_of(zarnel_document *doc) {
  return serialized(doc, true);
}

std::string yaml_of(zarnel_document *doc) {
  return serialized(doc, false);
}

// For an alias this is the name it refers to, without the star, as the tests on "merged1" show.
std::string text_of(const zarnel_node *node) {
  size_t len = 0;
  const char *p = zarnel_node_value(node, &len);
  return p ? std::string(p, len) : "(none)";
}

TEST(parse_flags, unknown_bits_are_refused) {
  // The last value joins a known flag with the unknown bit 32, so a valid bit must not hide an
  // invalid one.
  for (uint32_t flags : {64u, 0x80000000u, ZARNEL_PARSE_MERGE_KEYS | 32u}) {
    parsed p("a: 1\n", flags);
    EXPECT_EQ(p.doc, nullptr);
    EXPECT_EQ(p.status, ZARNEL_ERR_ARGUMENT) << flags;
    EXPECT_NE(p.error.find("unknown flags"), std::string::npos) << p.error;
  }
  // Every known bit alone and all together parse.
  for (uint32_t flags : {1u, 2u, 4u, 8u, 16u, 31u}) {
    // 31 is the first five bits together, and 32 is refused above. A new flag has to be moved from
    // the refused list to this one.
    parsed p("a: 1\n", flags);
    EXPECT_EQ(p.status, ZARNEL_OK) << flags;
    EXPECT_NE(p.doc, nullptr);
  }
}

// MARK: merge keys

struct merge_case {
  const char *name;
  const char *text;
  const char *json;  // with ZARNEL_PARSE_MERGE_KEYS
};

// The JSON also fixes the order of the pairs. Merged pairs stand where "<<" stood, and an explicit
// key wins but keeps its own place: {<<: {x: 1, y: 1}, x: 9} gives y, then x: 9, while x: 9
// written before the merge comes first. Among several sources the earlier one wins. A quoted "<<",
// or one tagged !!str, stays an ordinary key.
const merge_case k_merges[] = {
    {"single alias", "base: &b {x: 1, y: 2}\nuse:\n  <<: *b\n  z: 3\n",
     R"({"base": {"x": 1, "y": 2}, "use": {"x": 1, "y": 2, "z": 3}})"},
    {"list of aliases, earlier wins", "a: &a {x: 1}\nb: &b {x: 2, y: 2}\nc: {<<: [*a, *b]}\n",
     R"({"a": {"x": 1}, "b": {"x": 2, "y": 2}, "c": {"x": 1, "y": 2}})"},
    {"explicit key after the merge wins", "b: &b {x: 1, y: 1}\nc:\n  <<: *b\n  x: 9\n",
     R"({"b": {"x": 1, "y": 1}, "c": {"y": 1, "x": 9}})"},
    {"explicit key before the merge wins", "b: &b {x: 1, y: 1}\nc:\n  x: 9\n  <<: *b\n",
     R"({"b": {"x": 1, "y": 1}, "c": {"x": 9, "y": 1}})"},
    {"nested merges first", "a: &a {x: 1}\nb: &b {<<: *a, y: 2}\nc: {<<: *b, z: 3}\n",
     R"({"a": {"x": 1}, "b": {"x": 1, "y": 2}, "c": {"x": 1, "y": 2, "z": 3}})"},
    {"inline mappings nested", "c: {<<: {<<: {x: 1}, y: 2}, z: 3}\n", R"({"c": {"x": 1, "y": 2, "z": 3}})"},
    {"block mapping as the value", "c:\n  <<:\n    x: 1\n    y: 2\n  y: 3\n", R"({"c": {"x": 1, "y": 3}})"},
    {"sequence of inline mappings", "c: {<<: [{x: 1}, {x: 2, y: 2}]}\n", R"({"c": {"x": 1, "y": 2}})"},
    {"block sequence of aliases", "a: &a {x: 1}\nb: &b {y: 2}\nc:\n  <<:\n    - *a\n    - *b\n",
     R"({"a": {"x": 1}, "b": {"y": 2}, "c": {"x": 1, "y": 2}})"},
    {"alias to a sequence of mappings", "l: &l [{x: 1}, {y: 2}]\nc: {<<: *l}\n",
     R"({"l": [{"x": 1}, {"y": 2}], "c": {"x": 1, "y": 2}})"},
    {"collection values", "b: &b {s: [1, 2], m: {k: v}}\nc: {<<: *b}\n",
     R"({"b": {"s": [1, 2], "m": {"k": "v"}}, "c": {"s": [1, 2], "m": {"k": "v"}}})"},
    {"two merge keys, in order", "a: &a {x: 1}\nb: &b {x: 2, y: 2}\nc:\n  <<: *a\n  <<: *b\n",
     R"({"a": {"x": 1}, "b": {"x": 2, "y": 2}, "c": {"x": 1, "y": 2}})"},
    {"empty sequence merges nothing", "c: {<<: [], x: 1}\n", R"({"c": {"x": 1}})"},
    {"tagged !!merge", "a: &a {x: 1}\nc: {!!merge <<: *a}\n", R"({"a": {"x": 1}, "c": {"x": 1}})"},
    {"quoted key kept", "c: {\"<<\": {x: 1}, '<<': 2}\n", R"({"c": {"<<": {"x": 1}, "<<": 2}})"},
    {"key tagged !!str kept", "c: {!!str <<: {x: 1}}\n", R"({"c": {"<<": {"x": 1}}})"},
    {"merge in a sequence item", "- &a {x: 1}\n- <<: *a\n  y: 2\n", R"([{"x": 1}, {"x": 1, "y": 2}])"},
    {"documents apart", "a: &a {x: 1}\n---\nb: &a {y: 2}\nc: {<<: *a}\n",
     R"({"a": {"x": 1}}
{"b": {"y": 2}, "c": {"y": 2}})"},
};

TEST(merge_keys, merged_mappings) {
  for (const merge_case &c : k_merges) {
    // Both schemas must give the same result, so merging depends on the flag and not on the
    // schema.
    for (uint32_t schema : {ZARNEL_SCHEMA_CORE12, ZARNEL_SCHEMA_COMPAT11}) {
      parsed p(c.text, ZARNEL_PARSE_MERGE_KEYS, schema);
      ASSERT_NE(p.doc, nullptr) << c.name << ": " << p.error;
      // The output ends in a newline that the table leaves out. Only trailing ones are removed, so
      // the newline between two documents is still compared.
      std::string json = json_of(p.doc);
      while (!json.empty() && json.back() == '\n') json.pop_back();
      EXPECT_EQ(json, c.json) << c.name << " schema " << schema;
    }
  }
}

TEST(merge_keys, off_by_default_keeps_the_key) {
  parsed p("a: &a {x: 1}\nc: {<<: *a, y: 2}\n", 0);
  ASSERT_NE(p.doc, nullptr);
  zarnel_node *c = zarnel_node_map_get(zarnel_document_root(p.doc, 0), "c", 1);
  // The two pairs are "<<" and y. The alias stays as the value of "<<", and x of its target can't
  // be reached through the mapping.
  EXPECT_EQ(zarnel_node_map_count(c), 2u);
  EXPECT_EQ(zarnel_node_kind(zarnel_node_map_get(c, "<<", 2)), ZARNEL_NODE_ALIAS);
  EXPECT_EQ(zarnel_node_map_get(c, "x", 1), nullptr);
}

TEST(merge_keys, queries_see_the_merged_pairs) {
  parsed p("base: &b\n  x: 1\n  list: [1, 2]\nprod:\n  <<: *b\n  y: 2\n", ZARNEL_PARSE_MERGE_KEYS);
  ASSERT_NE(p.doc, nullptr);
  zarnel_node *prod = zarnel_node_map_get(zarnel_document_root(p.doc, 0), "prod", 4);
  // x and list come from base, y is its own, and the "<<" pair is gone.
  ASSERT_EQ(zarnel_node_map_count(prod), 3u);
  EXPECT_EQ(zarnel_node_map_get(prod, "<<", 2), nullptr);
  EXPECT_EQ(text_of(zarnel_node_map_get(prod, "x", 1)), "1");
  int64_t x = 0;
  // A merged scalar is resolved to a number just like one written in place.
  EXPECT_EQ(zarnel_node_int(zarnel_node_map_get(prod, "x", 1), &x), ZARNEL_OK);
  EXPECT_EQ(x, 1);
  std::vector<std::string> keys;
  for (size_t i = 0; i < 3; ++i) {
    zarnel_node *k = nullptr;
    ASSERT_EQ(zarnel_node_map_at(prod, i, &k, nullptr), 0);
    keys.push_back(text_of(k));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"x", "list", "y"}));
  // A merged collection is the same node, reached through an alias.
  zarnel_node *list = zarnel_node_map_get(prod, "list", 4);
  ASSERT_EQ(zarnel_node_kind(list), ZARNEL_NODE_ALIAS);
  zarnel_node *base_list =
      zarnel_node_map_get(zarnel_node_map_get(zarnel_document_root(p.doc, 0), "base", 4), "list", 4);
  // Compares the handles themselves, so this is the very node in base and not an equal copy.
  EXPECT_EQ(zarnel_node_alias_target(list), base_list);
  // It had no anchor: it gets one, which the alias names.
  size_t len = 0;
  const char *anchor = zarnel_node_anchor(base_list, &len);
  // The generated name shows up both as the anchor and as the text of the alias, so the two must
  // agree for the output to be read back.
  EXPECT_EQ(std::string(anchor ? anchor : "", len), "merged1");
  EXPECT_EQ(text_of(list), "merged1");
  // Counts keys and values, so three pairs make 6. Null with room for 0 asks for the number alone.
  EXPECT_EQ(zarnel_node_children(prod, nullptr, 0), 6u);
}

// The mapping after "<<" is not itself kept in the result. Its collections therefore have no other
// home: they move into a as real nodes and not as aliases, and the mapping at p keeps its anchor
// x, so the two later aliases still reach it.
TEST(merge_keys, nodes_only_a_merge_value_held_move_into_the_tree) {
  parsed p("a: {<<: {p: &x {k: 1}, q: [2]}, b: *x}\nc: *x\n", ZARNEL_PARSE_MERGE_KEYS);
  ASSERT_NE(p.doc, nullptr) << p.error;
  zarnel_node *root = zarnel_document_root(p.doc, 0);
  zarnel_node *a = zarnel_node_map_get(root, "a", 1);
  zarnel_node *moved = zarnel_node_map_get(a, "p", 1);
  ASSERT_EQ(zarnel_node_kind(moved), ZARNEL_NODE_MAPPING);
  EXPECT_EQ(zarnel_node_kind(zarnel_node_map_get(a, "q", 1)), ZARNEL_NODE_SEQUENCE);
  EXPECT_EQ(zarnel_node_alias_target(zarnel_node_map_get(a, "b", 1)), moved);
  EXPECT_EQ(zarnel_node_alias_target(zarnel_node_map_get(root, "c", 1)), moved);
  // No generated anchor appears, because nothing is shared beyond what the text already shared.
  EXPECT_EQ(yaml_of(p.doc), "a: {p: &x {k: 1}, q: [2], b: *x}\nc: *x\n");
}

TEST(merge_keys, yaml_output_reads_back_the_same) {
  // These cover merged collections that are shared and overridden, a scalar anchor defined inside
  // a merge value and used later, and nodes that only the merge value held.
  const char *texts[] = {
      ("base: &b\n  x: 1\n  y: [1, 2]\n  q: {r: 1}\nprod:\n  <<: *b\n  y: 3\n  z: {<<: [*b, {w: &w 9}], x: "
       "0}\n"
       "  o: *w\n"),
      "a: {<<: {p: &x {k: 1}}, b: *x}\n",
      "- &a [1]\n- <<: {s: *a}\n  t: *a\n",
  };
  for (const char *text : texts) {
    parsed p(text, ZARNEL_PARSE_MERGE_KEYS);
    ASSERT_NE(p.doc, nullptr) << p.error;
    const std::string yaml = yaml_of(p.doc);
    EXPECT_EQ(yaml.find("<<"), std::string::npos) << yaml;
    // Parsed without the merge flag, so the written YAML must carry the merged pairs by itself.
    // Writing it once more must then give the same text, which also holds the anchor names steady.
    parsed again(yaml, 0);
    ASSERT_NE(again.doc, nullptr) << yaml << again.error;
    EXPECT_EQ(json_of(again.doc), json_of(p.doc)) << yaml;
    EXPECT_EQ(yaml_of(again.doc), yaml);
  }
}

TEST(merge_keys, editing_a_merged_mapping) {
  parsed p("base: &b {x: 1, y: 2}\nprod: {<<: *b, z: 3}\n", ZARNEL_PARSE_MERGE_KEYS);
  ASSERT_NE(p.doc, nullptr);
  zarnel_node *prod = zarnel_node_map_get(zarnel_document_root(p.doc, 0), "prod", 4);
  // The merged x is a scalar of its own in prod, so replacing it leaves base at 1. Deleting y
  // works the same way, and the new key w goes to the end, which gives the order x, z, w.
  EXPECT_EQ(zarnel_node_map_set(prod, "x", 1, zarnel_node_new_scalar(p.doc, "7", 1, ZARNEL_STYLE_PLAIN)),
            ZARNEL_OK);
  EXPECT_EQ(zarnel_node_map_del(prod, "y", 1), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_map_set(prod, "w", 1, zarnel_node_new_scalar(p.doc, "8", 1, ZARNEL_STYLE_PLAIN)),
            ZARNEL_OK);
  // The mapping merged from is its own node, untouched by the edits.
  EXPECT_EQ(json_of(p.doc), "{\"base\": {\"x\": 1, \"y\": 2}, \"prod\": {\"x\": 7, \"z\": 3, \"w\": 8}}\n");
  parsed again(yaml_of(p.doc), 0);
  ASSERT_NE(again.doc, nullptr);
  EXPECT_EQ(json_of(again.doc), json_of(p.doc));
}

TEST(merge_keys, a_merged_collection_is_shared) {
  parsed p("base: &b {l: [1]}\nprod: {<<: *b}\n", ZARNEL_PARSE_MERGE_KEYS);
  ASSERT_NE(p.doc, nullptr);
  zarnel_node *base = zarnel_node_map_get(zarnel_document_root(p.doc, 0), "base", 4);
  // Unlike merged scalars, a merged collection is one node behind an alias: an item added through
  // base also appears under prod.
  ASSERT_EQ(zarnel_node_seq_add(zarnel_node_map_get(base, "l", 1),
                                zarnel_node_new_scalar(p.doc, "2", 1, ZARNEL_STYLE_PLAIN)),
            ZARNEL_OK);
  EXPECT_EQ(json_of(p.doc), "{\"base\": {\"l\": [1, 2]}, \"prod\": {\"l\": [1, 2]}}\n");
  EXPECT_EQ(yaml_of(p.doc), "base: &b {l: &merged1 [1, 2]}\nprod: {l: *merged1}\n");
}

// A collection key merged out of a mapping that only the "<<" value held,
// and the mapping itself placed later by an alias: the key and its first
// alias change places, so the mapping keeps a child where the key stood
// (moving the key alone left it in two lists, a cycle that overflowed the
// stack).
TEST(merge_keys, a_node_moved_out_of_a_mapping_placed_later_leaves_its_alias_there) {
  // The texts vary the moved key (a filled list, an empty list, a mapping) and place the mapping b
  // as a value once, or twice in a sequence. Writing and reading each result back would fail if an
  // alias came before its anchor.
  for (const char *text : {"<<: &b {[x]: 1}\nk: *b\n", "<<: &b {[]}\n: *b\n", "m: {<<: &b {{a: 1}: 2}}\nk: [*b, *b]\n"}) {
    parsed p(text, ZARNEL_PARSE_MERGE_KEYS | ZARNEL_PARSE_POSITIONS);
    ASSERT_NE(p.doc, nullptr) << text;
    const std::string yaml = yaml_of(p.doc);
    parsed again(yaml, 0);
    ASSERT_NE(again.doc, nullptr) << yaml;
    EXPECT_EQ(json_of(again.doc), json_of(p.doc)) << yaml;
  }
  parsed p("<<: &b {[x]: 1}\nk: *b\n", ZARNEL_PARSE_MERGE_KEYS);
  // The root is written first and takes over [x], which gets the generated anchor. The mapping b
  // appears later under k, and its key there is the alias to merged1.
  EXPECT_EQ(yaml_of(p.doc), "? &merged1 [x]\n: 1\nk: &b {? *merged1 : 1}\n");
}

struct merge_fault {
  const char *name;
  const char *text;
  // Where the refused value starts, counted from 1.
  unsigned line, column;
  int status;
  // A part of the expected message, looked for with find.
  const char *message;
};

// The position is that of the smallest faulty part. In {<<: [*a, 2]} it is the 2 at column 14 and
// not the list at 9. For an alias to a scalar it is the alias and not the scalar, and for an empty
// value it is the column right after the colon.
const merge_fault k_merge_faults[] = {
    {"scalar", "c:\n  <<: 1\n", 2, 7, ZARNEL_ERR_PARSE,
     "merge value is not a mapping or a sequence of mappings"},
    {"empty value", "c:\n  <<:\n  x: 1\n", 2, 6, ZARNEL_ERR_PARSE, "merge value is not a mapping"},
    {"alias to a scalar", "a: &a 1\nc: {<<: *a}\n", 2, 9, ZARNEL_ERR_PARSE, "merge value is not a mapping"},
    {"sequence with a scalar", "a: &a {x: 1}\nc: {<<: [*a, 2]}\n", 2, 14, ZARNEL_ERR_PARSE,
     "merge value is not a mapping"},
    {"sequence of sequences", "c:\n  <<:\n    - [x]\n", 3, 7, ZARNEL_ERR_PARSE,
     "merge value is not a mapping"},
    {"a mapping into itself", "a: &a\n  x: 1\n  <<: *a\n", 3, 7, ZARNEL_ERR_PARSE,
     "merge of a mapping into itself"},
    {"nested fault", "c: {<<: {<<: [1]}}\n", 1, 15, ZARNEL_ERR_PARSE, "merge value is not a mapping"},
};

TEST(merge_keys, faults_point_at_the_value) {
  for (const merge_fault &c : k_merge_faults) {
    parsed p(c.text, ZARNEL_PARSE_MERGE_KEYS);
    EXPECT_EQ(p.doc, nullptr) << c.name;
    EXPECT_EQ(p.status, c.status) << c.name;
    EXPECT_EQ(p.line, c.line) << c.name;
    EXPECT_EQ(p.column, c.column) << c.name;
    EXPECT_NE(p.error.find(c.message), std::string::npos) << c.name << ": " << p.error;
    // Without the flag every one of them is a plain "<<" key.
    parsed off(c.text, 0);
    EXPECT_NE(off.doc, nullptr) << c.name;
  }
}

// A short text can ask for very many pairs: 2,000 mappings that each merge 2,000 keys would make
// 4,000,000. The parse must stop with a status and a message of its own instead of building them.
TEST(merge_keys, many_merges_of_a_wide_mapping_stop_at_the_budget) {
  std::string text = "base: &b {";
  for (int i = 0; i < 2000; ++i) text += "k" + std::to_string(i) + ": 1, ";
  text += "}\n";
  for (int i = 0; i < 2000; ++i) text += "m" + std::to_string(i) + ": {<<: *b}\n";
  parsed p(text, ZARNEL_PARSE_MERGE_KEYS);
  EXPECT_EQ(p.doc, nullptr);
  EXPECT_EQ(p.status, ZARNEL_ERR_NOMEM);
  EXPECT_NE(p.error.find("merge keys bring in more pairs"), std::string::npos) << p.error;
  // Pairs looked at count too, though a repeated mapping brings nothing new.
  std::string repeats = "base: &b {";
  for (int i = 0; i < 1000; ++i) repeats += "k" + std::to_string(i) + ": 1, ";
  repeats += "}\nm: {<<: [";
  // The result would have just 1,000 pairs, but finding that out takes 5,000 passes over them,
  // 5,000,000 looks. A budget on added pairs alone would miss this.
  for (int i = 0; i < 5000; ++i) repeats += "*b, ";
  repeats += "]}\n";
  parsed q(repeats, ZARNEL_PARSE_MERGE_KEYS);
  EXPECT_EQ(q.status, ZARNEL_ERR_NOMEM);
}

// MARK: unique keys

struct unique_case {
  const char *name;
  const char *text;
  unsigned line, column;  // of the repeated key; 0 when the text has none
  // The key as the message shows it between quotes; null in the rows without a repeat.
  const char *key;
  uint32_t flags = 0;  // besides ZARNEL_PARSE_UNIQUE_KEYS
};

// Keys are equal when both tag and content are: a and "a" are the same string, while 1 and "1"
// differ. Collections are compared by content but shown as "[...]", and a long key is cut in the
// message. With several repeats the one earliest in the text is reported. Pairs brought in by a
// merge are not repeats, but keys written twice still are.
const unique_case k_uniques[] = {
    {"block", "name: a\nother: b\nname: c\n", 3, 1, "name"},
    {"flow", "{a: 1, b: 2, a: 3}\n", 1, 14, "a"},
    {"nested, the earliest in the text", "x:\n  y: 1\n  y: 2\nx: 3\n", 3, 3, "y"},
    {"quoted and plain strings", "a: 1\n\"a\": 2\n", 2, 1, "a"},
    {"single-quoted", "{'k': 1, k: 2}\n", 1, 10, "k"},
    {"in a sequence item", "- a: 1\n  a: 2\n", 2, 3, "a"},
    {"sequence keys", "? [a, b]\n: 1\n? [a, b]\n: 2\n", 3, 3, "[...]"},
    {"alias key and its anchor", "&k a: 1\n*k : 2\n", 2, 1, "*..."},
    {"long key cut",
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa: "
     "1\naaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa: 2\n",
     2, 1, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa..."},
    {"two merge keys without merging", "a: &a {x: 1}\nc:\n  <<: *a\n  <<: *a\n", 4, 3, "<<"},
    {"an int and a string", "1: a\n\"1\": b\n", 0, 0, nullptr},
    {"different tags", "!!str 1: a\n1: b\n", 0, 0, nullptr},
    {"sequence keys that differ", "? [a, b]\n: 1\n? [a, c]\n: 2\n", 0, 0, nullptr},
    {"the same key in other mappings", "a: {k: 1}\nb: {k: 2}\nk: 3\n", 0, 0, nullptr},
    {"merged keys are not repeats", "a: &a {x: 1}\nc:\n  <<: *a\n  x: 2\n", 0, 0, nullptr,
     ZARNEL_PARSE_MERGE_KEYS},
    {"two merge keys when merging", "a: &a {x: 1}\nc:\n  <<: *a\n  <<: *a\n", 0, 0, nullptr,
     ZARNEL_PARSE_MERGE_KEYS},
    {"explicit repeat when merging", "a: &a {x: 1}\nc:\n  <<: *a\n  y: 1\n  y: 2\n", 5, 3, "y",
     ZARNEL_PARSE_MERGE_KEYS},
};

TEST(unique_keys, repeats_fail_at_the_second_key) {
  for (const unique_case &c : k_uniques) {
    parsed p(c.text, ZARNEL_PARSE_UNIQUE_KEYS | c.flags);
    if (!c.line) {
      EXPECT_EQ(p.status, ZARNEL_OK) << c.name << ": " << p.error;
      EXPECT_NE(p.doc, nullptr) << c.name;
      continue;
    }
    EXPECT_EQ(p.doc, nullptr) << c.name;
    EXPECT_EQ(p.status, ZARNEL_ERR_PARSE) << c.name;
    EXPECT_EQ(p.line, c.line) << c.name;
    EXPECT_EQ(p.column, c.column) << c.name;
    EXPECT_NE(p.error.find("duplicate key '" + std::string(c.key) + "'"), std::string::npos)
        << c.name << ": " << p.error;
    // The design's default keeps the first pair for lookups.
    parsed off(c.text, c.flags);
    EXPECT_NE(off.doc, nullptr) << c.name;
  }
}

// MARK: positions

struct mark {
  std::string what;
  unsigned line, column;
  // Lets whole vectors of marks be compared with one EXPECT_EQ.
  bool operator==(const mark &) const = default;
};

// GoogleTest prints marks through this operator, so a mismatch reads like "name@2:1" instead of
// raw bytes.
std::ostream &operator<<(std::ostream &out, const mark &m) {
  return out << m.what << "@" << m.line << ":" << m.column;
}

// Lists the node first, then each key followed by its value, then the items, the order in which
// the expected tables are written. Both loops run for each node and rely on a count of 0 for the
// kind it is not.
void collect(zarnel_node *node, std::vector<mark> &out) {
  unsigned line = 0, column = 0;
  EXPECT_EQ(zarnel_node_mark(node, &line, &column), ZARNEL_OK);
  const int kind = zarnel_node_kind(node);
  // Collections get a fixed label, since their content follows as marks of its own. The star keeps
  // an alias apart from a scalar with the same text.
  out.push_back({kind == ZARNEL_NODE_MAPPING    ? "{}"
                 : kind == ZARNEL_NODE_SEQUENCE ? "[]"
                 : kind == ZARNEL_NODE_ALIAS    ? "*" + text_of(node)
                                                : text_of(node),
                 line, column});
  for (size_t i = 0; i < zarnel_node_map_count(node); ++i) {
    zarnel_node *key = nullptr, *value = nullptr;
    zarnel_node_map_at(node, i, &key, &value);
    collect(key, out);
    collect(value, out);
  }
  for (size_t i = 0; i < zarnel_node_seq_count(node); ++i) collect(zarnel_node_seq_at(node, i), out);
}

// Puts the documents of a stream into one list, in order.
std::vector<mark> marks_of(zarnel_document *doc) {
  std::vector<mark> out;
  for (size_t i = 0; i < zarnel_document_count(doc); ++i) collect(zarnel_document_root(doc, i), out);
  return out;
}

const char k_stream[] =
    "# config\n"
    "name: app\n"
    "ports:\n"
    "  - 80\n"
    "  - &p 443\n"
    "env: {A: \"1\", B: [x, *p]}\n"
    "---\n"
    "- |\n"
    "  text\n"
    "- key: 'v'\n"
    "  ? long\n"
    "  : ~\n"
    "--- plain\n";

// A block mapping starts where its first key does, so "{}" and "name" share 2:1. A block sequence
// starts at its first dash, an anchored scalar at the "&", a block scalar at the "|" and a quoted
// one at its opening quote. Line numbers run on through the stream and do not restart at "---".
const std::vector<mark> k_stream_marks = {
    {"{}", 2, 1},   {"name", 2, 1}, {"app", 2, 7},   {"ports", 3, 1}, {"[]", 4, 3},     {"80", 4, 5},
    {"443", 5, 5},  {"env", 6, 1},  {"{}", 6, 6},    {"A", 6, 7},     {"1", 6, 10},     {"B", 6, 15},
    {"[]", 6, 18},  {"x", 6, 19},   {"*p", 6, 22},   {"[]", 8, 1},    {"text\n", 8, 3}, {"{}", 10, 3},
    {"key", 10, 3}, {"v", 10, 8},   {"long", 11, 5}, {"~", 12, 5},    {"plain", 13, 5},
};

// Properties start their node, though the engine starts a collection at its content.
const char k_properties[] =
    "- &m\n"
    "  k: v\n"
    "- &s [1]\n"
    "- !!map &t {}\n"
    "- &u !!map {}\n"
    "- k: !!map # a comment\n"
    "    # !not-a-tag\n"
    "    a: 1\n"
    "- [!!seq [1], !!str x, &q !!map {}]\n";

const std::vector<mark> k_properties_marks = {
    {"[]", 1, 1}, {"{}", 1, 3}, {"k", 2, 3},  {"v", 2, 6},  {"[]", 3, 3}, {"1", 3, 7},
    {"{}", 4, 3}, {"{}", 5, 3}, {"{}", 6, 3}, {"k", 6, 3},  {"{}", 6, 6}, {"a", 8, 5},
    {"1", 8, 8},  {"[]", 9, 3}, {"[]", 9, 4}, {"1", 9, 11}, {"x", 9, 15}, {"{}", 9, 24},
};

// Turns each line feed into a carriage return and line feed. The marks must not change, so the
// added character may count neither as a column nor as a line.
std::string with_crlf(const std::string &text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(positions, every_node_of_a_stream) {
  const std::pair<const char *, const std::vector<mark> *> fixtures[] = {
      {k_stream, &k_stream_marks},
      {k_properties, &k_properties_marks},
  };
  for (const auto &[lf, marks] : fixtures) {
    // The third form puts a byte order mark in front. It takes up no column: the first dash of
    // k_properties is still at 1:1.
    for (const std::string &text : {std::string(lf), with_crlf(lf), "\xEF\xBB\xBF" + std::string(lf)}) {
      parsed p(text, ZARNEL_PARSE_POSITIONS);
      ASSERT_NE(p.doc, nullptr) << p.error;
      EXPECT_EQ(marks_of(p.doc), *marks);
    }
  }
}

// Found by fuzzing: the engine placed a tagged node past the last byte.
TEST(positions, a_node_placed_past_the_text) {
  // The literal is split after \xBF because a hex escape takes in all the hex digits that follow,
  // and the "0" would become part of it.
  parsed p(std::string(": [1,\xEF\xBB\xBF"
                       "0, !zzzziteral\n  blo taggzzzzzzzzzzzzzzzzzzzz !s"),
           ZARNEL_PARSE_POSITIONS);
  EXPECT_EQ(p.status, ZARNEL_ERR_PARSE);
}

TEST(positions, with_the_other_flags) {
  parsed p("base: &b {x: 1}\nprod:\n  <<: *b\n  y: 2\n",
           ZARNEL_PARSE_POSITIONS | ZARNEL_PARSE_MERGE_KEYS | ZARNEL_PARSE_UNIQUE_KEYS);
  ASSERT_NE(p.doc, nullptr) << p.error;
  // A merged pair stands where the pair it copies does.
  EXPECT_EQ(marks_of(p.doc), (std::vector<mark>{{"{}", 1, 1},
                                                {"base", 1, 1},
                                                {"{}", 1, 7},
                                                {"x", 1, 11},
                                                {"1", 1, 14},
                                                {"prod", 2, 1},
                                                {"{}", 3, 3},
                                                {"x", 1, 11},
                                                {"1", 1, 14},
                                                {"y", 4, 3},
                                                {"2", 4, 6}}));
}

TEST(positions, unsupported_without_the_flag_or_after_building) {
  unsigned line = 99, column = 99;
  for (uint32_t flags : {0u, ZARNEL_PARSE_MERGE_KEYS | ZARNEL_PARSE_UNIQUE_KEYS}) {
    parsed p("a: 1\n", flags);
    ASSERT_NE(p.doc, nullptr);
    EXPECT_EQ(zarnel_node_mark(zarnel_document_root(p.doc, 0), &line, &column), ZARNEL_ERR_UNSUPPORTED);
  }
  parsed p("a: 1\n", ZARNEL_PARSE_POSITIONS);
  ASSERT_NE(p.doc, nullptr);
  zarnel_node *root = zarnel_document_root(p.doc, 0);
  // Either output may be null, so a caller can ask for just the line or only whether there is a
  // position.
  EXPECT_EQ(zarnel_node_mark(root, nullptr, nullptr), ZARNEL_OK);
  zarnel_node *added = zarnel_node_new_scalar(p.doc, "2", 1, ZARNEL_STYLE_PLAIN);
  ASSERT_EQ(zarnel_node_map_set(root, "b", 1, added), ZARNEL_OK);
  // The document has positions, but this node came from a call and not from the text. Attaching it
  // does not give it one, and the parsed root beside it keeps its own.
  EXPECT_EQ(zarnel_node_mark(added, &line, &column), ZARNEL_ERR_UNSUPPORTED);
  EXPECT_EQ(zarnel_node_mark(root, &line, nullptr), ZARNEL_OK);
  EXPECT_EQ(line, 1u);
  // A null node is an argument error, which callers can tell apart from a node without a position.
  EXPECT_EQ(zarnel_node_mark(nullptr, &line, &column), ZARNEL_ERR_ARGUMENT);

  zarnel_document *built = zarnel_document_new();
  zarnel_node *scalar = zarnel_node_new_scalar(built, "x", 1, ZARNEL_STYLE_PLAIN);
  EXPECT_EQ(zarnel_node_mark(scalar, &line, &column), ZARNEL_ERR_UNSUPPORTED);
  zarnel_document_free(built);
}

}  // namespace
