// The words the tape sink writes, as the engine drives it and as its
// callbacks are called one by one, and the tape's growth and limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "engine/engine.h"
#include "ytape/tape.h"

namespace {

struct tape_fixture : ::testing::Test {
  void TearDown() override { ytap_free(&tape); }
  void start(const std::string &source) {
    ytap_free(&tape);
    text = source;
    ASSERT_EQ(ytap_init(&tape, text.data(), text.size()), 0);
    sink = yt_sink(&tape);
  }
  // Runs the engine over text into the tape; the run's result.
  int record(const std::string &source, int depth_limit = 0) {
    start(source);
    zrn_engine_options options{};
    options.depth_limit = depth_limit;
    zrn_engine *e = zrn_engine_create(&zrn_system_allocator, &options);
    const int r = engine_run_impl(e, text.data(), text.size(), &sink, 1, 1);
    zrn_engine_destroy(e);
    return r;
  }
  std::vector<uint64_t> words() const { return {tape.words, tape.words + tape.count}; }
  static unsigned kind(uint64_t word) { return static_cast<unsigned>(word >> 56); }
  std::vector<unsigned> kinds() const {
    // Head words only: each record's payload is skipped by its own shape.
    std::vector<unsigned> out;
    for (uint32_t i = 0; i < tape.count;) {
      const uint64_t w = tape.words[i];
      out.push_back(kind(w));
      i += record_length(i);
    }
    return out;
  }
  // Words of the record at i, read as the replay reads them.
  uint32_t record_length(uint32_t i) const {
    const uint64_t head = tape.words[i];
    uint32_t at = i + 1;
    auto ref = [&] { at += kind(tape.words[at]) == 0xFF ? 2 : 1; };
    auto optional = [&](int bit) {
      if ((head >> bit) & 3u) ref();
    };
    auto overflow = [&](int bit) { at += (head >> bit) & 1u; };
    switch (kind(head)) {
      case ZRN_YT_PROPS:
        ref(), optional(11), optional(13), overflow(15);
        break;
      case ZRN_YT_SCALAR:
        if (head & (ZRN_YT_ESCAPE_ITEM | ZRN_YT_ESCAPE_OPEN)) {
          ref();
          break;
        }
        ref(), optional(14), optional(16), overflow(18);
        break;
      case ZRN_YT_PAIR:
        ref(), ref(), optional(4), overflow(6);
        break;
      case ZRN_YT_FLOW:
        at++, optional(0), optional(2), overflow(4);
        break;
      default:
        break;
    }
    return at - i;
  }

  std::string text;
  zrn_ytape tape{};
  zrn_sink sink{};
};

TEST_F(tape_fixture, an_empty_stream_records_its_start_and_end_alone) {
  ASSERT_EQ(record(""), 0);
  EXPECT_EQ(words(), (std::vector<uint64_t>{0x0100000000000001, 0x0100000000000002}));
  EXPECT_EQ(tape.documents, 0);
}

TEST_F(tape_fixture, block_texts_take_the_compact_records) {
  ASSERT_EQ(record("- a\n- b\n"), 0);
  // The entry that opens the root sequence comes through the general path, as a scalar record
  // referring to offset 2; an entry of the open sequence is one word: kind 4, length 1, offset 6.
  const std::vector<uint64_t> w = words();
  ASSERT_EQ(w.size(), 13u);
  EXPECT_EQ(kind(w[5]), ZRN_YT_SCALAR);
  EXPECT_EQ(w[6], 0x0000000100000002u);
  EXPECT_EQ(w[7], 0x0400000100000006u);
  // A collection's start and end have no texts: a head and a long reference of length 0 to nothing.
  for (size_t at : {2u, 8u}) {
    EXPECT_EQ(kind(w[at]), ZRN_YT_PROPS);
    EXPECT_EQ(w[at + 1], uint64_t{0xFF} << 56);
    EXPECT_EQ(w[at + 2], 0u);
  }
  EXPECT_EQ(w[8] & 0xF, unsigned{ZARNEL_EVENT_SEQUENCE_END});
  EXPECT_EQ(tape.documents, 1);

  ASSERT_EQ(record("top:\n  k: v\n  n: *x\n"), ZRN_FAIL);  // an alias to nothing fails in the engine
  ASSERT_EQ(record("top:\n  k: &x v\n  n: *x\n  \"q\": w\n"), 0);
  // The root mapping and its first key come as events, as do pairs whose values carry an anchor or
  // are aliases; a plain pair of the open mapping, here with a quoted key, is a pair record.
  EXPECT_EQ(kinds(), (std::vector<unsigned>{ZRN_YT_EVENT, ZRN_YT_EVENT, ZRN_YT_PROPS, ZRN_YT_SCALAR, ZRN_YT_PROPS,
                                            ZRN_YT_SCALAR, ZRN_YT_SCALAR, ZRN_YT_SCALAR, ZRN_YT_PROPS, ZRN_YT_PAIR,
                                            ZRN_YT_PROPS, ZRN_YT_PROPS, ZRN_YT_EVENT, ZRN_YT_EVENT}));
}

TEST_F(tape_fixture, records_of_each_path_have_their_kinds) {
  struct shape {
    const char *text;
    std::vector<unsigned> kinds;  // between the document's start and end; none: no flow record
  };
  // The engine offers its flow build to collections with some text after them.
  const std::vector<shape> shapes = {
      {"- [1, {\"a\": 2}]\n# some text after it\n", {ZRN_YT_PROPS, ZRN_YT_FLOW, ZRN_YT_PROPS}},
      {"k: [1, 2, 3, 4, 5, 6, 7, 8, 9]\n", {ZRN_YT_PROPS, ZRN_YT_SCALAR, ZRN_YT_FLOW, ZRN_YT_PROPS}},
      {"- !t &a [true, false, null, 1, 2]\n", {ZRN_YT_PROPS, ZRN_YT_FLOW, ZRN_YT_PROPS}},
      {"[a: b]\n", {ZRN_YT_PROPS, ZRN_YT_PROPS, ZRN_YT_PROPS, ZRN_YT_PROPS, ZRN_YT_PROPS, ZRN_YT_PROPS}},
      {"\"quoted\"\n", {ZRN_YT_SCALAR}},
      {"- |\n  lit\n", {ZRN_YT_PROPS, ZRN_YT_SCALAR, ZRN_YT_PROPS}},
      {"[1, 2, 3, 4, 5, 6, 7]: x\n", {}},  // a key: rolled back, then the engine's own events
  };
  for (const shape &s : shapes) {
    ASSERT_EQ(record(s.text), 0) << s.text;
    std::vector<unsigned> k = kinds();
    ASSERT_GE(k.size(), 4u) << s.text;
    const std::vector<unsigned> inner(k.begin() + 2, k.end() - 2);
    if (!s.kinds.empty()) {
      EXPECT_EQ(inner, s.kinds) << s.text;
    } else {
      for (unsigned x : inner) EXPECT_NE(x, unsigned{ZRN_YT_FLOW}) << s.text << ": a key's flow record stays";
    }
  }
}

TEST_F(tape_fixture, texts_outside_the_source_or_too_long_take_the_long_forms) {
  start(std::string(16777216 + 8, 'k'));
  const std::string made = "made";
  // A plain entry the engine made is the escape form with a long reference.
  zrn_block_value item{0, {made.data(), 4}, 0};
  ASSERT_EQ(sink.on_block_item(&tape, &item, &item.value), 1);
  ASSERT_EQ(tape.count, 3u);
  EXPECT_EQ(tape.words[0], 0x0300000000100000u);
  EXPECT_EQ(tape.words[1], (uint64_t{0xFF} << 56) | 4);
  EXPECT_EQ(tape.words[2], reinterpret_cast<uintptr_t>(made.data()));

  // Keys of 16,777,215 bytes are short, one byte more is long.
  zrn_block_value value{1, {text.data(), 1}, 0};
  for (uint32_t len : {16777215u, 16777216u}) {
    tape.count = 0;
    const zrn_slice key{text.data() + 4, len};
    ASSERT_EQ(sink.on_block_pair(&tape, &key, &value, 1, 0, 0), 1);
    const bool long_form = len > 16777215u;
    EXPECT_EQ(kind(tape.words[1]), long_form ? 0xFFu : 0u) << len;
    EXPECT_EQ(tape.words[1] & 0xFFFFFFFF, long_form ? len : 4u) << len;
    EXPECT_EQ(tape.count, long_form ? 4u : 3u) << len;
  }
}

TEST_F(tape_fixture, anchor_ids_past_24_bits_take_a_trailing_word) {
  start("value");
  const zrn_slice value{text.data(), 5}, none{}, anchor{text.data(), 1};
  for (uint32_t id : {16777215u, 16777216u}) {
    tape.count = 0;
    ASSERT_EQ(sink.on_scalar(&tape, &value, &none, &anchor, id, 0, 1, 1, 0, 1), 0);
    const uint64_t head = tape.words[0];
    EXPECT_EQ((head >> 32) & 0xFFFFFF, 0xFFFFFFu) << id;
    EXPECT_EQ((head >> 18) & 1, id > 16777215u ? 1u : 0u) << id;
    ASSERT_EQ(tape.count, id > 16777215u ? 4u : 3u) << id;
    if (id > 16777215u) {
      EXPECT_EQ(tape.words[3], id);
    }
  }
}

TEST_F(tape_fixture, a_rolled_back_flow_collection_leaves_no_trace) {
  start("[1, 2]: x");
  uint64_t end = 0;
  ASSERT_EQ(sink.on_flow_build(&tape, text.data(), 0, text.size(), 1, 0, {}, {}, 0, 1000, &end), 1);
  EXPECT_EQ(end, 5u);
  EXPECT_EQ(tape.count, 2u);
  sink.on_flow_rollback(&tape);
  EXPECT_EQ(tape.count, 0u);
  // Collections the store's flow builder would not take are declined, or left to the engine's walk.
  const std::string escaped = "[\"a\\tb\"]", long_key = "{\"" + std::string(1100, 'k') + "\": 1}";
  start(escaped);
  EXPECT_EQ(sink.on_flow_build(&tape, text.data(), 0, text.size(), 1, 0, {}, {}, 0, 1000, &end), 0);
  start(long_key);
  EXPECT_EQ(sink.on_flow_build(&tape, text.data(), 0, text.size(), 1, 0, {}, {}, 0, 1000, &end), 2);
  EXPECT_EQ(tape.count, 0u);
}

TEST_F(tape_fixture, the_thousand_and_first_collection_is_refused) {
  start("k");
  zrn_event open{};
  open.kind = ZARNEL_EVENT_SEQUENCE_START;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(sink.on_event(&tape, &open), 0) << i;
  EXPECT_EQ(sink.on_event(&tape, &open), -1);
  EXPECT_EQ(tape.failure, unsigned{ZRN_ERR_DEPTH});
  // The block-open fast path declines there, so that the refusal comes at a start event.
  const zrn_slice key{text.data(), 1};
  EXPECT_EQ(sink.on_block_open(&tape, &key, 1, 0, 0), 0);
  // Below the limit it opens, counting the level.
  tape.depth = 999;
  EXPECT_EQ(sink.on_block_open(&tape, &key, 1, 0, 0), 1);
  EXPECT_EQ(tape.depth, 1000);
}

TEST_F(tape_fixture, a_tape_that_could_not_grow_tries_no_more_but_fills_its_room) {
  start("x");
  tape.failed = 1;
  while (tape.count < tape.cap) ASSERT_EQ(yt_put(&tape, 1), 0);
  EXPECT_EQ(yt_put(&tape, 1), -1);
  tape.count -= 2;  // as a rollback frees room
  EXPECT_EQ(yt_put(&tape, 1), 0);
  EXPECT_EQ(yt_put(&tape, 1), 0);
  EXPECT_EQ(yt_put(&tape, 1), -1);
}

TEST_F(tape_fixture, dense_texts_grow_past_the_first_estimate) {
  std::string dense = "[";
  for (int i = 0; i < 2000; ++i) dense += ":,";
  ASSERT_EQ(record(dense + "]"), 0);
  EXPECT_GT(tape.count, dense.size() / 2 + 64);
  EXPECT_EQ(tape.failed, 0);
}

TEST(tape_limits, texts_past_2_gib_are_refused_without_allocating) {
  zrn_ytape tape;
  EXPECT_EQ(ytap_init(&tape, "", uint64_t{1} << 31), -1);
  EXPECT_EQ(tape.words, nullptr);
}

}  // namespace
