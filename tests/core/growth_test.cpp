// The checked growth of arrays: the capacity figures at their edges, and
// the moves through an allocator table and through the system table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "core/alloc.h"
#include "support/counting_allocator.h"

namespace {

// Checks growth from the bare arithmetic up to real blocks. This table feeds zrn_grown_cap figures
// at its limits, where 0 means the growth is refused; the later tests append through
// zrn_room_for_one and grow through zrn_grow_to and zrn_sys_grow_to, checking that contents
// survive and that a refusal changes nothing.
TEST(Growth, CapacityDoublesUntilItHoldsTheWantAndStopsAtTheLimit) {
  struct Case {
    const char *what;
    uint64_t cap, first, want, max, grown;
  };
  // With cap 0, first 16 and want 40 the figure goes 16, 32, 64. Doubling 250 lands on the limit
  // of 500 and is allowed, but 251 would become 502, past 501, though the want of 252 would fit.
  const Case cases[] = {
      {"an empty array takes the first capacity", 0, 16, 1, 1000, 16},
      {"a first capacity too small doubles", 0, 16, 40, 1000, 64},
      {"a full array doubles", 16, 16, 17, 1000, 32},
      {"a large want doubles several times", 16, 16, 300, 1000, 512},
      {"the limit itself may be reached", 250, 8, 251, 500, 500},
      {"one past the limit fails", 251, 8, 252, 501, 0},
      {"a want past the limit fails", 0, 16, 1001, 1000, 0},
      {"32-bit indices: the last doubling that fits", 1u << 30, 64, (1u << 30) + 1, UINT32_MAX - 1, 1u << 31},
      {"32-bit indices: 2^32 does not fit", 1u << 31, 64, (1u << 31) + 1, UINT32_MAX - 1, 0},
      {"doubling never wraps past 64 bits", uint64_t{1} << 63, 64, (uint64_t{1} << 63) + 1, UINT64_MAX, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(zrn_grown_cap(c.cap, c.first, c.want, c.max), c.grown) << c.what;
}

TEST(Growth, GrowingMovesTheElementsAndFailureLeavesTheArrayAsItWas) {
  CountingAllocator counting;
  uint32_t *items = nullptr;
  uint32_t count = 0, cap = 0;
  // Capacity goes 8, 16, 32, 64, 128, so a hundred appends cross several moves.
  for (uint32_t i = 0; i < 100; ++i) {
    ASSERT_TRUE(zrn_room_for_one(&counting.alloc, &items, count, &cap, 8u));
    items[count++] = i * 7;
  }
  EXPECT_EQ(cap, 128u);
  EXPECT_EQ(counting.live, 1);  // each old block was given back
  // Set to the number made so far, which makes the next allocation fail.
  counting.fail_after = counting.allocations;
  uint32_t *before = items;
  EXPECT_FALSE(zrn_grow_to(&counting.alloc, &items, count, &cap, 1000, 8u));
  EXPECT_EQ(items, before);
  EXPECT_EQ(cap, 128u);
  for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(items[i], i * 7) << i;
  zrn_release(&counting.alloc, items);
  EXPECT_EQ(counting.live, 0);
}

TEST(Growth, TheCountTypeLimitsTheCapacity) {
  uint8_t *items = nullptr;
  uint8_t count = 0, cap = 0;
  // Ends by refusal alone: capacity runs from 4 up to 128, and the next doubling exceeds what
  // uint8_t holds.
  while (zrn_room_for_one(&zrn_system_allocator, &items, count, &cap, uint8_t{4})) {
    items[count] = count;
    ++count;
  }
  EXPECT_EQ(cap, 128u);  // 256 does not fit in the count
  EXPECT_EQ(count, 128u);
  for (unsigned i = 0; i < count; ++i) ASSERT_EQ(items[i], i) << i;
  zrn_release(&zrn_system_allocator, items);
}

TEST(Growth, ASystemBlockGrowsWithItsContentsKept) {
  char *text = nullptr;
  uint64_t cap = 0;
  ASSERT_TRUE(zrn_sys_grow_to(&text, &cap, 5, uint64_t{256}));
  EXPECT_EQ(cap, 256u);
  for (uint64_t i = 0; i < cap; ++i) text[i] = static_cast<char>('a' + i % 26);
  // Doubles from 256 until 5000 fits: 4096 is too small, so 8192.
  ASSERT_TRUE(zrn_sys_grow_to(&text, &cap, 5000, cap));
  EXPECT_EQ(cap, 8192u);
  for (uint64_t i = 0; i < 256; ++i) ASSERT_EQ(text[i], static_cast<char>('a' + i % 26)) << i;
  // A pretended capacity, not the block's real one. The refusal has to leave the block alone,
  // because it is freed right after.
  uint64_t huge = uint64_t{1} << 62;
  EXPECT_FALSE(zrn_sys_grow_to(&text, &huge, UINT64_MAX, uint64_t{16}));
  std::free(text);
}

}  // namespace
