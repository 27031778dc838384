// Building and editing documents: statuses, attachment, depth, the key index.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <vozarezaz.h>

#include "doc/dom.h"

namespace {

// Frees its document when the test leaves scope, also when an ASSERT returns early. The tests free
// documents, not single nodes.
struct doc_guard {
  zarnel_document *doc = zarnel_document_new();
  ~doc_guard() { zarnel_document_free(doc); }
};

// Passes the length explicitly, so an empty text is an ordinary input. The string is often a
// temporary that dies with the call, so tests that read the value later count on the node not
// pointing into it. Gives null where the library refuses the style.
zarnel_node *scalar(zarnel_document *doc, const std::string &text, int style = ZARNEL_STYLE_PLAIN) {
  return zarnel_node_new_scalar(doc, text.data(), text.size(), style);
}

// Builds the string from pointer and length, not up to a zero byte. A null value becomes "(null)",
// so a missing node shows up as a failed comparison instead of a crash.
std::string value_of(const zarnel_node *node) {
  size_t len = 0;
  const char *p = zarnel_node_value(node, &len);
  return p ? std::string(p, len) : "(null)";
}

// A chain of n nested sequences; *leaf gets the innermost.
zarnel_node *chain(zarnel_document *doc, int n, zarnel_node **leaf) {
  // Grows downwards: cur is the innermost sequence so far, and the loop starts at 1 because top is
  // already the first level. With n = 1 top and *leaf are the same node; with n = 2 *leaf is the
  // one child of top.
  zarnel_node *top = zarnel_node_new_sequence(doc), *cur = top;
  for (int i = 1; i < n; ++i) {
    zarnel_node *next = zarnel_node_new_sequence(doc);
    EXPECT_EQ(zarnel_node_seq_add(cur, next), ZARNEL_OK);
    cur = next;
  }
  *leaf = cur;
  return top;
}

// A node has at most one place, and a refused call must leave both sides as they were. The steps
// share a, b, x and y, so their order matters: x can go into b only after seq_set has pushed it
// out of a, and y only after seq_del.
TEST(edit, attachment_rules) {
  doc_guard g, other;
  zarnel_node *a = zarnel_node_new_sequence(g.doc), *b = zarnel_node_new_sequence(g.doc);
  zarnel_node *x = scalar(g.doc, "x");
  EXPECT_EQ(zarnel_node_seq_add(a, x), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_seq_add(b, x), ZARNEL_ERR_ARGUMENT);  // attached already
  zarnel_node *inner = zarnel_node_new_sequence(g.doc);
  EXPECT_EQ(zarnel_node_seq_add(a, inner), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_seq_add(inner, a), ZARNEL_ERR_ARGUMENT);  // into its own descendant
  EXPECT_EQ(zarnel_node_seq_add(a, a), ZARNEL_ERR_ARGUMENT);
  // The two items are x and inner; the refused adds around them left nothing behind.
  EXPECT_EQ(zarnel_node_seq_count(a), 2u);
  EXPECT_EQ(zarnel_node_seq_add(a, scalar(other.doc, "y")), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_seq_add(nullptr, x), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_seq_add(x, scalar(g.doc, "z")), ZARNEL_ERR_ARGUMENT);     // wrong kind
  // With two items the valid indexes are 0 and 1, so 2 is the first bad one: seq_set does not
  // append, and seq_del below refuses the same index.
  EXPECT_EQ(zarnel_node_seq_set(a, 2, scalar(g.doc, "z")), ZARNEL_ERR_ARGUMENT);  // bad index
  EXPECT_EQ(zarnel_node_seq_del(a, 2), ZARNEL_ERR_ARGUMENT);

  zarnel_node *y = scalar(g.doc, "y");
  EXPECT_EQ(zarnel_node_seq_set(a, 0, y), ZARNEL_OK);
  EXPECT_EQ(value_of(zarnel_node_seq_at(a, 0)), "y");
  EXPECT_EQ(zarnel_node_seq_add(b, x), ZARNEL_OK);  // the replaced item is detached
  // Takes out y, which leaves inner as the one item and frees y to be added to b.
  EXPECT_EQ(zarnel_node_seq_del(a, 0), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_seq_count(a), 1u);
  EXPECT_EQ(zarnel_node_seq_add(b, y), ZARNEL_OK);
  EXPECT_EQ(zarnel_document_set_root(g.doc, a), ZARNEL_OK);
  // Being a root counts as being attached, so the same node can't become a second root. The next
  // two calls fail for other reasons, a node of another document and a null node, and the count of
  // 1 shows that no failed call added a document.
  EXPECT_EQ(zarnel_document_set_root(g.doc, a), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_document_set_root(other.doc, b), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_document_set_root(g.doc, nullptr), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_document_count(g.doc), 1u);

  // Handles whose index no node has are refused by every building call.
  zarnel_node *live = zarnel_node_new_mapping(g.doc);
  // A copy of a real handle with only its index changed. Everything else in it still belongs to
  // g.doc, so a call can refuse it only by checking the index against the nodes that exist.
  zarnel_node stale = *live;
  stale.index = 1u << 30;
  zarnel_node *z = scalar(g.doc, "z");
  EXPECT_EQ(zarnel_node_seq_add(&stale, z), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_seq_add(b, &stale), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_seq_set(&stale, 0, z), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_seq_del(&stale, 0), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_map_add(&stale, "k", 1, z), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_map_set(live, "k", 1, &stale), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_map_add_node(live, &stale, z), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_map_del(&stale, "k", 1), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_set_tag(&stale, "!t", 2), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_new_alias(g.doc, &stale, "a", 1), nullptr);
  EXPECT_EQ(zarnel_document_set_root(g.doc, &stale), ZARNEL_ERR_ARGUMENT);
  // Two of the calls above gave live a usable "k" or z together with the bad handle. A count of 0
  // shows that neither left half a pair behind.
  EXPECT_EQ(zarnel_node_map_count(live), 0u);
}

TEST(edit, depth_limit) {
  doc_guard g;
  zarnel_node *leaf;
  // The chain is built while detached, where its length meets no limit: the adds inside chain()
  // must all succeed even for 1001 levels. The depth is judged when the chain becomes a root, and
  // there 1001 levels are refused and 1000 are taken.
  zarnel_node *deep = chain(g.doc, 1001, &leaf);
  EXPECT_EQ(zarnel_document_set_root(g.doc, deep), ZARNEL_ERR_DEPTH);
  zarnel_node *ok = chain(g.doc, 1000, &leaf);
  EXPECT_EQ(zarnel_document_set_root(g.doc, ok), ZARNEL_OK);
  // Counting the root as depth 0, the innermost of 1000 sequences is at depth 999, so an item in
  // it is at depth 1000 and still fits. An empty sequence fits there too, but an item inside that
  // one would be at 1001 and is refused.
  EXPECT_EQ(zarnel_node_seq_add(leaf, scalar(g.doc, "at 1000")), ZARNEL_OK);  // below depth 999
  zarnel_node *below = zarnel_node_seq_at(leaf, 0);
  zarnel_node *seq_leaf = zarnel_node_new_sequence(g.doc);
  EXPECT_EQ(zarnel_node_seq_add(leaf, seq_leaf), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_seq_add(seq_leaf, scalar(g.doc, "at 1001")), ZARNEL_ERR_DEPTH);
  EXPECT_EQ(value_of(below), "at 1000");
  zarnel_node *two;
  zarnel_node *pair = chain(g.doc, 2, &two);
  // Item 0 of the root is at depth 1, so the pair lands at depths 2 and 3, far from the limit.
  EXPECT_EQ(zarnel_node_seq_add(zarnel_node_seq_at(zarnel_document_root(g.doc, 0), 0), pair), ZARNEL_OK);
  zarnel_node *end;
  // The add must count the height of the whole chain, not just its top. Under the root the top is
  // at depth 1, so 1001 levels reach depth 1001 and fail, while 1000 levels end at 1000 and pass.
  EXPECT_EQ(zarnel_node_seq_add(zarnel_document_root(g.doc, 0), chain(g.doc, 1001, &end)), ZARNEL_ERR_DEPTH);
  EXPECT_EQ(zarnel_node_seq_add(zarnel_document_root(g.doc, 0), chain(g.doc, 1000, &end)), ZARNEL_OK);
}

// map_add refuses a key that is there, while map_set replaces its value or adds the pair. The
// steps build on one map, and the final count depends on all of them.
TEST(edit, mapping_keys) {
  doc_guard g;
  zarnel_node *map = zarnel_node_new_mapping(g.doc);
  zarnel_node *one = scalar(g.doc, "1");
  EXPECT_EQ(zarnel_node_map_add(map, "a", 1, one), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_map_add(map, "a", 1, scalar(g.doc, "2")), ZARNEL_ERR_PARSE);
  zarnel_node *three = scalar(g.doc, "3");
  // Replaces the value under the existing key, so the count stays 1 and the node one is detached
  // for the map_set of "b" below.
  EXPECT_EQ(zarnel_node_map_set(map, "a", 1, three), ZARNEL_OK);
  EXPECT_EQ(value_of(zarnel_node_map_get(map, "a", 1)), "3");
  EXPECT_EQ(zarnel_node_map_count(map), 1u);
  EXPECT_EQ(zarnel_node_map_set(map, "b", 1, one), ZARNEL_OK);  // the old value is detached, reusable
  EXPECT_EQ(zarnel_node_map_count(map), 2u);
  // The key is new, but one is now the value of "b", so the add fails because of its value.
  EXPECT_EQ(zarnel_node_map_add(map, "c", 1, one), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_map_count(map), 2u);  // no key left behind

  // Only scalar keys take part in duplicate checks, as in lookups.
  zarnel_node *seq_key = zarnel_node_new_sequence(g.doc);
  // The list holds the same text as the scalar key "a", and the alias below is named "a". Both are
  // still accepted as new keys, but a quoted scalar "a" is refused: style does not tell two scalar
  // keys apart.
  EXPECT_EQ(zarnel_node_seq_add(seq_key, scalar(g.doc, "a")), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_map_add_node(map, seq_key, scalar(g.doc, "by list")), ZARNEL_OK);
  zarnel_node *alias_key = zarnel_node_new_alias(g.doc, three, "a", 1);
  EXPECT_EQ(zarnel_node_map_add_node(map, alias_key, scalar(g.doc, "by alias")), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_map_add_node(map, scalar(g.doc, "a", ZARNEL_STYLE_DOUBLE_QUOTED), scalar(g.doc, "x")),
            ZARNEL_ERR_PARSE);
  EXPECT_EQ(zarnel_node_map_del(map, "zz", 2), ZARNEL_ERR_ARGUMENT);
  // Null key text is refused even with length 0, whereas "" with length 0 is a real key that can
  // be added, found and deleted below.
  EXPECT_EQ(zarnel_node_map_del(map, nullptr, 0), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_map_add(map, "", 0, scalar(g.doc, "empty")), ZARNEL_OK);
  EXPECT_EQ(value_of(zarnel_node_map_get(map, "", 0)), "empty");
  EXPECT_EQ(zarnel_node_map_del(map, "", 0), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_map_get(map, "", 0), nullptr);
  EXPECT_EQ(zarnel_node_map_del(map, "a", 1), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_map_get(map, "a", 1), nullptr);
  EXPECT_EQ(zarnel_node_map_add(map, "a", 1, three), ZARNEL_OK);  // removed value attaches again
  // The four pairs are "b", the list key, the alias key and "a", added again after its deletion.
  EXPECT_EQ(zarnel_node_map_count(map), 4u);
}

TEST(edit, nodes_properties_and_parsed_documents) {
  doc_guard g;
  // Styles 0 and 6 give no node, just as the build operations further down refuse them. The null
  // results are checked directly, since the constructors return a node and not a status.
  EXPECT_EQ(scalar(g.doc, "x", 0), nullptr);
  EXPECT_EQ(scalar(g.doc, "x", 6), nullptr);
  EXPECT_EQ(zarnel_node_new_scalar(g.doc, nullptr, 1, ZARNEL_STYLE_PLAIN), nullptr);
  EXPECT_EQ(zarnel_node_new_mapping(nullptr), nullptr);
  // The tag id follows the style as well as the text: plain 1 resolves to an integer, and the same
  // character in quotes is a string.
  EXPECT_EQ(zarnel_node_tag_id(scalar(g.doc, "1")), ZARNEL_TAG_INT);
  EXPECT_EQ(zarnel_node_tag_id(scalar(g.doc, "1", ZARNEL_STYLE_DOUBLE_QUOTED)), ZARNEL_TAG_STR);
  zarnel_node *n = zarnel_node_new_sequence(g.doc);
  EXPECT_EQ(zarnel_node_tag_id(n), ZARNEL_TAG_SEQ);
  EXPECT_EQ(zarnel_node_set_anchor(n, "anc", 3), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_set_tag(n, "!t", 2), ZARNEL_OK);
  size_t len = 0;
  const char *anchor = zarnel_node_anchor(n, &len);
  EXPECT_EQ(std::string(anchor, len), "anc");
  const char *tag = zarnel_node_tag(n, &len);
  EXPECT_EQ(std::string(tag, len), "!t");
  // An empty tag removes the one set before, so the query gives null. Null anchor text is
  // different: it is an argument error, not a removal.
  EXPECT_EQ(zarnel_node_set_tag(n, "", 0), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_tag(n, &len), nullptr);
  EXPECT_EQ(zarnel_node_set_anchor(n, nullptr, 0), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_set_anchor(nullptr, "a", 1), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_new_alias(g.doc, nullptr, "a", 1), nullptr);

  // Texts over the length limit are refused before a byte of them is read.
  const size_t too_long = size_t{ZARNEL_MAX_TEXT_LENGTH} + 1;
  EXPECT_EQ(zarnel_node_new_scalar(g.doc, "x", too_long, ZARNEL_STYLE_PLAIN), nullptr);
  EXPECT_EQ(zarnel_node_new_alias(g.doc, n, "x", too_long), nullptr);
  EXPECT_EQ(zarnel_node_set_tag(n, "x", too_long), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_set_anchor(n, "x", too_long), ZARNEL_ERR_ARGUMENT);
  zarnel_node *m = zarnel_node_new_mapping(g.doc);
  EXPECT_EQ(zarnel_node_map_add(m, "x", too_long, scalar(g.doc, "v")), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_map_count(m), 0u);

  const std::string text = "list:\n  - a\nother: []\n";
  zarnel_document *parsed = zarnel_parse(text.data(), text.size(), nullptr);
  const std::string simple = "list:\n  - a\nother:\n  - b\n";
  // Both texts give "list" with one item and "other" as a sequence, which is all the steps below
  // need. The strings are declared outside any branch, so whichever text was parsed outlives the
  // document.
  if (!parsed) parsed = zarnel_parse(simple.data(), simple.size(), nullptr);
  ASSERT_NE(parsed, nullptr);
  zarnel_node *root = zarnel_document_root(parsed, 0);
  zarnel_node *item = zarnel_node_seq_at(zarnel_node_map_get(root, "list", 4), 0);
  zarnel_node *other = zarnel_node_map_get(root, "other", 5);
  // Parsed nodes follow the same rules as built ones: the item still sits in "list", so it has to
  // be deleted there before "other" can take it.
  EXPECT_EQ(zarnel_node_seq_add(other, item), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_seq_del(zarnel_node_map_get(root, "list", 4), 0), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_seq_add(other, item), ZARNEL_OK);
  // The duplicate check must know keys that came from the parse, not only those added by calls.
  EXPECT_EQ(zarnel_node_map_add(root, "list", 4, scalar(parsed, "x")), ZARNEL_ERR_PARSE);
  EXPECT_EQ(zarnel_node_map_add(root, "new", 3, scalar(parsed, "x")), ZARNEL_OK);
  EXPECT_EQ(value_of(zarnel_node_map_get(root, "new", 3)), "x");
  // The parse's growth budget does not limit later edits.
  zarnel_node *many = zarnel_node_new_sequence(parsed);
  // ASSERT stops at the first refused item and prints its index, instead of reporting each later
  // one as well. The sequence stays detached until it is filled, then goes into the root with one
  // map_add.
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(zarnel_node_seq_add(many, scalar(parsed, "item")), ZARNEL_OK) << i;
  EXPECT_EQ(zarnel_node_map_add(root, "many", 4, many), ZARNEL_OK);
  zarnel_document_free(parsed);
}

// The key index against a plain walk of the pairs, over random adds, sets and deletes.
TEST(edit, key_index_agrees_with_a_linear_walk) {
  // The fixed seed makes each run take the same steps, so the round and step in a failure message
  // can be found again. Each step draws the key first and the action second; one more draw would
  // change the whole run.
  std::mt19937 random(12345);
  for (int round = 0; round < 20; ++round) {
    doc_guard g;
    zarnel_node *map = zarnel_node_new_mapping(g.doc);
    // Runs from 1 key in round 0 to 58 in round 19. With 400 steps on so few keys, adds meet
    // existing keys often and deletes hit, miss and free keys for reuse.
    const int keys = 1 + round * 3;
    for (int step = 0; step < 400; ++step) {
      const std::string key = "k" + std::to_string(random() % static_cast<unsigned>(keys));
      switch (random() % 5) {
        case 0:
          // The status is ignored because the key may be there already, which is a valid refusal.
          // The same holds for the delete of a key that may be absent.
          zarnel_node_map_add(map, key.data(), key.size(), scalar(g.doc, "v" + std::to_string(step)));
          break;
        case 1:
          // Unlike add, set has no valid way to fail here: it either replaces the value or appends
          // the pair.
          ASSERT_EQ(
              zarnel_node_map_set(map, key.data(), key.size(), scalar(g.doc, "s" + std::to_string(step))),
              ZARNEL_OK);
          break;
        case 2:
          zarnel_node_map_del(map, key.data(), key.size());
          break;
        case 3: {  // keys the index must never take: a sequence holding the text, and a quoted duplicate
          zarnel_node *seq = zarnel_node_new_sequence(g.doc);
          zarnel_node_seq_add(seq, scalar(g.doc, key));
          ASSERT_EQ(zarnel_node_map_add_node(map, seq, scalar(g.doc, "seq")), ZARNEL_OK);
          // If the key is absent this add succeeds, and the quoted key becomes an ordinary one
          // that lookups must find with the value "q". If it is present the add is refused.
          zarnel_node_map_add_node(map, scalar(g.doc, key, ZARNEL_STYLE_SINGLE_QUOTED), scalar(g.doc, "q"));
          break;
        }
        default:
          break;  // lookups only
      }
      // Probes the full key range after each step, not only the key just touched, so damage to
      // another entry shows at the step that caused it.
      for (int k = 0; k < keys; ++k) {
        const std::string probe = "k" + std::to_string(k);
        std::string walked = "(absent)";
        for (size_t i = 0, n = zarnel_node_map_count(map); i < n; ++i) {
          zarnel_node *kh = nullptr, *vh = nullptr;
          ASSERT_EQ(zarnel_node_map_at(map, i, &kh, &vh), 0);
          // The walk takes the first scalar key with the text and skips the sequence keys, which
          // is the rule the lookup has to match.
          if (zarnel_node_kind(kh) == ZARNEL_NODE_SCALAR && value_of(kh) == probe) {
            walked = value_of(vh);
            break;
          }
        }
        zarnel_node *found = zarnel_node_map_get(map, probe.data(), probe.size());
        // Both sides use "(absent)" for a missing key, so one comparison covers a wrong value, a
        // lost key and a deleted key that is still found.
        EXPECT_EQ(found ? value_of(found) : "(absent)", walked) << "round " << round << " step " << step;
      }
    }
  }
}

// offset and length select a slice of the text buffer handed to the build call: with "a1!t",
// offset 1 and length 1 is "1", and offset 2 and length 2 is "!t". Operations without text leave
// both at 0.
zarnel_build_op op(uint8_t type, uint32_t offset = 0, uint32_t length = 0,
                   uint8_t style = ZARNEL_STYLE_PLAIN) {
  zarnel_build_op o{};
  o.type = type;
  o.style = style;
  o.offset = offset;
  o.length = length;
  return o;
}

TEST(edit, build_operations) {
  const std::string text = "a1!t";
  // Inside a mapping the nodes are read in turn as key and value, so this is {a: 1}. The later
  // operation lists reuse its entries.
  const zarnel_build_op map_a1[] = {op(ZARNEL_BUILD_MAPPING), op(ZARNEL_BUILD_SCALAR, 0, 1),
                                    op(ZARNEL_BUILD_SCALAR, 1, 1), op(ZARNEL_BUILD_END)};
  doc_guard g;
  // Each successful build appends one document, so the roots below are numbered 0 to 3 in the
  // order of the calls.
  ASSERT_EQ(zarnel_document_build(g.doc, map_a1, 4, text.data(), text.size()), ZARNEL_OK);
  zarnel_node *one = zarnel_node_map_get(zarnel_document_root(g.doc, 0), "a", 1);
  EXPECT_EQ(zarnel_node_tag_id(one), ZARNEL_TAG_INT);
  zarnel_build_op quoted[4] = {map_a1[0], map_a1[1],
                               op(ZARNEL_BUILD_SCALAR, 1, 1, ZARNEL_STYLE_DOUBLE_QUOTED), map_a1[3]};
  ASSERT_EQ(zarnel_document_build(g.doc, quoted, 4, text.data(), text.size()), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_tag_id(zarnel_node_map_get(zarnel_document_root(g.doc, 1), "a", 1)), ZARNEL_TAG_STR);
  EXPECT_EQ(zarnel_document_count(g.doc), 2u);

  // A tag applies to a node that came before it. Placed between the opening and the end, it names
  // the still empty sequence.
  const zarnel_build_op tag_seq[] = {op(ZARNEL_BUILD_SEQUENCE), op(ZARNEL_BUILD_TAG, 2, 2),
                                     op(ZARNEL_BUILD_END)};
  ASSERT_EQ(zarnel_document_build(g.doc, tag_seq, 3, text.data(), text.size()), ZARNEL_OK);
  size_t len = 0;
  const char *tag = zarnel_node_tag(zarnel_document_root(g.doc, 2), &len);
  EXPECT_EQ(std::string(tag, len), "!t");

  // A whole collection can stand as a key: the sequence from its opening to its end is the key
  // [a], and the next scalar is its value.
  const zarnel_build_op key_list[] = {op(ZARNEL_BUILD_MAPPING),      op(ZARNEL_BUILD_SEQUENCE),
                                      op(ZARNEL_BUILD_SCALAR, 0, 1), op(ZARNEL_BUILD_END),
                                      op(ZARNEL_BUILD_SCALAR, 1, 1), op(ZARNEL_BUILD_END)};
  ASSERT_EQ(zarnel_document_build(g.doc, key_list, 6, text.data(), text.size()), ZARNEL_OK);
  zarnel_node *key = nullptr;
  ASSERT_EQ(zarnel_node_map_at(zarnel_document_root(g.doc, 3), 0, &key, nullptr), 0);
  EXPECT_EQ(zarnel_node_seq_count(key), 1u);

  // Each list is built on its own, and the rows come in near pairs. A tag after a root scalar is
  // accepted, but a second one is not. A tag after the end is accepted for an empty sequence and
  // refused for a mapping that holds a pair.
  const struct {
    std::vector<zarnel_build_op> ops;
    int status;
  } cases[] = {
      {{map_a1[0], map_a1[1], map_a1[2]}, ZARNEL_ERR_PARSE},                     // no end
      {{map_a1[0], map_a1[1], op(ZARNEL_BUILD_END)}, ZARNEL_ERR_PARSE},          // key without value
      {{op(ZARNEL_BUILD_SCALAR, 0, 1), op(ZARNEL_BUILD_TAG, 2, 2)}, ZARNEL_OK},  // a root's own tag
      {{op(ZARNEL_BUILD_SCALAR, 0, 1), op(ZARNEL_BUILD_TAG, 2, 2), op(ZARNEL_BUILD_TAG, 2, 2)},
       ZARNEL_ERR_PARSE},
      {{map_a1[0], map_a1[1], map_a1[2], map_a1[3], op(ZARNEL_BUILD_TAG, 2, 2)}, ZARNEL_ERR_PARSE},
      {{op(ZARNEL_BUILD_SEQUENCE), op(ZARNEL_BUILD_END), op(ZARNEL_BUILD_TAG, 2, 2)}, ZARNEL_OK},
      {{op(ZARNEL_BUILD_SCALAR, 0, 1), op(ZARNEL_BUILD_SCALAR, 0, 1)}, ZARNEL_ERR_PARSE},  // second root
      {{op(ZARNEL_BUILD_SCALAR, 3, 2)}, ZARNEL_ERR_PARSE},  // one byte past the buffer
      {{op(ZARNEL_BUILD_SCALAR, 0, 1, 0)}, ZARNEL_ERR_PARSE},
      {{op(ZARNEL_BUILD_SCALAR, 0, 1, 6)}, ZARNEL_ERR_PARSE},
      {{op(9)}, ZARNEL_ERR_PARSE},
      {{op(ZARNEL_BUILD_END)}, ZARNEL_ERR_PARSE},
      {{op(ZARNEL_BUILD_TAG, 2, 2)}, ZARNEL_ERR_PARSE},
  };
  // All rows use the same document, so a failed build must not change what the next one returns.
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(
        zarnel_document_build(g.doc, cases[i].ops.data(), cases[i].ops.size(), text.data(), text.size()),
        cases[i].status)
        << "case " << i;

  // None of the 1001 sequences is closed, which alone would be a parse error. The depth status
  // shows that the limit is noticed while the operations are read, before the missing ends.
  std::vector<zarnel_build_op> deep(1001, op(ZARNEL_BUILD_SEQUENCE));
  EXPECT_EQ(zarnel_document_build(g.doc, deep.data(), deep.size(), text.data(), text.size()),
            ZARNEL_ERR_DEPTH);
  // No operations at all is a parse error, while null pointers and a null document are argument
  // errors.
  EXPECT_EQ(zarnel_document_build(g.doc, map_a1, 0, text.data(), text.size()), ZARNEL_ERR_PARSE);
  EXPECT_EQ(zarnel_document_build(g.doc, nullptr, 1, text.data(), text.size()), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_document_build(g.doc, map_a1, 4, nullptr, 4), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_document_build(nullptr, map_a1, 4, text.data(), text.size()), ZARNEL_ERR_ARGUMENT);
  // The array has 4 entries, so the call has to refuse the count itself before it reads or
  // reserves anything for it.
  EXPECT_EQ(zarnel_document_build(g.doc, map_a1, size_t{1} << 60, text.data(), text.size()),
            ZARNEL_ERR_ARGUMENT);
}

}  // namespace

namespace {

// A mapping key as both building roads make it: a scalar (with a tag when
// tagged) or a sequence holding the text.
struct key_shape {
  // Wraps the scalar in a sequence. The style and the tag still belong to the scalar inside.
  bool sequence;
  // One of "", "a", "b" or "ab", the texts that text_offset can place in k_dup_text.
  const char *text;
  uint8_t style;
  bool tagged;
};

constexpr char k_dup_text[] = "ab!t";  // 'a' at 0, 'b' at 1, "!t" at 2

// The first character is enough: "b" starts at 1, while "a", "ab" and "" start at 0. For "" it
// reads the terminating zero, and the length of 0 makes the offset unimportant.
uint32_t text_offset(const char *text) {
  return text[0] == 'b' ? 1 : 0;
}

// The tag comes right after the scalar, so it lands on the scalar and not on a sequence around it.
// key_node sets it on the same node, which keeps the two roads comparable.
void key_ops(const key_shape &k, std::vector<zarnel_build_op> *ops) {
  const auto len = static_cast<uint32_t>(std::strlen(k.text));
  if (k.sequence) ops->push_back(op(ZARNEL_BUILD_SEQUENCE));
  ops->push_back(op(ZARNEL_BUILD_SCALAR, text_offset(k.text), len, k.style));
  if (k.tagged) ops->push_back(op(ZARNEL_BUILD_TAG, 2, 2));
  if (k.sequence) ops->push_back(op(ZARNEL_BUILD_END));
}

zarnel_node *key_node(zarnel_document *doc, const key_shape &k) {
  zarnel_node *s = scalar(doc, k.text, k.style);
  if (k.tagged) zarnel_node_set_tag(s, "!t", 2);
  if (!k.sequence) return s;
  zarnel_node *seq = zarnel_node_new_sequence(doc);
  zarnel_node_seq_add(seq, s);
  return seq;
}

}  // namespace

// Building a document in one call and adding pairs one by one refuse the
// same second keys: a scalar key whose text the mapping has, whatever its
// style or tag; keys that are collections are never compared.
TEST(edit, duplicate_keys_alike_when_built_and_when_added) {
  const struct {
    key_shape first, second;
    bool duplicate;
  } cases[] = {
      {{false, "a", ZARNEL_STYLE_PLAIN, false}, {false, "a", ZARNEL_STYLE_PLAIN, false}, true},
      {{false, "a", ZARNEL_STYLE_PLAIN, false}, {false, "a", ZARNEL_STYLE_DOUBLE_QUOTED, false}, true},
      {{false, "a", ZARNEL_STYLE_SINGLE_QUOTED, false}, {false, "a", ZARNEL_STYLE_LITERAL, false}, true},
      {{false, "a", ZARNEL_STYLE_PLAIN, false}, {false, "a", ZARNEL_STYLE_PLAIN, true}, true},
      {{false, "", ZARNEL_STYLE_PLAIN, false}, {false, "", ZARNEL_STYLE_DOUBLE_QUOTED, false}, true},
      {{false, "a", ZARNEL_STYLE_PLAIN, false}, {false, "b", ZARNEL_STYLE_PLAIN, false}, false},
      {{false, "a", ZARNEL_STYLE_PLAIN, false}, {false, "ab", ZARNEL_STYLE_PLAIN, false}, false},
      {{true, "a", ZARNEL_STYLE_PLAIN, false}, {true, "a", ZARNEL_STYLE_PLAIN, false}, false},
      {{true, "a", ZARNEL_STYLE_PLAIN, false}, {false, "a", ZARNEL_STYLE_PLAIN, false}, false},
      {{false, "a", ZARNEL_STYLE_PLAIN, false}, {true, "a", ZARNEL_STYLE_PLAIN, false}, false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const auto &c = cases[i];
    // Both roads must report a duplicate with the same status.
    const int expected = c.duplicate ? ZARNEL_ERR_PARSE : ZARNEL_OK;
    std::vector<zarnel_build_op> ops{op(ZARNEL_BUILD_MAPPING)};
    key_ops(c.first, &ops);
    // The values are "a" for the first pair and "b" for the second, as in the edited map below.
    ops.push_back(op(ZARNEL_BUILD_SCALAR, 0, 1));
    key_ops(c.second, &ops);
    ops.push_back(op(ZARNEL_BUILD_SCALAR, 1, 1));
    ops.push_back(op(ZARNEL_BUILD_END));
    doc_guard built;
    // The length 4 leaves out the terminating zero of k_dup_text.
    EXPECT_EQ(zarnel_document_build(built.doc, ops.data(), ops.size(), k_dup_text, 4), expected) << "case " << i;

    doc_guard edited;
    zarnel_node *map = zarnel_node_new_mapping(edited.doc);
    ASSERT_EQ(zarnel_node_map_add_node(map, key_node(edited.doc, c.first), scalar(edited.doc, "a")), ZARNEL_OK);
    EXPECT_EQ(zarnel_node_map_add_node(map, key_node(edited.doc, c.second), scalar(edited.doc, "b")), expected)
        << "case " << i;
    // The map has the text of the second key by now in either case: a duplicate equals the first
    // key, and any other was added just above. Rows with a sequence are left out, since the text
    // may then be there only inside a collection.
    if (!c.first.sequence && !c.second.sequence) {  // the text form, a plain key, meets a key it equals
      EXPECT_EQ(zarnel_node_map_add(map, c.second.text, std::strlen(c.second.text), scalar(edited.doc, "b")),
                ZARNEL_ERR_PARSE)
          << "case " << i;
    }
  }
}
