// Node queries and conversions, with the neutral answers for bad handles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/error.h"
#include "doc/document.h"
#include "doc/parse.h"
#include "doc/parsed_doc.h"
#include "support/counting_allocator.h"

namespace {

// Three ways for a handle to be bad: null, an index past the document's nodes, and no document at
// all. Each query must answer as if there were nothing there, and the typed readers must report an
// argument error.
TEST(query, bad_handles_get_neutral_answers) {
  parsed p("a: 1\n");
  // Built by hand from a document and a node index; the small text has nowhere near 1000 nodes.
  zarnel_node stale{p.doc(), 1000};
  zarnel_node orphan{nullptr, 0};
  for (const zarnel_node *h : std::initializer_list<const zarnel_node *>{nullptr, &stale, &orphan}) {
    // Starts at a nonzero length so that the 0 checked below must have been written by the call.
    size_t len = 9;
    int64_t i = 5;
    double f = 5;
    int b = 5;
    zarnel_node *k = nullptr;
    EXPECT_EQ(zarnel_node_kind(h), ZARNEL_NODE_INVALID);
    EXPECT_EQ(zarnel_node_style(h), 0);
    EXPECT_EQ(zarnel_node_tag_id(h), ZARNEL_TAG_NONE);
    EXPECT_EQ(zarnel_node_value(h, &len), nullptr);
    EXPECT_EQ(len, 0u);
    // Set again because the call before left 0, which would hide a tag query that writes nothing.
    len = 9;
    EXPECT_EQ(zarnel_node_tag(h, &len), nullptr);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(zarnel_node_anchor(h, nullptr), nullptr);
    EXPECT_EQ(zarnel_node_int(h, &i), ZARNEL_ERR_ARGUMENT);
    EXPECT_EQ(zarnel_node_float(h, &f), ZARNEL_ERR_ARGUMENT);
    EXPECT_EQ(zarnel_node_bool(h, &b), ZARNEL_ERR_ARGUMENT);
    EXPECT_EQ(zarnel_node_alias_target(h), nullptr);
    EXPECT_EQ(zarnel_node_seq_count(h), 0u);
    EXPECT_EQ(zarnel_node_seq_at(h, 0), nullptr);
    EXPECT_EQ(zarnel_node_map_count(h), 0u);
    EXPECT_EQ(zarnel_node_map_at(h, 0, &k, nullptr), -1);
    EXPECT_EQ(zarnel_node_map_get(h, "a", 1), nullptr);
    EXPECT_EQ(zarnel_node_children(h, &k, 1), 0u);
  }
  EXPECT_EQ(zarnel_node_id(nullptr), 0xFFFFFFFFu);
  // The id is the handle's own index and is given even where no such node exists; only null gets
  // the all-ones value.
  EXPECT_EQ(zarnel_node_id(&stale), 1000u);
  int64_t i;
  // A good node with nowhere to put the result is an argument error too.
  EXPECT_EQ(zarnel_node_int(p.get("a"), nullptr), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_int(p.get("a"), &i), ZARNEL_OK);
  EXPECT_EQ(zarnel_tag_uri(11), nullptr);
  EXPECT_STREQ(zarnel_tag_uri(0), "tag:yaml.org,2002:str");
}

// Parsed without the follow flag, so the alias at the end answers for itself.
TEST(query, texts_styles_tags_and_anchors) {
  parsed p("empty: ''\nplain: &p v\nquoted: \"q\"\nlocal: !x t\nmap: !x\n  k: v\nref: *p\n");
  size_t len = 9;
  // An empty text is a non-null pointer with length 0. Null is kept for nodes that have no text,
  // such as the mapping below.
  EXPECT_STREQ(zarnel_node_value(p.get("empty"), &len), "");
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(zarnel_node_value(p.get("map"), &len), nullptr);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(zarnel_node_style(p.get("quoted")), ZARNEL_STYLE_DOUBLE_QUOTED);
  EXPECT_EQ(zarnel_node_style(p.get("plain")), ZARNEL_STYLE_PLAIN);
  const char *anchor = zarnel_node_anchor(p.get("plain"), &len);
  EXPECT_EQ(std::string(anchor, len), "p");
  // Only a tag written in the text is returned here; this scalar has an anchor but no tag.
  EXPECT_EQ(zarnel_node_tag(p.get("plain"), nullptr), nullptr);
  const char *tag = zarnel_node_tag(p.get("local"), &len);
  EXPECT_EQ(std::string(tag, len), "!x");
  // The local tag !x leaves a scalar without a known tag id, while the mapping that carries the
  // same tag still reports the mapping id.
  EXPECT_EQ(zarnel_node_tag_id(p.get("local")), ZARNEL_TAG_NONE);
  EXPECT_EQ(zarnel_node_tag_id(p.get("map")), ZARNEL_TAG_MAP);
  zarnel_node *ref = p.get("ref");
  EXPECT_EQ(zarnel_node_kind(ref), ZARNEL_NODE_ALIAS);
  // An alias's value is the name it refers to, without the asterisk.
  EXPECT_EQ(value_of(ref), "p");
  EXPECT_EQ(zarnel_node_id(zarnel_node_alias_target(ref)), zarnel_node_id(p.get("plain")));
  EXPECT_EQ(zarnel_node_alias_target(p.get("plain")), nullptr);
}

TEST(query, conversions_by_tag_and_schema) {
  const std::string text =
      "- 010\n- 0o17\n- 0x1F\n- -12\n- !!int abc\n- 2.5\n- .inf\n- off\n- 'true'\n- TRUE\n- !!bool maybe\n"
      "- yEs\n- !!bool No\n- 99999999999999999999\n";
  // The enumerators number the items in the order of the text above, so a new item needs its name
  // at the same position.
  enum { i010, i0o17, i0x1f, ineg, iabc, f25, finf, boff, bquoted, bTRUE, bmaybe, byes, bNo, ibig };
  for (uint32_t schema : {uint32_t{ZARNEL_SCHEMA_CORE12}, uint32_t{ZARNEL_SCHEMA_COMPAT11}}) {
    const bool compat = schema == ZARNEL_SCHEMA_COMPAT11;
    parsed p(text, schema);
    auto item = [&](int i) { return zarnel_node_seq_at(p.root(), static_cast<size_t>(i)); };
    int64_t v = 0;
    // 010 is octal 8 under 1.1 and decimal 10 under the core schema.
    EXPECT_EQ(zarnel_node_int(item(i010), &v), ZARNEL_OK);
    EXPECT_EQ(v, compat ? 8 : 10);
    if (!compat) {  // YAML 1.1 has no 0o prefix and reads 0o17 as a string
      EXPECT_EQ(zarnel_node_int(item(i0o17), &v), ZARNEL_OK);
      EXPECT_EQ(v, 15);
    }
    EXPECT_EQ(zarnel_node_int(item(i0x1f), &v), ZARNEL_OK);
    EXPECT_EQ(v, 31);
    EXPECT_EQ(zarnel_node_int(item(ineg), &v), ZARNEL_OK);
    EXPECT_EQ(v, -12);
    // The !!int tag does not make a number of abc: the text still has to read as one.
    EXPECT_EQ(zarnel_node_int(item(iabc), &v), ZARNEL_ERR_PARSE);
    // Twenty nines lie beyond the largest int64_t, 9223372036854775807; the reader refuses them
    // instead of wrapping or clamping.
    EXPECT_EQ(zarnel_node_int(item(ibig), &v), ZARNEL_ERR_PARSE);
    // A float is not cut down to an integer: 2.5 is refused, not read as 2.
    EXPECT_EQ(zarnel_node_int(item(f25), &v), ZARNEL_ERR_PARSE);
    double d = 0;
    EXPECT_EQ(zarnel_node_float(item(f25), &d), ZARNEL_OK);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(zarnel_node_float(item(finf), &d), ZARNEL_OK);
    EXPECT_TRUE(d > 1e308);
    int b = 7;
    // Quotes make it a string, so the word true inside them is no boolean.
    EXPECT_EQ(zarnel_node_bool(item(bquoted), &b), ZARNEL_ERR_PARSE);
    EXPECT_EQ(zarnel_node_bool(item(bTRUE), &b), ZARNEL_OK);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(zarnel_node_bool(item(bmaybe), &b), ZARNEL_ERR_PARSE);
    // With an explicit !!bool tag, No is accepted under both schemas; maybe, tagged the same way,
    // is not a boolean word and fails.
    EXPECT_EQ(zarnel_node_bool(item(bNo), &b), ZARNEL_OK);
    EXPECT_EQ(b, 0);
    if (compat) {  // YAML 1.1 tags these bool
      EXPECT_EQ(zarnel_node_bool(item(boff), &b), ZARNEL_OK);
      EXPECT_EQ(b, 0);
      EXPECT_EQ(zarnel_node_bool(item(byes), &b), ZARNEL_OK);
      EXPECT_EQ(b, 1);
    } else {
      EXPECT_EQ(zarnel_node_bool(item(byes), &b), ZARNEL_ERR_PARSE);
    }
  }
}

// The mapping holds six pairs: seq, a twice, a key that is itself a sequence, 1 and "2".
// Duplicates are kept as pairs of their own.
TEST(query, sequences_mappings_and_children) {
  parsed p(
      "seq:\n  - a\n  - b\n  - c\n  - d\n  - e\na: 1\na: 2\n? - k\n: list key\n1: plain one\n\"2\": quoted "
      "two\n");
  zarnel_node *seq = p.get("seq");
  ASSERT_EQ(zarnel_node_seq_count(seq), 5u);
  EXPECT_EQ(value_of(zarnel_node_seq_at(seq, 4)), "e");
  EXPECT_EQ(zarnel_node_seq_at(seq, 5), nullptr);
  zarnel_node *out[2] = {nullptr, nullptr};
  // The result is the full number of children, even when the array has room for fewer: two handles
  // are written and 5 is returned. A null array with room 0 just asks for the count.
  EXPECT_EQ(zarnel_node_children(seq, out, 2), 5u);
  EXPECT_EQ(value_of(out[1]), "b");
  EXPECT_EQ(zarnel_node_children(seq, nullptr, 0), 5u);
  EXPECT_EQ(zarnel_node_children(zarnel_node_seq_at(seq, 0), out, 2), 0u);
  EXPECT_EQ(zarnel_node_seq_count(p.root()), 0u);

  EXPECT_EQ(value_of(p.get("a")), "1");  // the first of duplicate keys
  // Keys are matched by their text, whatever their tag or quoting: the plain 1, an integer, and
  // the quoted "2" are both found.
  EXPECT_EQ(value_of(p.get("1")), "plain one");
  EXPECT_EQ(value_of(p.get("2")), "quoted two");
  EXPECT_EQ(p.get("k"), nullptr);  // keys that are collections are never matched
  EXPECT_EQ(p.get("- k"), nullptr);
  EXPECT_EQ(p.get("absent"), nullptr);
  EXPECT_EQ(zarnel_node_map_get(p.root(), nullptr, 0), nullptr);

  const size_t pairs = zarnel_node_map_count(p.root());
  EXPECT_EQ(pairs, 6u);
  // Each pair counts as two children, its key and its value, hence 12 for six pairs.
  EXPECT_EQ(zarnel_node_children(p.root(), nullptr, 0), 12u);
  // Either output may be null when the caller does not want it.
  EXPECT_EQ(zarnel_node_map_at(p.root(), 0, nullptr, nullptr), 0);
  zarnel_node *key = nullptr, *value = nullptr;
  // Lookup by position reaches what lookup by key does not: pair 0 is seq, 1 is the first a, and 2
  // is the second a with value 2.
  EXPECT_EQ(zarnel_node_map_at(p.root(), 2, &key, &value), 0);
  EXPECT_EQ(value_of(key), "a");
  EXPECT_EQ(value_of(value), "2");
  // Valid positions end at pairs - 1, so the count itself is already out of range.
  EXPECT_EQ(zarnel_node_map_at(p.root(), pairs, &key, &value), -1);
  EXPECT_EQ(zarnel_node_map_count(seq), 0u);
}

// Every query hands out the node's one handle, so repeated lookups cost no
// memory; nodes made by editing, and nodes past the first chunks, alike.
TEST(query, one_handle_per_node_from_every_query) {
  std::string text = "base: &b {port: 80}\nlist: [x, *b]\n";
  for (int i = 0; i < 700; ++i) text += "k" + std::to_string(i) + ": " + std::to_string(i) + "\n";
  parsed p(text);
  zarnel_node *root = p.root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(p.root(), root);
  zarnel_node *base = p.get("base"), *list = p.get("list");
  ASSERT_NE(base, nullptr);
  zarnel_node *key = nullptr, *value = nullptr;
  ASSERT_EQ(zarnel_node_map_at(root, 0, &key, &value), 0);
  EXPECT_EQ(value, base);
  zarnel_node *children[4] = {};
  // Keys and values alternate in document order, so children[1] is the value of base and
  // children[3] that of list. Only four are written, though the count returned covers all 702
  // pairs, 1404 in all.
  ASSERT_EQ(zarnel_node_children(root, children, 4), 2u * zarnel_node_map_count(root));
  EXPECT_EQ(children[0], key);
  EXPECT_EQ(children[1], base);
  EXPECT_EQ(children[3], list);
  // The alias has a handle of its own; its target is the very handle that the lookup of base
  // returned.
  zarnel_node *alias = zarnel_node_seq_at(list, 1);
  EXPECT_EQ(zarnel_node_alias_target(alias), base);
  EXPECT_EQ(zarnel_node_seq_at(list, 1), alias);
  EXPECT_NE(zarnel_node_seq_at(list, 0), alias);

  // Distinct nodes, distinct handles, each naming its own node.
  std::vector<zarnel_node *> seen;
  for (size_t i = 0; i < 700; ++i) {
    const std::string k = "k" + std::to_string(i);
    zarnel_node *v = zarnel_node_map_get(root, k.data(), k.size());
    ASSERT_EQ(value_of(v), std::to_string(i));
    EXPECT_EQ(zarnel_node_map_get(root, k.data(), k.size()), v);
    seen.push_back(v);
  }
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]);

  zarnel_node *added = zarnel_node_new_scalar(p.doc(), "new", 3, ZARNEL_STYLE_PLAIN);
  // The handle made before the node joined the mapping is the one a lookup returns afterwards.
  ASSERT_EQ(zarnel_node_map_add(root, "added", 5, added), ZARNEL_OK);
  EXPECT_EQ(p.get("added"), added);
  EXPECT_EQ(value_of(added), "new");
}

// A handle that cannot be allocated is a failure, never a success with null
// handles. Handles come in chunks, one per run of nodes, so the mapping is
// large enough for its later pairs to need a chunk that cannot be had.
TEST(query, failed_handle_allocation_is_reported) {
  std::string text;
  // 600 pairs make 1200 keys and values, plus the root.
  for (int i = 0; i < 600; ++i) text += "k" + std::to_string(i) + ": " + std::to_string(i) + "\n";
  CountingAllocator counting(-1);
  // Run only to learn how many allocations a parse of this text makes.
  zarnel_document_free(zrn_parse_impl(&counting.alloc, text.data(), text.size(), nullptr, false, nullptr));
  // Enough for the parse, the handle pool with its first block and directory, and one child cache.
  CountingAllocator fa(counting.allocations + 4);
  // The same text parsed in the same way uses up the counted part of the budget and leaves four
  // allocations for the queries. A change in how handles or child caches are allocated has to be
  // matched in that number.
  zarnel_document *doc = zrn_parse_impl(&fa.alloc, text.data(), text.size(), nullptr, false, nullptr);
  ASSERT_NE(doc, nullptr);
  zarnel_node *root = zarnel_document_root(doc, 0);
  ASSERT_NE(root, nullptr);
  zarnel_node *key = nullptr;
  int r = 0;
  // All the work is in the condition, which stops at the first nonzero result. Every index is
  // within the mapping, so the -1 for a bad position cannot be what ends the loop.
  for (size_t i = 0; i < 600 && (r = zarnel_node_map_at(root, i, &key, nullptr)) == 0; ++i) {
  }
  EXPECT_EQ(r, ZARNEL_ERR_NOMEM);
  // Cleared so that the message checked below comes from the children query and not from the loop
  // above.
  zrn_error_set(zrn_tls_error(), 0, 0, 0, 0, "%s", "");
  // Room for all 600 * 2 children, so a result of 0 is not due to a short array. As 0 is also the
  // answer for a node without children, the message is what marks the failure.
  std::vector<zarnel_node *> out(1200);
  EXPECT_EQ(zarnel_node_children(root, out.data(), out.size()), 0u);
  EXPECT_STREQ(zarnel_last_error(nullptr, nullptr), "out of memory");
  // The key is in the mapping, as its last pair; null here means that the handle for its value
  // could not be allocated.
  EXPECT_EQ(zarnel_node_map_get(root, "k599", 4), nullptr);
  zarnel_document_free(doc);
}

}  // namespace
