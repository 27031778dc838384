// Documents built and edited through the interface must be written as text
// that reads back as the same graph: what cannot be written is refused by
// the call that brings it in, and the emitter places and names anchors so
// that every alias finds its own node.
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "random_builder.h"

namespace {

zarnel_node *scalar(zarnel_document *d, const std::string &text) {
  return zarnel_node_new_scalar(d, text.data(), text.size(), ZARNEL_STYLE_PLAIN);
}

// The alias is bound to the node, not to the name. The name is only a suggestion, which the
// emitter drops when the target's anchor is called something else.
zarnel_node *alias(zarnel_document *d, zarnel_node *target, const std::string &name) {
  return zarnel_node_new_alias(d, target, name.data(), name.size());
}

int anchor(zarnel_node *n, const std::string &name) {
  return zarnel_node_set_anchor(n, name.data(), name.size());
}

// MARK: the writable and the refused

struct anchor_case {
  // The length is given apart from the name because one case holds a zero byte. It counts bytes,
  // so an accented letter counts as two.
  const char *name;
  size_t len;
  int status;
};

// Each name is set on a node that already has an alias. The graph must round-trip whether the name
// is taken or refused, so a refusal may not spoil the node.
TEST(BuiltAnchor, NamesYamlCannotCarryAreRefused) {
  // Blanks, breaks, flow brackets, commas, control characters and ill-formed UTF-8 are refused
  // anywhere in a name. Other indicators such as '*' and '&' may stand inside it, and a colon may
  // stand anywhere but at the end.
  const anchor_case cases[] = {
      {"a", 1, ZARNEL_OK},          {"a:b*&!", 6, ZARNEL_OK},     {"\xc3\xa9t\xc3\xa9", 5, ZARNEL_OK},
      {"a b", 3, ZARNEL_ERR_ARGUMENT}, {"a\tb", 3, ZARNEL_ERR_ARGUMENT}, {"a\nb", 3, ZARNEL_ERR_ARGUMENT},
      {"a,b", 3, ZARNEL_ERR_ARGUMENT}, {"a[", 2, ZARNEL_ERR_ARGUMENT},   {"]", 1, ZARNEL_ERR_ARGUMENT},
      {"{a", 2, ZARNEL_ERR_ARGUMENT},  {"a}", 2, ZARNEL_ERR_ARGUMENT},   {"a\xff", 2, ZARNEL_ERR_ARGUMENT},
      {"a\x01", 2, ZARNEL_ERR_ARGUMENT}, {"a\x7f", 2, ZARNEL_ERR_ARGUMENT},
      {"a\xc2\x85", 3, ZARNEL_ERR_ARGUMENT},      // a line break on reading
      {"a\xe2\x80\xa8", 4, ZARNEL_ERR_ARGUMENT},  // U+2028
      {"\xef\xbb\xbf", 3, ZARNEL_ERR_ARGUMENT},   // byte order mark
      {"a\0b", 3, ZARNEL_ERR_ARGUMENT},
      {"a:", 2, ZARNEL_ERR_ARGUMENT},  // '*a:' would read as an alias and a ':'
      {":a", 2, ZARNEL_OK},
  };
  for (const anchor_case &c : cases) {
    SCOPED_TRACE(std::string(c.name, c.len));
    doc_ptr doc(zarnel_document_new());
    zarnel_node *seq = zarnel_node_new_sequence(doc.get());
    zarnel_node *x = scalar(doc.get(), "x");
    ASSERT_EQ(zarnel_node_seq_add(seq, x), ZARNEL_OK);
    ASSERT_EQ(zarnel_node_seq_add(seq, alias(doc.get(), x, "x")), ZARNEL_OK);
    ASSERT_EQ(zarnel_document_set_root(doc.get(), seq), ZARNEL_OK);
    EXPECT_EQ(zarnel_node_set_anchor(x, c.name, c.len), c.status);
    EXPECT_EQ(round_trip_fault(doc.get()), "");
    if (c.status != ZARNEL_OK) continue;
    // The alias was made with the name "x", yet it is written with the anchor's name: an anchor
    // set on the target wins.
    EXPECT_EQ(to_yaml(doc.get()), "- &" + std::string(c.name, c.len) + " x\n- *" + std::string(c.name, c.len) + "\n");
  }
}

// Every call here that takes text gets the same bad byte. The node x is used again after each
// refusal, so a failed call must leave it usable.
TEST(BuiltText, IllFormedUtf8IsRefusedWhereItComesIn) {
  const std::string bad = "a\xff";
  doc_ptr doc(zarnel_document_new());
  EXPECT_EQ(zarnel_node_new_scalar(doc.get(), bad.data(), bad.size(), ZARNEL_STYLE_DOUBLE_QUOTED), nullptr);
  // A constructor has no status to return, only null, so the reason has to come from the last
  // error.
  EXPECT_NE(std::strstr(zarnel_last_error(nullptr, nullptr), "UTF-8"), nullptr);
  zarnel_node *map = zarnel_node_new_mapping(doc.get());
  zarnel_node *x = scalar(doc.get(), "x");
  EXPECT_EQ(zarnel_node_map_add(map, bad.data(), bad.size(), x), ZARNEL_ERR_ENCODING);
  EXPECT_EQ(zarnel_node_map_set(map, bad.data(), bad.size(), x), ZARNEL_ERR_ENCODING);
  EXPECT_EQ(zarnel_node_set_tag(x, bad.data(), bad.size()), ZARNEL_ERR_ENCODING);
  // One buffer serves both builds. The first scalar covers the bad byte; the second takes just "a"
  // and leaves the bad byte to the tag, so each refusal has one cause.
  const std::string text = "a\xff!t";
  const zarnel_build_op bad_scalar[] = {{ZARNEL_BUILD_SCALAR, ZARNEL_STYLE_PLAIN, {}, 0, 2}};
  EXPECT_EQ(zarnel_document_build(doc.get(), bad_scalar, 1, text.data(), text.size()), ZARNEL_ERR_ENCODING);
  const zarnel_build_op bad_tag[] = {{ZARNEL_BUILD_SCALAR, ZARNEL_STYLE_PLAIN, {}, 0, 1},
                                     {ZARNEL_BUILD_TAG, 0, {}, 1, 2}};
  EXPECT_EQ(zarnel_document_build(doc.get(), bad_tag, 2, text.data(), text.size()), ZARNEL_ERR_ENCODING);
  // The map and x were never made a root, so a count of zero shows that neither failed build left
  // a document behind, not even the one whose scalar was good.
  EXPECT_EQ(zarnel_document_count(doc.get()), 0u);
}

// Several of these characters are refused in anchor names, which have no escapes. A scalar may
// hold them, and only the round trip is checked, not the spelling.
TEST(BuiltText, ControlsAndSpecialCharactersAreWrittenEscaped) {
  // Well-formed but unprintable: double quotes carry them.
  for (const std::string &text : {std::string("a\x01\x7f", 3), std::string("\0", 1), std::string("a\xc2\x80\xc2\x85"),
                                 std::string("\xef\xbb\xbf\xef\xbf\xbe\xef\xbf\xbf"), std::string("\xe2\x80\xa8")}) {
    doc_ptr doc(zarnel_document_new());
    zarnel_node *n = scalar(doc.get(), text);
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(zarnel_document_set_root(doc.get(), n), ZARNEL_OK);
    EXPECT_EQ(round_trip_fault(doc.get()), "");
  }
}

TEST(BuiltAlias, CarriesNoProperties) {
  doc_ptr doc(zarnel_document_new());
  zarnel_node *x = scalar(doc.get(), "x");
  zarnel_node *a = alias(doc.get(), x, "a");
  EXPECT_EQ(anchor(a, "b"), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_set_tag(a, "!t", 2), ZARNEL_ERR_ARGUMENT);
  // An empty name is accepted even here, unlike "b" above.
  EXPECT_EQ(anchor(a, ""), ZARNEL_OK);
}

// MARK: anchors the emitter places and names

struct layout_case {
  const char *what;
  // A plain function pointer, so the lambdas in the table must capture nothing.
  void (*build)(zarnel_document *);
  const char *yaml;
};

// Each builder must end up with a root set. An alias reads back as the latest anchor of its name
// written before it, and the expected names follow from that.
const layout_case k_layouts[] = {
    {"alias of a node without an anchor, named after the alias",
     [](zarnel_document *d) {
       zarnel_node *s = zarnel_node_new_sequence(d), *x = scalar(d, "x");
       zarnel_node_seq_add(s, x);
       zarnel_node_seq_add(s, alias(d, x, "a"));
       zarnel_document_set_root(d, s);
     },
     "- &a x\n- *a\n"},
    {"alias name taken by another anchor: a new name",
     [](zarnel_document *d) {
       // With x also named "a", the alias would find y, whose anchor comes later. So x gets the
       // new name "a1" and y keeps the one it was given.
       zarnel_node *s = zarnel_node_new_sequence(d), *x = scalar(d, "x"), *y = scalar(d, "y");
       anchor(y, "a");
       zarnel_node_seq_add(s, x);
       zarnel_node_seq_add(s, y);
       zarnel_node_seq_add(s, alias(d, x, "a"));
       zarnel_document_set_root(d, s);
     },
     "- &a1 x\n- &a y\n- *a1\n"},
    {"two anchors of one name: the one an alias would miss is renamed",
     [](zarnel_document *d) {
       // Both aliases come after both anchors, so "*a" can only mean q. The anchor of p is the one
       // renamed, together with its alias.
       zarnel_node *s = zarnel_node_new_sequence(d), *p = scalar(d, "p"), *q = scalar(d, "q");
       anchor(p, "a");
       anchor(q, "a");
       zarnel_node_seq_add(s, p);
       zarnel_node_seq_add(s, q);
       zarnel_node_seq_add(s, alias(d, p, "a"));
       zarnel_node_seq_add(s, alias(d, q, "a"));
       zarnel_document_set_root(d, s);
     },
     "- &a1 p\n- &a q\n- *a1\n- *a\n"},
    {"two anchors of one name that aliases tell apart by order stay as they are",
     [](zarnel_document *d) {
       // The first alias is written before q, when the latest "a" is still p, so no new name is
       // needed.
       zarnel_node *s = zarnel_node_new_sequence(d), *p = scalar(d, "p"), *q = scalar(d, "q");
       anchor(p, "a");
       anchor(q, "a");
       zarnel_node_seq_add(s, p);
       zarnel_node_seq_add(s, alias(d, p, "a"));
       zarnel_node_seq_add(s, q);
       zarnel_node_seq_add(s, alias(d, q, "a"));
       zarnel_document_set_root(d, s);
     },
     "- &a p\n- *a\n- &a q\n- *a\n"},
    {"anchored node moved after its alias: written at the alias",
     [](zarnel_document *d) {
       zarnel_node *s = zarnel_node_new_sequence(d), *m = zarnel_node_new_mapping(d);
       zarnel_node_map_add(m, "k", 1, scalar(d, "v"));
       anchor(m, "m");
       zarnel_node_seq_add(s, m);
       zarnel_node_seq_add(s, alias(d, m, "m"));
       // Deleting and adding again turns [m, *m] into [*m, m]. The first place reached gets the
       // full mapping and the second becomes the alias.
       zarnel_node_seq_del(s, 0);
       zarnel_node_seq_add(s, m);
       zarnel_document_set_root(d, s);
     },
     "- &m\n  k: v\n- *m\n"},
    {"anchored node deleted: kept, at its alias",
     [](zarnel_document *d) {
       zarnel_node *m = zarnel_node_new_mapping(d), *x = scalar(d, "x");
       anchor(x, "x");
       zarnel_node_map_add(m, "a", 1, x);
       zarnel_node_map_add(m, "b", 1, alias(d, x, "x"));
       zarnel_document_set_root(d, m);
       // The alias under "b" still refers to x after its own entry is gone, so x is written out
       // there with its anchor.
       zarnel_node_map_del(m, "a", 1);
     },
     "b: &x x\n"},
    {"alias as a key before its node",
     [](zarnel_document *d) {
       zarnel_node *m = zarnel_node_new_mapping(d), *k = scalar(d, "k");
       // The key is reached first, so k is written in full as a key and its own place under "b"
       // becomes the alias.
       zarnel_node_map_add_node(m, alias(d, k, "k"), scalar(d, "1"));
       zarnel_node_map_add(m, "b", 1, k);
       zarnel_document_set_root(d, m);
     },
     "&k k: 1\nb: *k\n"},
    {"alias inside its own node",
     [](zarnel_document *d) {
       zarnel_node *s = zarnel_node_new_sequence(d);
       // The sequence contains itself. Its anchor is written ahead of its items, so the alias
       // inside can already refer to it.
       zarnel_node_seq_add(s, alias(d, s, "s"));
       zarnel_document_set_root(d, s);
     },
     "&s\n- *s\n"},
};

void PrintTo(const layout_case &c, std::ostream *out) {
  *out << c.what;
}

class BuiltAnchors : public testing::TestWithParam<layout_case> {};

TEST_P(BuiltAnchors, AreWrittenSoEveryAliasFindsItsNode) {
  doc_ptr doc(zarnel_document_new());
  GetParam().build(doc.get());
  EXPECT_EQ(to_yaml(doc.get()), GetParam().yaml);
  EXPECT_EQ(round_trip_fault(doc.get()), "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, BuiltAnchors, testing::ValuesIn(k_layouts));

// Uses the third layout by index, so a row inserted before it changes what is tested. Canonical
// output numbers the anchors from a0 in the order written, whatever they were called.
TEST(BuiltAnchors, CanonicalOutputNumbersThePlannedNames) {
  doc_ptr doc(zarnel_document_new());
  k_layouts[2].build(doc.get());
  const zarnel_emit_options canonical = emit_options(true);
  EXPECT_EQ(to_yaml(doc.get(), &canonical), "---\n[&a0 \"p\", &a1 \"q\", *a0, *a1]\n");
}

// Each successful set_root here adds a document to the same handle: s is the first root and u the
// second. An alias may only refer to a node of its own document.
TEST(BuiltDocuments, AliasesDoNotReachAcrossDocuments) {
  doc_ptr doc(zarnel_document_new());
  zarnel_node *s = zarnel_node_new_sequence(doc.get()), *x = scalar(doc.get(), "x");
  ASSERT_EQ(zarnel_node_seq_add(s, x), ZARNEL_OK);
  ASSERT_EQ(zarnel_document_set_root(doc.get(), s), ZARNEL_OK);
  // A second document holding an alias into the first, directly or below.
  EXPECT_EQ(zarnel_document_set_root(doc.get(), alias(doc.get(), x, "x")), ZARNEL_ERR_ARGUMENT);
  // The alias sits one level below the root offered, so the check has to search the whole tree.
  zarnel_node *t = zarnel_node_new_sequence(doc.get());
  ASSERT_EQ(zarnel_node_seq_add(t, alias(doc.get(), s, "s")), ZARNEL_OK);
  EXPECT_EQ(zarnel_document_set_root(doc.get(), t), ZARNEL_ERR_ARGUMENT);
  // A node taken out of the first document is still reached by its alias there.
  ASSERT_EQ(zarnel_node_seq_add(s, alias(doc.get(), x, "x")), ZARNEL_OK);
  ASSERT_EQ(zarnel_node_seq_del(s, 0), ZARNEL_OK);
  // x is no longer an item of s, but the alias left in s still reaches it, so it counts as part of
  // the first document.
  EXPECT_EQ(zarnel_document_set_root(doc.get(), x), ZARNEL_ERR_ARGUMENT);
  zarnel_node *u = zarnel_node_new_sequence(doc.get());
  // An empty sequence is accepted as second root, so the refusals that follow come from the calls
  // that add to it.
  ASSERT_EQ(zarnel_document_set_root(doc.get(), u), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_seq_add(u, x), ZARNEL_ERR_ARGUMENT);
  zarnel_node *y = scalar(doc.get(), "y");
  ASSERT_EQ(zarnel_node_seq_add(u, y), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_seq_set(u, 0, alias(doc.get(), x, "x")), ZARNEL_ERR_ARGUMENT);
  zarnel_node *m = zarnel_node_new_mapping(doc.get());
  // m is placed in u before it gets any pairs. Later additions to it are thus checked against the
  // second document, for values and keys alike.
  ASSERT_EQ(zarnel_node_seq_add(u, m), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_map_add(m, "k", 1, alias(doc.get(), s, "s")), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_node_map_add_node(m, alias(doc.get(), s, "s"), scalar(doc.get(), "v")), ZARNEL_ERR_ARGUMENT);
  // Aliases within their own document are fine.
  EXPECT_EQ(zarnel_node_map_add(m, "k", 1, alias(doc.get(), y, "y")), ZARNEL_OK);
  EXPECT_EQ(round_trip_fault(doc.get()), "");
}

// The flow style of [q] and both uses of "a" must survive an edit made at the end: the output is
// the source plus one line.
TEST(ParsedDocuments, EditedElsewhereAreWrittenAsBefore) {
  // Redefined anchors that aliases resolve by order keep their names.
  const std::string text = "- &a p\n- *a\n- &a [q]\n- *a\n- k: &b v\n  l: *b\n";
  parsed_doc doc = parse_yaml(text);
  ASSERT_TRUE(doc);
  zarnel_node *root = zarnel_document_root(doc.get(), 0);
  ASSERT_EQ(zarnel_node_seq_add(root, scalar(doc.get(), "new")), ZARNEL_OK);
  EXPECT_EQ(to_yaml(doc.get()), text + "- new\n");
}

// MARK: random builds and edits

TEST(RandomBuilds, ReadBackAsTheSameGraph) {
  // The seeds are fixed and the engine's sequence is set by the standard, so the seed in a failure
  // message is enough to repeat that run. The first fault ends the loop.
  for (uint32_t seed = 1; seed <= 5000; ++seed) {
    random_builder b{std::mt19937(seed)};
    const std::string fault = b.run();
    ASSERT_EQ(fault, "") << "seed " << seed;
  }
}

}  // namespace
