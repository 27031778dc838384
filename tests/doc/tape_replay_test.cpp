// Tapes written by hand replayed into the node store: each record kind,
// what it refers to, and the records a replay refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/dom_ytape.h"
#include "doc/parse.h"
#include "store_support.h"

namespace {

// Top byte of a long reference: the low bits hold the length and the next word holds the text's
// address. `k_long, 0` is thus the empty reference, which the replay takes, while a length of 3
// with a null address is refused.
constexpr uint64_t k_long = uint64_t{0xFF} << 56;

// `bits` must stay below bit 56, or it would change the kind in the top byte.
uint64_t head(uint8_t kind, uint64_t bits = 0) {
  return (uint64_t{kind} << 56) | bits;
}
// Length in the upper half, offset into the source in the lower: `short_ref(5, 3)` is the three
// bytes from offset 5. A length of 2^24 or more would spill into the top byte, where the kind of
// word is told.
uint64_t short_ref(uint64_t offset, uint64_t len) {
  return (len << 32) | offset;
}
uint64_t address(const void *p) {
  return reinterpret_cast<uintptr_t>(p);
}

// A stream start and a document start; `k_stream_end` closes them in reverse order, document
// first.
const std::vector<uint64_t> k_stream_start = {head(ZRN_YT_EVENT, 1), head(ZRN_YT_EVENT, 3)};
const std::vector<uint64_t> k_stream_end = {head(ZRN_YT_EVENT, 4), head(ZRN_YT_EVENT, 2)};

// Wraps `inner` in an opening and a closing record of three words each, a head and an empty long
// reference. The closing kind is one above the opening: 5 and 6 for a sequence, 7 and 8 for a
// mapping.
std::vector<uint64_t> collection(unsigned kind, std::vector<uint64_t> inner) {
  std::vector<uint64_t> words = {head(ZRN_YT_PROPS, kind), k_long, 0};
  words.insert(words.end(), inner.begin(), inner.end());
  words.insert(words.end(), {head(ZRN_YT_PROPS, kind + 1), k_long, 0});
  return words;
}

std::vector<uint64_t> document(std::vector<uint64_t> inner) {
  std::vector<uint64_t> words = k_stream_start;
  words.insert(words.end(), inner.begin(), inner.end());
  words.insert(words.end(), k_stream_end.begin(), k_stream_end.end());
  return words;
}

// The result stays -1 and the store null when the builder cannot be set up or the replay fails, so
// tests check `result` before touching `store`.
struct replayed {
  int result = -1;
  store_ptr store;
};

// Runs one tape through a fresh builder. The tape only borrows `words` and `text`; spans outside
// the arena still point into `text` afterwards, so the caller keeps it alive as long as it reads
// the store's text.
replayed replay(const std::string &text, std::vector<uint64_t> words, bool compat11 = false) {
  zrn_ytape tape{};
  tape.words = words.data();
  tape.count = tape.cap = static_cast<uint32_t>(words.size());
  tape.source = text.data();
  tape.source_len = text.size();
  tape.flow_limit = 1000;
  zrn_dom_builder builder;
  replayed out;
  if (zrn_parse_builder_init(&builder, &zrn_system_allocator, compat11 ? &k_compat11 : &k_core12, false,
                             text.data(), text.size()) < 0)
    return out;
  out.result = dom_from_ytape(&builder, &tape);
  // A builder ends in one of two ways: abandoned after a failed replay, or settled into a store
  // that `out` then owns.
  if (out.result < 0) {
    zrn_dom_builder_abandon(&builder);
    return out;
  }
  out.store.reset(zrn_parse_builder_settle(&builder));
  return out;
}

const zrn_node &root(const replayed &r) {
  return r.store->nodes[r.store->roots[0]];
}
// Follows `i` sibling links from the first child without a bounds check, so tests assert the count
// first. A mapping's keys and values alternate: child 3 is the second pair's value.
const zrn_node &child(const replayed &r, const zrn_node &parent, int i) {
  uint32_t at = parent.kids.first;
  while (i--) at = r.store->nodes[at].next_sibling;
  return r.store->nodes[at];
}

TEST(tape_replay, an_empty_tape_builds_an_empty_store) {
  replayed r = replay("", {});
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.store->node_count, 0u);
  EXPECT_EQ(r.store->root_count, 0u);
}

TEST(tape_replay, malformed_records_fail_the_replay) {
  const std::string text = "a b";
  // Offsets are measured against the three bytes of "a b": `short_ref(2, 5)` would end at 7. The
  // pair record near the end has the form of an alias value, as in the alias test below, but
  // nothing on its tape has bound anchor one.
  const std::vector<std::vector<uint64_t>> tapes = {
      {0},                                     // top byte 0 is no record
      {head(8)},                               // nor is 8
      document({head(ZRN_YT_PROPS, 9)}),       // a scalar's head with its value reference missing
      {head(ZRN_YT_EVENT, 1), head(ZRN_YT_EVENT, 3), head(ZRN_YT_PROPS, 9)},  // the tape ends after the head
      document({head(ZRN_YT_PROPS, 9), head(0x12)}),                            // a reference of kind 0x12
      document({head(ZRN_YT_PROPS, 9), short_ref(2, 5)}),                       // a text past the source
      {head(ZRN_YT_EVENT, 1), head(ZRN_YT_EVENT, 3), head(ZRN_YT_PROPS, 9), k_long | 3},  // a long reference without its address
      document({head(ZRN_YT_PROPS, 9), k_long | 3, 0}),                         // ... or with a null one
      document({head(ZRN_YT_ITEM, short_ref(1, 9))}),                           // a compact text past the source
      document({head(ZRN_YT_FLOW), short_ref(0, 3)}),                           // a flow record of another text's length
      document({head(ZRN_YT_PROPS, 10), short_ref(0, 1)}),                      // an alias to an unbound anchor
      document(collection(7, {head(ZRN_YT_PAIR, 3 | (uint64_t{1} << 32)), short_ref(0, 1), short_ref(2, 1)})),
      document({head(ZRN_YT_EVENT, 9)}),                                        // an event kind past document end
  };
  for (size_t i = 0; i < tapes.size(); ++i) {
    EXPECT_EQ(replay(text, tapes[i]).result, -1) << "tape " << i;
  }
}

TEST(tape_replay, compact_items_are_plain_scalars_the_schema_resolves) {
  const std::string text = "true yes";
  const std::vector<uint64_t> words =
      document(collection(5, {head(ZRN_YT_ITEM, short_ref(0, 4)), head(ZRN_YT_ITEM, short_ref(5, 3))}));
  // "true" is a boolean under both schemas, but "yes" only under the 1.1 one, so the second tag
  // shows which schema resolved the items.
  for (bool compat11 : {false, true}) {
    replayed r = replay(text, words, compat11);
    ASSERT_EQ(r.result, 0);
    const zrn_node &seq = root(r);
    ASSERT_EQ(seq.count, 2u);
    EXPECT_EQ(child(r, seq, 0).tag_id, ZARNEL_TAG_BOOL);
    EXPECT_EQ(child(r, seq, 1).tag_id, compat11 ? ZARNEL_TAG_BOOL : ZARNEL_TAG_STR);
    EXPECT_EQ(zrn_node_style(child(r, seq, 1)), unsigned{ZARNEL_STYLE_PLAIN});
  }
}

// Both items use long references. The first address lies inside the source, at "source", and
// becomes a span there; the second lies in another string, so its text has to be copied into the
// arena.
TEST(tape_replay, escaped_items_refer_to_the_source_or_copy_their_text) {
  const std::string text = "in source";
  std::string outside = "elsewhere";
  const std::vector<uint64_t> words =
      document(collection(5, {head(ZRN_YT_SCALAR, ZRN_YT_ESCAPE_ITEM), k_long | 6, address(text.data() + 3),
                              head(ZRN_YT_SCALAR, ZRN_YT_ESCAPE_ITEM), k_long | 9, address(outside.data())}));
  replayed r = replay(text, words);
  ASSERT_EQ(r.result, 0);
  // Same length, so the old bytes are overwritten in place: a store still pointing at them would
  // read back nine x's.
  outside.assign(9, 'x');  // the copy outlives the text it came from
  const zrn_node &seq = root(r);
  EXPECT_FALSE(zrn_span_in_arena(child(r, seq, 0).value));
  EXPECT_TRUE(zrn_span_in_arena(child(r, seq, 1).value));
  EXPECT_EQ(std::string(zrn_dom_text(r.store.get(), child(r, seq, 0).value), 6), "source");
  EXPECT_EQ(std::string(zrn_dom_text(r.store.get(), child(r, seq, 1).value), 9), "elsewhere");
}

TEST(tape_replay, an_alias_in_a_pair_names_the_source_whatever_its_bit_says) {
  const std::string text = "a v b x";
  // a: &x v, then b: *x with the value's in-source bit clear.
  const uint64_t anchor_one = uint64_t{1} << 32;
  // The first pair is followed by three references, key "a", value "v" and anchor name "x"; the
  // second by two, key "b" and alias name "x". Both carry anchor number one, which ties the alias
  // to "v".
  const std::vector<uint64_t> words = document(
      collection(7, {head(ZRN_YT_PAIR, 4 | (1u << 3) | (1u << 4) | anchor_one), short_ref(0, 1), short_ref(2, 1),
                     short_ref(6, 1), head(ZRN_YT_PAIR, 3 | anchor_one), short_ref(4, 1), short_ref(6, 1)}));
  replayed r = replay(text, words);
  ASSERT_EQ(r.result, 0);
  const zrn_node &map = root(r);
  // Two pairs count as four children: a, v, b and the alias.
  ASSERT_EQ(map.count, 4u);
  const zrn_node &alias = child(r, map, 3);
  EXPECT_EQ(zrn_node_kind(alias), unsigned{ZARNEL_NODE_ALIAS});
  // The target is a node index: "v" sits right after "a", the mapping's first child.
  EXPECT_EQ(zrn_node_target(alias), map.kids.first + 1);
  EXPECT_EQ(std::string(zrn_dom_text(r.store.get(), zrn_node_anchor(r.store.get(), child(r, map, 1))), 1), "x");
  EXPECT_FALSE(zrn_span_in_arena(alias.value));
}

TEST(tape_replay, a_flow_record_builds_the_collection_from_the_source) {
  const std::string text = "[1, 2]";
  // The record covers all six bytes of the text and lists no items, so the two children can only
  // come from reading the source.
  const std::vector<uint64_t> words = document({head(ZRN_YT_FLOW), (uint64_t{text.size()} << 32) | 0});
  replayed r = replay(text, words);
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.store->root_count, 1u);
  const zrn_node &seq = root(r);
  EXPECT_EQ(zrn_node_kind(seq), unsigned{ZARNEL_NODE_SEQUENCE});
  EXPECT_TRUE(seq.flags & ZRN_NODE_FLOW);
  ASSERT_EQ(seq.count, 2u);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(child(r, seq, i).tag_id, ZARNEL_TAG_INT);

  // Converting the same tape twice gives equal stores.
  replayed again = replay(text, words);
  ASSERT_EQ(again.result, 0);
  EXPECT_EQ(store_difference(*r.store, *again.store), "");
}

}  // namespace
