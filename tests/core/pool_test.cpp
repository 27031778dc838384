/*
 * Checks a pool that serves requests from the head of a list of blocks and gives the memory back
 * when it is destroyed. Each test creates its own pool, makes a few requests and reads the block
 * count or the head block to see where they landed. Two tests pass a counting allocator, so that a
 * failed block and the final releases can be observed.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/pool.h"
#include "support/counting_allocator.h"

namespace {

TEST(Pool, BadArgumentsGiveNull) {
  zrn_pool *pool = zrn_pool_create(&zrn_system_allocator);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(zrn_pool_alloc(pool, 8, 3), nullptr);
  EXPECT_EQ(zrn_pool_alloc(pool, 8, 0), nullptr);
  EXPECT_EQ(zrn_pool_alloc(pool, 0, 16), nullptr);
  EXPECT_EQ(zrn_pool_alloc(nullptr, 8, 16), nullptr);
  // Refused arguments must not cost a block: the pool has none until a valid request arrives.
  EXPECT_EQ(pool->block_count, 0u);
  zrn_pool_destroy(pool);
  zrn_pool_destroy(nullptr);
}

TEST(Pool, FirstAllocationMakesOneOrdinaryBlockAndAlignedBumps) {
  zrn_pool *pool = zrn_pool_create(&zrn_system_allocator);
  auto *a = static_cast<char *>(zrn_pool_alloc(pool, 8, 16));
  auto *b = static_cast<char *>(zrn_pool_alloc(pool, 8, 16));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
  // Eight bytes were asked for, but the next address that is a multiple of 16 lies 16 bytes on.
  EXPECT_EQ(b - a, 16);
  EXPECT_EQ(pool->block_count, 1u);
  EXPECT_EQ(pool->head->capacity, 8192u);
  auto *c = static_cast<char *>(zrn_pool_alloc(pool, 1, 64));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 64, 0u);
  zrn_pool_destroy(pool);
}

TEST(Pool, LargeRequestGetsABlockOfItsOwnAndTheOldBlockIdles) {
  zrn_pool *pool = zrn_pool_create(&zrn_system_allocator);
  ASSERT_NE(zrn_pool_alloc(pool, 100, 16), nullptr);
  zrn_pool_block *first = pool->head;
  auto *big = static_cast<char *>(zrn_pool_alloc(pool, 10000, 16));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(pool->block_count, 2u);
  // A request over 8192 sizes its own block: the bytes asked for, plus the alignment and one block
  // header.
  EXPECT_EQ(pool->head->capacity, 10000u + 16u + sizeof(zrn_pool_block));
  EXPECT_EQ(pool->head->next, first);
  big[9999] = 1;  // the whole request is usable
  // The next small request goes to the new head, not back to the idle block.
  auto *small = static_cast<char *>(zrn_pool_alloc(pool, 8, 16));
  EXPECT_GT(small, big);
  EXPECT_EQ(pool->block_count, 2u);
  zrn_pool_destroy(pool);
}

TEST(Pool, FillingABlockExactlyThenOverflowingStartsANewBlock) {
  zrn_pool *pool = zrn_pool_create(&zrn_system_allocator);
  // Takes the whole ordinary block, so even one byte with alignment 1 then needs a second block.
  ASSERT_NE(zrn_pool_alloc(pool, 8192, 16), nullptr);
  EXPECT_EQ(pool->block_count, 1u);
  ASSERT_NE(zrn_pool_alloc(pool, 1, 1), nullptr);
  EXPECT_EQ(pool->block_count, 2u);
  zrn_pool_destroy(pool);
}

TEST(Pool, FailedBlockLeavesThePoolUnchangedAndDestroyReleasesEverything) {
  CountingAllocator counter;
  zrn_allocator table = counter.table();
  zrn_pool *pool = zrn_pool_create(&table);
  ASSERT_NE(zrn_pool_alloc(pool, 100, 16), nullptr);
  // Sets the limit to the count reached so far, so the next allocation fails. The request for 9000
  // bytes needs one, as the block holds 8192.
  counter.fail_after = counter.allocations;
  EXPECT_EQ(zrn_pool_alloc(pool, 9000, 16), nullptr);
  EXPECT_EQ(pool->block_count, 1u);
  EXPECT_NE(zrn_pool_alloc(pool, 100, 16), nullptr);  // the old block still serves
  zrn_pool_destroy(pool);
  EXPECT_EQ(counter.releases, counter.allocations);
}

TEST(Pool, DestroyingAnUnusedPoolReleasesOnlyTheRecord) {
  CountingAllocator counter;
  zrn_allocator table = counter.table();
  // Creating a pool allocates its record alone; blocks come with the first request.
  zrn_pool_destroy(zrn_pool_create(&table));
  EXPECT_EQ(counter.allocations, 1);
  EXPECT_EQ(counter.releases, 1);
}

TEST(Pool, ImpossibleSizesFailInsteadOfWrapping) {
  zrn_pool *pool = zrn_pool_create(&zrn_system_allocator);
  // Adding the alignment of 16 to this size would wrap round to 7, which would look like a tiny
  // request that fits.
  EXPECT_EQ(zrn_pool_alloc(pool, UINT64_MAX - 8, 16), nullptr);
  EXPECT_EQ(zrn_pool_alloc(pool, UINT64_MAX, 1), nullptr);
  zrn_pool_destroy(pool);
}

}  // namespace
