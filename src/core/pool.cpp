/*
 * Each request is carved from the newest block by moving its used mark forward. When the aligned
 * bytes do not fit, a new block goes to the front of the list and the rest of the older one stays
 * unused. Single allocations are not given back: destroying the pool walks the list and releases
 * everything.
 */
#include "core/pool.h"

#include <cstdint>

namespace {

char *block_data(zrn_pool_block *b) {
  return reinterpret_cast<char *>(b + 1);
}

uintptr_t round_up(uintptr_t v, uint64_t align) {
  // Clearing the low bits rounds correctly only for a power of two: 13 with align 8 becomes 20 &
  // ~7 = 16.
  return (v + (align - 1)) & ~uintptr_t(align - 1);
}

zrn_pool_block *new_block(zrn_pool *pool, uint64_t capacity) {
  if (capacity > SIZE_MAX - sizeof(zrn_pool_block)) return nullptr;
  auto *b = static_cast<zrn_pool_block *>(zrn_alloc(pool->allocator, sizeof(zrn_pool_block) + capacity));
  if (!b) return nullptr;
  b->next = pool->head;
  b->capacity = capacity;
  b->used = 0;
  pool->head = b;
  pool->block_count++;
  return b;
}

}  // namespace

zrn_pool *zrn_pool_create(const zrn_allocator *alloc) noexcept {
  auto *pool = static_cast<zrn_pool *>(zrn_alloc(alloc, sizeof(zrn_pool)));
  if (!pool) return nullptr;
  *pool = zrn_pool{alloc, nullptr, ZRN_POOL_BLOCK_SIZE, 0};
  return pool;
}

void *zrn_pool_alloc(zrn_pool *pool, uint64_t len, uint64_t align) noexcept {
  if (!pool || len == 0 || align == 0 || (align & (align - 1)) != 0) return nullptr;
  if (!pool->head && !new_block(pool, pool->block_size)) return nullptr;

  zrn_pool_block *b = pool->head;
  uintptr_t start = reinterpret_cast<uintptr_t>(block_data(b));
  uintptr_t candidate = round_up(start + b->used, align);
  uint64_t room = b->capacity - (candidate - start);
  // The alignment gap alone can pass the end of the block, and room has then wrapped to a huge
  // value, so the gap is tested first.
  if (candidate - start > b->capacity || len > room) {
    // The request may need more than an ordinary block: size it for the
    // request, its alignment gap and a header's worth of slack.
    if (len > UINT64_MAX - align - sizeof(zrn_pool_block)) return nullptr;
    uint64_t need = len + align + sizeof(zrn_pool_block);
    b = new_block(pool, need > pool->block_size ? need : pool->block_size);
    if (!b) return nullptr;
    start = reinterpret_cast<uintptr_t>(block_data(b));
    candidate = round_up(start, align);
  }
  b->used = (candidate + len) - start;
  return reinterpret_cast<void *>(candidate);
}

void zrn_pool_destroy(zrn_pool *pool) noexcept {
  if (!pool) return;
  for (zrn_pool_block *b = pool->head; b;) {
    // The link is read before the block that holds it is released.
    zrn_pool_block *older = b->next;
    zrn_release(pool->allocator, b);
    b = older;
  }
  zrn_release(pool->allocator, pool);
}
