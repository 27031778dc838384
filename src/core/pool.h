// Arena pool: bump allocation in 8192-byte blocks, freed whole.
#pragma once

#include <cstdint>

#include "core/alloc.h"

// 16-aligned so that the data space of a malloc-ed block starts 16-aligned.
struct alignas(16) zrn_pool_block {
  zrn_pool_block *next;  // the previous, older block
  uint64_t capacity;     // bytes of data space after the header
  uint64_t used;         // bytes handed out, alignment gaps included
};

struct zrn_pool {
  const zrn_allocator *allocator;
  zrn_pool_block *head;  // newest block; null before the first allocation
  uint64_t block_size;   // data capacity of an ordinary block
  uint64_t block_count;
};

constexpr uint64_t ZRN_POOL_BLOCK_SIZE = 8192;

// A new empty pool whose record and blocks come from alloc; null when the
// record cannot be obtained.
zrn_pool *zrn_pool_create(const zrn_allocator *alloc) noexcept;

// len bytes aligned to align (a power of two), not zeroed; null for a null
// pool, len 0, a bad alignment or when no block can be obtained.
void *zrn_pool_alloc(zrn_pool *pool, uint64_t len, uint64_t align) noexcept;

// Releases every block, newest first, then the record; null is allowed.
void zrn_pool_destroy(zrn_pool *pool) noexcept;
