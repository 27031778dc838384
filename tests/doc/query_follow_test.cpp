// Queries that see through aliases, and the messages the typed readers leave
// when they give no value.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "core/error.h"
#include "core/limits.h"
#include "doc/document.h"
#include "doc/parsed_doc.h"

namespace {

// An alias of node made through the building calls, `links` links from it.
zarnel_node *alias_chain(zarnel_document *doc, zarnel_node *node, uint32_t links) {
  for (uint32_t i = 0; i < links && node; ++i) node = zarnel_node_new_alias(doc, node, "c", 1);
  return node;
}

// Two built aliases made to refer to each other, as a store that breaks the
// order of targets could: the building calls alone cannot close a loop.
zarnel_node *alias_loop(zarnel_document *doc, zarnel_node *node) {
  zarnel_node *first = zarnel_node_new_alias(doc, node, "l", 1);
  zarnel_node *second = zarnel_node_new_alias(doc, first, "l", 1);
  if (!first || !second) return nullptr;
  doc->dom->nodes[first->index].count = second->index;
  return second;
}

const char k_text[] =
    "port: &p 8080\n"
    "ratio: &r 2.5\n"
    "debug: &d true\n"
    "host: &h localhost\n"
    "map: &m {a: 1}\n"
    "seq: &s [x, y]\n"
    "ref_port: *p\n"
    "ref_ratio: *r\n"
    "ref_debug: *d\n"
    "ref_host: *h\n"
    "ref_map: *m\n"
    "ref_seq: *s\n";

enum reader { read_int, read_float, read_bool };

const char *const k_unchanged = "unchanged";

struct reading {
  int status;
  double value;  // what out holds afterwards, or the sentinel 77 when untouched
  std::string message;
};

reading read_with(reader r, const zarnel_node *node, bool null_out = false) {
  zrn_error_set(zrn_tls_error(), 0, 0, 0, 0, "%s", k_unchanged);
  int64_t i = 77;
  double f = 77;
  int b = 77;
  reading out{};
  switch (r) {
    case read_int:
      out.status = zarnel_node_int(node, null_out ? nullptr : &i);
      out.value = static_cast<double>(i);
      break;
    case read_float:
      out.status = zarnel_node_float(node, null_out ? nullptr : &f);
      out.value = f;
      break;
    case read_bool:
      out.status = zarnel_node_bool(node, null_out ? nullptr : &b);
      out.value = b;
      break;
  }
  unsigned line = 9, column = 9;
  out.message = zarnel_last_error(&line, &column);
  EXPECT_EQ(line, 0u);
  EXPECT_EQ(column, 0u);
  return out;
}

// The readers against every shape a node can take, in a document that
// follows aliases. Each row names the node by its key, or a built one.
TEST(query_follow, readers_through_aliases_and_their_refusals) {
  parsed p(k_text, ZARNEL_SCHEMA_CORE12, ZARNEL_PARSE_FOLLOW_ALIASES);
  ASSERT_NE(p.doc(), nullptr);
  zarnel_node *port = p.get("port");
  zarnel_node *chain = alias_chain(p.doc(), p.get("ref_port"), 3);
  zarnel_node *longest = alias_chain(p.doc(), port, ZRN_ALIAS_CHAIN_MAX);
  zarnel_node *too_long = alias_chain(p.doc(), port, ZRN_ALIAS_CHAIN_MAX + 1);
  zarnel_node *loop = alias_loop(p.doc(), port);
  zarnel_node stale{p.doc(), 100000};
  ASSERT_TRUE(chain && longest && too_long && loop);
  const std::string chain_fault =
      "alias chain loops or is longer than " + std::to_string(ZRN_ALIAS_CHAIN_MAX);

  struct row {
    const char *what;
    const zarnel_node *node;
    reader r;
    int status;
    double value;
    std::string message;
  };
  const row rows[] = {
      {"plain int", port, read_int, ZARNEL_OK, 8080, k_unchanged},
      {"alias to int", p.get("ref_port"), read_int, ZARNEL_OK, 8080, k_unchanged},
      {"built chain to int", chain, read_int, ZARNEL_OK, 8080, k_unchanged},
      {"chain at the limit", longest, read_int, ZARNEL_OK, 8080, k_unchanged},
      {"chain past the limit", too_long, read_int, ZARNEL_ERR_PARSE, 77, chain_fault},
      {"loop", loop, read_int, ZARNEL_ERR_PARSE, 77, chain_fault},
      {"loop, float", loop, read_float, ZARNEL_ERR_PARSE, 77, chain_fault},
      {"loop, bool", loop, read_bool, ZARNEL_ERR_PARSE, 77, chain_fault},
      {"plain float", p.get("ratio"), read_float, ZARNEL_OK, 2.5, k_unchanged},
      {"alias to float", p.get("ref_ratio"), read_float, ZARNEL_OK, 2.5, k_unchanged},
      {"plain bool", p.get("debug"), read_bool, ZARNEL_OK, 1, k_unchanged},
      {"alias to bool", p.get("ref_debug"), read_bool, ZARNEL_OK, 1, k_unchanged},
      {"null handle", nullptr, read_int, ZARNEL_ERR_ARGUMENT, 77, "bad node handle"},
      {"stale handle", &stale, read_float, ZARNEL_ERR_ARGUMENT, 77, "bad node handle"},
      {"mapping", p.get("map"), read_int, ZARNEL_ERR_PARSE, 77, "not a scalar: a mapping"},
      {"alias to mapping", p.get("ref_map"), read_bool, ZARNEL_ERR_PARSE, 77, "not a scalar: a mapping"},
      {"alias to sequence", p.get("ref_seq"), read_float, ZARNEL_ERR_PARSE, 77, "not a scalar: a sequence"},
      {"text, int", p.get("host"), read_int, ZARNEL_ERR_PARSE, 77, "not an integer: 'localhost'"},
      {"alias to text, int", p.get("ref_host"), read_int, ZARNEL_ERR_PARSE, 77,
       "not an integer: 'localhost'"},
      {"text, float", p.get("ref_host"), read_float, ZARNEL_ERR_PARSE, 77, "not a float: 'localhost'"},
      {"text, bool", p.get("ref_host"), read_bool, ZARNEL_ERR_PARSE, 77, "not a boolean: 'localhost'"},
      {"int read as float", p.get("ref_port"), read_float, ZARNEL_ERR_PARSE, 77, "not a float: '8080'"},
      {"float read as int", p.get("ratio"), read_int, ZARNEL_ERR_PARSE, 77, "not an integer: '2.5'"},
  };
  for (const row &c : rows) {
    SCOPED_TRACE(c.what);
    const reading got = read_with(c.r, c.node);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.value, c.value);
    EXPECT_EQ(got.message, c.message);
  }
  const reading no_out = read_with(read_int, port, true);
  EXPECT_EQ(no_out.status, ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(no_out.message, "null output pointer");
}

// The messages name the text as found: cut at a character boundary after at
// most 40 bytes, control and invisible characters escaped. Each row is one
// item of a sequence, written as YAML.
TEST(query_follow, refusal_messages_show_the_text) {
  const std::string forty(40, 'a'), thirty_nine(39, 'a');
  struct row {
    std::string item;
    reader r;
    std::string message;
  };
  const row rows[] = {
      {forty, read_int, "not an integer: '" + forty + "'"},  // the limit itself: not cut
      {forty + "b", read_int, "not an integer: '" + forty + "...'"},
      // A two-byte character across the limit is left out whole.
      {thirty_nine + "\xC3\xA9z", read_bool, "not a boolean: '" + thirty_nine + "...'"},
      {"\"tab\\there\\nnul\\0del\\x7F\"", read_int, "not an integer: 'tab\\there\\nnul\\x00del\\x7F'"},
      {"\"next\\Nline\\u2028sep\"", read_float, "not a float: 'next\\xC2\\x85line\\xE2\\x80\\xA8sep'"},
      {"''", read_int, "not an integer: ''"},
      {"99999999999999999999", read_int, "integer out of range: '99999999999999999999'"},
      {"-9223372036854775809", read_int, "integer out of range: '-9223372036854775809'"},
      {"0x1FFFFFFFFFFFFFFFF", read_int, "integer out of range: '0x1FFFFFFFFFFFFFFFF'"},
      {"!!int 12abc", read_int, "not an integer: '12abc'"},
      {"!!int \"99999999999999999999\"", read_int, "integer out of range: '99999999999999999999'"},
      {"!!float 1.2.3", read_float, "not a float: '1.2.3'"},
      {"!!bool maybe", read_bool, "not a boolean: 'maybe'"},
      {"!!int {a: 1}", read_int, "not a scalar: a mapping"},  // a tag makes no collection a number
      {"!!float [1]", read_float, "not a scalar: a sequence"},
  };
  std::string text;
  for (const row &c : rows) text += "- " + c.item + "\n";
  parsed p(text, ZARNEL_SCHEMA_CORE12, ZARNEL_PARSE_FOLLOW_ALIASES);
  ASSERT_EQ(zarnel_node_seq_count(p.root()), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].item);
    const reading got = read_with(rows[i].r, zarnel_node_seq_at(p.root(), i));
    EXPECT_EQ(got.status, ZARNEL_ERR_PARSE);
    EXPECT_EQ(got.value, 77);
    EXPECT_EQ(got.message, rows[i].message);
  }
}

// Every query of an alias, with and without the flag.
TEST(query_follow, queries_of_an_alias) {
  const std::string text =
      "base: &b !x {port: 80, list: [1, 2]}\nword: &name 'text'\nref: *b\nref_word: *name\n";
  for (const bool follow : {false, true}) {
    SCOPED_TRACE(follow);
    parsed p(text, ZARNEL_SCHEMA_CORE12, follow ? ZARNEL_PARSE_FOLLOW_ALIASES : 0);
    zarnel_node *base = p.get("base"), *ref = p.get("ref"), *word = p.get("ref_word");
    ASSERT_TRUE(base && ref && word);
    size_t len = 9;
    EXPECT_EQ(zarnel_node_kind(ref), follow ? ZARNEL_NODE_MAPPING : ZARNEL_NODE_ALIAS);
    EXPECT_EQ(zarnel_node_tag_id(ref), follow ? ZARNEL_TAG_MAP : ZARNEL_TAG_STR);
    const char *tag = zarnel_node_tag(ref, &len);
    EXPECT_EQ(tag ? std::string(tag, len) : "(null)", follow ? "!x" : "(null)");
    EXPECT_EQ(value_of(ref), follow ? "(null)" : "b");
    EXPECT_EQ(value_of(word), follow ? "text" : "name");
    EXPECT_EQ(zarnel_node_style(word), follow ? ZARNEL_STYLE_SINGLE_QUOTED : 0);
    EXPECT_EQ(zarnel_node_map_count(ref), follow ? 2u : 0u);
    EXPECT_EQ(zarnel_node_children(ref, nullptr, 0), follow ? 4u : 0u);
    zarnel_node *key = nullptr, *value = nullptr;
    EXPECT_EQ(zarnel_node_map_at(ref, 1, &key, &value), follow ? 0 : -1);
    zarnel_node *list = zarnel_node_map_get(ref, "list", 4);
    EXPECT_EQ(list != nullptr, follow);
    if (follow) {
      EXPECT_EQ(value_of(key), "list");
      EXPECT_EQ(value, list);
      EXPECT_EQ(zarnel_node_seq_count(list), 2u);
    }
    // Identity, anchor and the alias's own link stay the alias's.
    EXPECT_NE(zarnel_node_id(ref), zarnel_node_id(base));
    EXPECT_EQ(zarnel_node_anchor(ref, &len), nullptr);
    EXPECT_EQ(zarnel_node_alias_target(ref), base);
    // An alias of a sequence item, followed or not.
    zarnel_node *item = zarnel_node_new_alias(p.doc(), zarnel_node_map_get(base, "list", 4), "i", 1);
    EXPECT_EQ(zarnel_node_seq_count(item), follow ? 2u : 0u);
    EXPECT_EQ(value_of(zarnel_node_seq_at(item, 1)), follow ? "2" : "(null)");
    // Building calls act on the alias itself.
    zarnel_node *extra = zarnel_node_new_scalar(p.doc(), "3", 1, ZARNEL_STYLE_PLAIN);
    EXPECT_EQ(zarnel_node_seq_add(item, extra), ZARNEL_ERR_ARGUMENT);
    EXPECT_EQ(zarnel_node_set_tag(item, "!t", 2), ZARNEL_ERR_ARGUMENT);
  }
}

// A chain that cannot be followed answers every query as a bad handle does.
TEST(query_follow, broken_chains_get_neutral_answers) {
  parsed p(k_text, ZARNEL_SCHEMA_CORE12, ZARNEL_PARSE_FOLLOW_ALIASES);
  zarnel_node *map = p.get("map");
  // A chain whose last link leads out of the store, as only a broken store has.
  zarnel_node *dangling = alias_chain(p.doc(), map, 2);
  ASSERT_NE(dangling, nullptr);
  p.doc()->dom->nodes[zarnel_node_alias_target(dangling)->index].count = ZRN_NONE;
  const std::string chain_fault =
      "alias chain loops or is longer than " + std::to_string(ZRN_ALIAS_CHAIN_MAX);
  const struct {
    zarnel_node *alias;
    std::string message;
  } cases[] = {
      {alias_loop(p.doc(), map), chain_fault},
      {alias_chain(p.doc(), map, ZRN_ALIAS_CHAIN_MAX + 1), chain_fault},
      {dangling, "alias refers to no node"},
  };
  for (const auto &[alias, message] : cases) {
    ASSERT_NE(alias, nullptr);
    SCOPED_TRACE(message);
    zrn_error_set(zrn_tls_error(), 0, 0, 0, 0, "%s", k_unchanged);
    size_t len = 9;
    zarnel_node *key = nullptr;
    EXPECT_EQ(zarnel_node_kind(alias), ZARNEL_NODE_INVALID);
    EXPECT_EQ(zarnel_last_error(nullptr, nullptr), message);
    EXPECT_EQ(zarnel_node_style(alias), 0);
    EXPECT_EQ(zarnel_node_tag_id(alias), ZARNEL_TAG_NONE);
    EXPECT_EQ(zarnel_node_value(alias, &len), nullptr);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(zarnel_node_tag(alias, nullptr), nullptr);
    EXPECT_EQ(zarnel_node_map_count(alias), 0u);
    EXPECT_EQ(zarnel_node_map_at(alias, 0, &key, nullptr), -1);
    EXPECT_EQ(zarnel_node_map_get(alias, "a", 1), nullptr);
    EXPECT_EQ(zarnel_node_seq_count(alias), 0u);
    EXPECT_EQ(zarnel_node_seq_at(alias, 0), nullptr);
    EXPECT_EQ(zarnel_node_children(alias, nullptr, 0), 0u);
    EXPECT_NE(zarnel_node_alias_target(alias), nullptr);
  }
}

// Without the flag an alias is what it was: its kind, its name, no value.
TEST(query_follow, without_the_flag_aliases_answer_for_themselves) {
  parsed p(k_text);
  zarnel_node *ref = p.get("ref_port");
  EXPECT_EQ(zarnel_node_kind(ref), ZARNEL_NODE_ALIAS);
  EXPECT_EQ(value_of(ref), "p");
  EXPECT_EQ(zarnel_node_tag_id(ref), ZARNEL_TAG_STR);
  EXPECT_EQ(zarnel_node_seq_count(p.get("ref_seq")), 0u);
  EXPECT_EQ(zarnel_node_map_get(p.get("ref_map"), "a", 1), nullptr);
  const reading got = read_with(read_int, ref);
  EXPECT_EQ(got.status, ZARNEL_ERR_PARSE);
  EXPECT_EQ(got.message, "not a scalar: an alias");
  EXPECT_EQ(read_with(read_int, zarnel_node_alias_target(ref)).status, ZARNEL_OK);
  // A built chain is not followed either.
  zarnel_node *chain = alias_chain(p.doc(), ref, 2);
  EXPECT_EQ(zarnel_node_kind(chain), ZARNEL_NODE_ALIAS);
  EXPECT_EQ(zarnel_node_alias_target(zarnel_node_alias_target(chain)), ref);
}

// Documents of a stream bind their anchors each in a range of ids of its
// own; an alias finds the node of its own document, also after earlier
// documents bound the same name or many others.
TEST(query_follow, aliases_find_the_anchor_of_their_own_document) {
  std::string text;
  const int docs = 40;
  for (int i = 0; i < docs; ++i) {
    text += "---\nfirst: &x v" + std::to_string(i) + "\n";
    for (int k = 0; k < i % 5 * 20; ++k)
      text += "k" + std::to_string(k) + ": &n" + std::to_string(k) + " 0\n";
    text += "own: &y" + std::to_string(i) + " w" + std::to_string(i) + "\nref: *x\nref_own: *y" +
            std::to_string(i) + "\n";
  }
  int status = -1;
  zarnel_document *doc = zarnel_parse(text.data(), text.size(), &status);
  ASSERT_EQ(status, ZARNEL_OK) << zarnel_last_error(nullptr, nullptr);
  ASSERT_EQ(zarnel_document_count(doc), size_t{docs});
  auto value_of = [](zarnel_node *alias) {
    size_t len = 0;
    const zarnel_node *target = zarnel_node_alias_target(alias);
    const char *v = target ? zarnel_node_value(target, &len) : nullptr;
    return v ? std::string(v, len) : std::string("(none)");
  };
  for (int i = 0; i < docs; ++i) {
    zarnel_node *root = zarnel_document_root(doc, size_t(i));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(value_of(zarnel_node_map_get(root, "ref", 3)), "v" + std::to_string(i));
    EXPECT_EQ(value_of(zarnel_node_map_get(root, "ref_own", 7)), "w" + std::to_string(i));
  }
  zarnel_document_free(doc);
}

}  // namespace
