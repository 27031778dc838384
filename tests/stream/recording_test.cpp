// The recording sink: what it keeps, how it fails for memory, and how such a
// failure becomes ZARNEL_ERR_NOMEM rather than a parse error.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "stream/record.h"
#include "stream/run_status.h"
#include "support/counting_allocator.h"

namespace {

// Enough events to grow the records past their first 64, and escaped
// scalars whose texts must be copied into the arena, past its first 256 bytes.
std::string many_events() {
  std::string text;
  for (int i = 0; i < 80; ++i) text += "- \"item\\t" + std::to_string(i) + " with some more text to copy\"\n";
  return text;
}

TEST(Recording, MemoryFailuresStopTheRunAndReadAsOutOfMemory) {
  const std::string text = many_events();
  bool records_failed = false, arena_failed = false;
  for (long fail_after = 0;; ++fail_after) {
    CountingAllocator counting(fail_after);
    zrn_rec_state rec;
    zrn_rec_init(&rec, &counting.alloc);
    zrn_sink sink{};
    sink.on_event = zrn_rec_on_event;
    sink.user = &rec;
    zrn_engine *e = zrn_engine_create(&zrn_system_allocator);
    const int r = engine_run_impl(e, text.data(), text.size(), &sink, 1, 1);
    const zrn_run_outcome out = zrn_run_outcome_of(r, &rec, e);
    const size_t count = rec.count;
    const bool had_records = rec.cap > count;  // the failure was not the records' growth
    zrn_engine_destroy(e);
    zrn_rec_free(&rec);
    EXPECT_EQ(counting.live, 0);
    if (r == 0) {
      EXPECT_EQ(out.status, ZARNEL_OK);
      EXPECT_FALSE(rec.failed);
      EXPECT_EQ(count, 86u);  // 80 items and the six stream, document and sequence events
      break;
    }
    ASSERT_EQ(r, ZRN_STOP) << "failing after " << fail_after;
    EXPECT_TRUE(rec.failed);
    EXPECT_EQ(out.status, ZARNEL_ERR_NOMEM);
    unsigned line = 0, column = 0;
    EXPECT_STREQ(zarnel_last_error(&line, &column), zrn_error_messages[ZRN_ERR_NOMEM]);
    EXPECT_EQ(line, out.line);
    EXPECT_GE(out.line, 1u);
    (had_records ? arena_failed : records_failed) = true;
  }
  EXPECT_TRUE(records_failed);
  EXPECT_TRUE(arena_failed);
}

TEST(Recording, ArenaOffsetsNeverWrap) {
  zrn_rec_state rec;
  zrn_rec_init(&rec, &zrn_system_allocator);
  // An arena already holding almost 2^32 bytes: it exists only in its counts.
  rec.arena = static_cast<char *>(std::malloc(1));
  rec.arena_len = rec.arena_cap = UINT32_MAX - 2;
  zrn_event ev{};
  ev.kind = ZARNEL_EVENT_SCALAR;
  ev.value = zrn_slice{"abc", 3};
  EXPECT_EQ(zrn_rec_on_event(&rec, &ev), -1);
  EXPECT_TRUE(rec.failed);
  EXPECT_EQ(rec.count, 0u);
  EXPECT_EQ(rec.arena_len, uint64_t{UINT32_MAX - 2});
  zrn_rec_free(&rec);
}

TEST(Recording, UnknownKindsAreIgnored) {
  zrn_rec_state rec;
  zrn_rec_init(&rec, &zrn_system_allocator);
  for (uint32_t kind : {0u, 11u, 255u}) {
    zrn_event ev{};
    ev.kind = kind;
    EXPECT_EQ(zrn_rec_on_event(&rec, &ev), 0);
  }
  EXPECT_EQ(rec.count, 0u);
  zrn_rec_free(&rec);
}

// Texts inside the source stay there, kept by offset; others, and one that
// starts inside but runs past its end, are copied into the arena.
TEST(Recording, SourceTextsAreKeptByOffsetOthersCopied) {
  const std::string buffer = "&name plain|beyond";
  zrn_rec_state rec;
  zrn_rec_init(&rec, &zrn_system_allocator);
  rec.source = buffer.data();
  rec.source_len = 11;  // "&name plain"
  zrn_event ev{};
  ev.kind = ZARNEL_EVENT_SCALAR;
  ev.value = zrn_slice{buffer.data() + 6, 5};
  ev.anchor = zrn_slice{buffer.data() + 1, 4};
  ev.tag = zrn_slice{"tag:yaml.org,2002:str", 21};
  ASSERT_EQ(zrn_rec_on_event(&rec, &ev), 0);
  ev.value = zrn_slice{buffer.data() + 8, 6};
  ASSERT_EQ(zrn_rec_on_event(&rec, &ev), 0);
  EXPECT_EQ(rec.arena_len, 21u + 6u + 21u);
  const zrn_rec &first = rec.records[0], &second = rec.records[1];
  ASSERT_TRUE(first.flags & ZRN_REC_VALUE_IN_SOURCE);
  EXPECT_EQ(first.value_off, 6u);
  ASSERT_TRUE(first.flags & ZRN_REC_ANCHOR_IN_SOURCE);
  EXPECT_EQ(std::string(buffer.data() + first.anchor_off, first.anchor_len), "name");
  ASSERT_FALSE(first.flags & ZRN_REC_TAG_IN_SOURCE);
  EXPECT_EQ(std::string(rec.arena + first.tag_off, first.tag_len), "tag:yaml.org,2002:str");
  ASSERT_FALSE(second.flags & ZRN_REC_VALUE_IN_SOURCE);
  EXPECT_EQ(std::string(rec.arena + second.value_off, second.value_len), "ain|be");
  zrn_rec_free(&rec);
}

}  // namespace
