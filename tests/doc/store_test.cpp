// The node store's arrays, budgets, child cache and handles, and the
// builder's callbacks driven directly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/error.h"
#include "core/limits.h"
#include "doc/document.h"
#include "store_support.h"

namespace {

// An input_len of 0 leaves the arrays without a budget; any other length limits how far they may
// grow.
store_ptr new_store(uint64_t input_len = 0) {
  store_ptr s(zrn_dom_create(&zrn_system_allocator));
  s->input_len = input_len;
  return s;
}

builder_ptr new_builder() {
  builder_ptr b(new zrn_dom_builder);
  EXPECT_EQ(zrn_dom_builder_init(b.get(), &zrn_system_allocator), 0);
  return b;
}

zrn_event event(uint32_t kind) {
  zrn_event ev{};
  ev.kind = kind;
  return ev;
}

// The event points at text without copying it. A non-zero anchor_id also gives the event the
// anchor name x; aliases in these tests are resolved by the id.
zrn_event scalar_event(const char *text, uint32_t anchor_id = 0) {
  zrn_event ev = event(ZARNEL_EVENT_SCALAR);
  ev.value = zrn_slice{text, static_cast<uint32_t>(std::strlen(text))};
  ev.style = ZARNEL_STYLE_PLAIN;
  ev.implicit = 1;
  ev.anchor_id = anchor_id;
  if (anchor_id) ev.anchor = zrn_slice{"x", 1};
  return ev;
}

std::string text_of(const zrn_dom &s, zrn_span span) {
  return {zrn_dom_text(&s, span), zrn_span_len(span)};
}

// Two forms of empty text: a put of length 0 yields the bare arena flag and takes no bytes, while
// an empty scalar event stores span 0. The span starts at 1 to show that the put writes it.
TEST(store, empty_texts) {
  builder_ptr b = new_builder();
  zrn_dom *s = &b->store;
  zrn_span span = 1;
  ASSERT_EQ(zrn_dom_str_put(s, "abc", 0, &span), 0);
  EXPECT_EQ(span, ZRN_SPAN_ARENA);
  EXPECT_EQ(s->strings_len, 0u);
  const zrn_event empty = scalar_event("");
  ASSERT_EQ(zrn_dom_on_event(b.get(), &empty), 0);
  EXPECT_EQ(s->nodes[0].value, 0u);
  EXPECT_STREQ(zrn_dom_text(s, s->nodes[0].value), "");
}

// The second put reads from the buffer it is about to grow. Two texts of 200 bytes need 400, more
// than the 256 checked below, so the bytes must still be copied correctly after the arena has
// moved.
TEST(store, arena_text_taken_from_the_arena_survives_its_growth) {
  store_ptr s = new_store();
  zrn_span first;
  const std::string long_text(200, 'q');
  ASSERT_EQ(zrn_dom_str_put(s.get(), long_text.data(), long_text.size(), &first), 0);
  zrn_span copy;
  ASSERT_EQ(zrn_dom_str_put(s.get(), zrn_dom_text(s.get(), first), zrn_span_len(first), &copy), 0);
  EXPECT_GT(s->strings_cap, 256u);  // it had to move
  EXPECT_EQ(text_of(*s, copy), long_text);
}

TEST(store, texts_beyond_the_length_limit_are_refused) {
  store_ptr s = new_store();
  char byte = 'x';
  // The value 7 is a marker: a refused put must leave the caller's span as it was.
  zrn_span span = 7;
  // Refused before a byte is read: offsets have 31 bits.
  EXPECT_EQ(zrn_dom_str_put(s.get(), &byte, ZRN_TEXT_LIMIT + 1, &span), -1);
  EXPECT_EQ(span, 7u);
  EXPECT_EQ(s->strings_len, 0u);
}

// Each limit is tried with an input length and with 0, which lifts it. For a length of 1968 the
// root array takes 1024 entries and refuses the next; for a length of 1 anchor id 17 is accepted
// and 18 refused.
TEST(store, budgets_apply_when_arrays_grow) {
  for (uint64_t input_len : {uint64_t{1968}, uint64_t{0}}) {
    store_ptr s = new_store(input_len);
    for (uint32_t i = 0; i < 1024; ++i) ASSERT_EQ(dom_root_append(s.get(), i), 0);
    EXPECT_EQ(dom_root_append(s.get(), 1024), input_len ? -1 : 0) << input_len;
  }
  for (uint64_t input_len : {uint64_t{1}, uint64_t{0}}) {
    store_ptr s = new_store(input_len);
    EXPECT_EQ(dom_anchor_set(s.get(), 17, 0), 0);
    EXPECT_EQ(dom_anchor_set(s.get(), 18, 0), input_len ? -1 : 0);
  }
  // Setting one anchor grows the table to 192 slots, and a slot that was not set must read as
  // ZRN_NONE, not as node 0.
  store_ptr s = new_store(4096);
  ASSERT_EQ(dom_anchor_set(s.get(), 1, 0), 0);
  EXPECT_EQ(s->anchor_cap, 192u);
  EXPECT_EQ(dom_anchor_get(s.get(), 1), 0u);
  EXPECT_EQ(dom_anchor_get(s.get(), 2), ZRN_NONE);
}

TEST(store, indexed_children_through_the_cache) {
  const std::string text = "- - a\n  - b\n  - c\n- - d\n  - e\n";
  store_run run = run_builder(text, true);
  ASSERT_EQ(run.result, 0);
  zrn_dom *s = run.store.get();
  const uint32_t outer = s->roots[0];
  // The odd start value shows that count is written even when no child is found: a position past
  // the end still reports the 2 children, and a node index outside the store reports 0.
  uint32_t count = 9;
  EXPECT_EQ(dom_indexed_child(s, outer, 5, &count), ZRN_NONE);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(dom_indexed_child(s, s->node_count + 3, 0, &count), ZRN_NONE);
  EXPECT_EQ(count, 0u);
  const uint32_t first = dom_indexed_child(s, outer, 0, &count);
  const uint32_t second = dom_indexed_child(s, outer, 1, &count);
  // Lookups alternate between the two inner sequences, so a cache that kept answering for the
  // previous parent would return the wrong letter or count. At i = 2 the second sequence, with
  // only d and e, has no child left.
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(text_of(*s, s->nodes[dom_indexed_child(s, first, i, &count)].value),
              std::string(1, char('a' + i)));
    EXPECT_EQ(count, 3u);
    uint32_t other = dom_indexed_child(s, second, i, &count);
    EXPECT_EQ(count, 2u);
    if (i < 2)
      EXPECT_EQ(text_of(*s, s->nodes[other].value), std::string(1, char('d' + i)));
    else
      EXPECT_EQ(other, ZRN_NONE);
  }
}

// Handles are plain pointers held by callers, so growth of the pool must not move them. The first
// handle is queried again after 5000 more were made, and freeing the document ends the life of
// them all.
TEST(store, handles_are_aligned_and_outlive_pool_growth) {
  zarnel_document *doc = zarnel_document_new();
  zarnel_node *first = zarnel_node_new_sequence(doc);
  ASSERT_NE(first, nullptr);
  std::vector<zarnel_node *> handles;
  for (int i = 0; i < 5000; ++i) {
    zarnel_node *h = zarnel_node_new_scalar(doc, "v", 1, ZARNEL_STYLE_PLAIN);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % 16, 0u);
    handles.push_back(h);
  }
  EXPECT_EQ(zarnel_node_kind(first), ZARNEL_NODE_SEQUENCE);
  for (zarnel_node *h : handles) EXPECT_EQ(zarnel_node_kind(h), ZARNEL_NODE_SCALAR);
  zarnel_document_free(doc);
}

TEST(builder, anchors_do_not_reach_across_documents) {
  builder_ptr b = new_builder();
  // Despite its name, seq holds a document start; it is sent a second time below to open the
  // second document.
  const zrn_event seq = event(ZARNEL_EVENT_DOCUMENT_START);
  ASSERT_EQ(zrn_dom_on_event(b.get(), &seq), 0);
  zrn_event anchored = scalar_event("v", 1);
  ASSERT_EQ(zrn_dom_on_event(b.get(), &anchored), 0);
  zrn_event end = event(ZARNEL_EVENT_DOCUMENT_END);
  ASSERT_EQ(zrn_dom_on_event(b.get(), &end), 0);
  ASSERT_EQ(zrn_dom_on_event(b.get(), &seq), 0);
  zrn_event alias = event(ZARNEL_EVENT_ALIAS);
  alias.value = zrn_slice{"x", 1};
  alias.anchor_id = 1;
  // Anchor id 1 was set in the first document only, so this alias has no target and the event
  // fails.
  EXPECT_EQ(zrn_dom_on_event(b.get(), &alias), -1);
  EXPECT_EQ(b->failure, ZRN_ERR_ALIAS);
}

// Building ahead and committing are separate steps: the build creates the nodes and reports where
// the collection ends, and the commit makes the result a root. The escaped tab needs decoding, so
// that item's text differs from its source bytes.
TEST(builder, flow_collection_built_ahead_and_committed) {
  builder_ptr b = new_builder();
  zrn_dom *s = &b->store;
  const std::string text = R"([1, 2.5, "a\tb", true, null] # after)";
  uint64_t end = 0;
  ASSERT_EQ(dom_on_flow_build(b.get(), text.data(), 0, text.size(), 1, 0, zrn_slice{"r", 1}, zrn_slice{}, 1,
                              1000, &end),
            1);
  // The reported end is the offset of the closing bracket itself, not one past it, and the comment
  // after it is left unread.
  EXPECT_EQ(end, text.find(']'));
  EXPECT_EQ(s->root_count, 0u);  // placed only on commit
  ASSERT_EQ(dom_on_flow_commit(b.get()), 1);
  ASSERT_EQ(s->root_count, 1u);
  const zrn_node &root = s->nodes[s->roots[0]];
  EXPECT_EQ(zrn_node_kind(root), ZARNEL_NODE_SEQUENCE);
  EXPECT_TRUE(root.flags & ZRN_NODE_FLOW);
  EXPECT_EQ(dom_anchor_get(s, 1), s->roots[0]);
  const struct {
    const char *text;
    unsigned tag, style;
  } want[] = {{"1", ZARNEL_TAG_INT, 1},
              {"2.5", ZARNEL_TAG_FLOAT, 1},
              {"a\tb", ZARNEL_TAG_STR, 3},
              {"true", ZARNEL_TAG_BOOL, 1},
              {"null", ZARNEL_TAG_NULL, 1}};
  // Children form a singly linked chain from kids.first through next_sibling; after the five
  // expected items it must end in ZRN_NONE.
  uint32_t c = root.kids.first;
  for (const auto &w : want) {
    ASSERT_NE(c, ZRN_NONE);
    EXPECT_EQ(text_of(*s, s->nodes[c].value), w.text);
    EXPECT_EQ(s->nodes[c].tag_id, w.tag) << w.text;
    EXPECT_EQ(zrn_node_style(s->nodes[c]), w.style) << w.text;
    c = s->nodes[c].next_sibling;
  }
  EXPECT_EQ(c, ZRN_NONE);
}

// The builder takes number rules from the store's schema: under k_compat11, 1e5 is a float
// although it has no dot, and 10 is an integer.
TEST(builder, flow_numbers_follow_the_schema) {
  builder_ptr b = new_builder();
  zrn_dom *s = &b->store;
  s->schema = &k_compat11;
  const std::string text = "[1e5, 10]";
  uint64_t end = 0;
  ASSERT_EQ(dom_on_flow_build(b.get(), text.data(), 0, text.size(), 1, 0, {}, {}, 0, 1000, &end), 1);
  ASSERT_EQ(dom_on_flow_commit(b.get()), 1);
  const zrn_node &root = s->nodes[s->roots[0]];
  EXPECT_EQ(s->nodes[root.kids.first].tag_id, ZARNEL_TAG_FLOAT);
  EXPECT_EQ(s->nodes[root.kids.last].tag_id, ZARNEL_TAG_INT);
}

// Result 1 means built, 0 declined, and 2 is the answer for the key of 1100 bytes. After any of
// them a rollback must restore the node count, the arena length and the stack, and a later commit
// finds nothing to place.
TEST(builder, flow_build_undone_leaves_nothing) {
  const std::string long_key = "{\"" + std::string(1100, 'k') + "\": 1}";
  const struct {
    std::string text;
    int result;
  } cases[] = {
      {R"({"a": [1, "x\ny"]})", 1},  // rolled back below
      {"[a, b]", 0},                 // plain words are not JSON
      {"[1, 2,]", 0},
      {long_key, 2},
  };
  for (const auto &c : cases) {
    builder_ptr b = new_builder();
    zrn_dom *s = &b->store;
    zrn_slice key{"k", 1};
    ASSERT_EQ(dom_on_block_open(b.get(), &key, 1, 0, 0), 1);
    // Counts are taken after the block opens, so its own nodes belong to the state that must
    // survive the rollback.
    const uint32_t nodes = s->node_count, bytes = s->strings_len;
    uint64_t end = 0;
    ASSERT_EQ(dom_on_flow_build(b.get(), c.text.data(), 0, c.text.size(), 1, 0, {}, zrn_slice{"!t", 2}, 0,
                                1000, &end),
              c.result)
        << c.text;
    dom_on_flow_rollback(b.get());
    EXPECT_EQ(s->node_count, nodes) << c.text;
    EXPECT_EQ(s->strings_len, bytes) << c.text;
    EXPECT_EQ(b->stack_depth, 1) << c.text;
    EXPECT_EQ(dom_on_flow_commit(b.get()), 0) << c.text;
  }
}

// The builder accepts 1000 open collections and fails on the next. At that point the fast slots
// answer 0 instead of setting up another level.
TEST(builder, nesting_limit) {
  builder_ptr b = new_builder();
  const zrn_event open = event(ZARNEL_EVENT_SEQUENCE_START);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(zrn_dom_on_event(b.get(), &open), 0);
  EXPECT_EQ(zrn_dom_on_event(b.get(), &open), -1);
  EXPECT_EQ(b->failure, ZRN_ERR_DEPTH);
  zrn_slice key{"k", 1};
  EXPECT_EQ(dom_on_block_open(b.get(), &key, 1, 0, 0), 0);
  const std::string flow = "[1]";
  uint64_t end = 0;
  EXPECT_EQ(dom_on_flow_build(b.get(), flow.data(), 0, flow.size(), 1, 0, {}, {}, 0, 1000, &end), 0);

  // A flow collection that would pass the limit in force is left to the general path.
  builder_ptr c = new_builder();
  // With 997 open, the three levels of [[[1]]] reach exactly 1000: too many for a limit of 999,
  // allowed by 1000.
  for (int i = 0; i < 997; ++i) ASSERT_EQ(zrn_dom_on_event(c.get(), &open), 0);
  const std::string deep = "[[[1]]]";
  EXPECT_EQ(dom_on_flow_build(c.get(), deep.data(), 0, deep.size(), 1, 0, {}, {}, 0, 999, &end), 0);
  EXPECT_EQ(dom_on_flow_build(c.get(), deep.data(), 0, deep.size(), 1, 0, {}, {}, 0, 1000, &end), 1);
}

// Keys and values are both counted as children, so a: 1 and b: 2 make 4. The key c is still
// waiting for its value when the mapping closes and is left out.
TEST(builder, key_without_value_is_never_linked) {
  builder_ptr b = new_builder();
  zrn_dom *s = &b->store;
  const zrn_event open = event(ZARNEL_EVENT_MAPPING_START), close = event(ZARNEL_EVENT_MAPPING_END);
  ASSERT_EQ(zrn_dom_on_event(b.get(), &open), 0);
  for (const char *t : {"a", "1", "b", "2", "c"}) {
    zrn_event ev = scalar_event(t);
    ASSERT_EQ(zrn_dom_on_event(b.get(), &ev), 0);
  }
  ASSERT_EQ(zrn_dom_on_event(b.get(), &close), 0);
  EXPECT_EQ(s->nodes[s->roots[0]].count, 4u);
  // The mapping is closed by now, so this end event has no open collection to match and is
  // refused.
  const zrn_event stray = event(ZARNEL_EVENT_SEQUENCE_END);
  EXPECT_EQ(zrn_dom_on_event(b.get(), &stray), -1);
}

}  // namespace
