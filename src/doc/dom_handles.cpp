// Node handles, bump-allocated in blocks that live as long as the store.
#include <new>

#include "doc/document.h"

namespace {

// Hands out aligned memory from a list of blocks owned by a pool, which a store creates on first
// request. A new handle goes from its document's store to that pool and then to the head block,
// and a fresh block is pushed when the piece does not fit. Single pieces are not given back;
// dom_hpool_destroy releases all blocks together. The store's lock guards the creation of the
// pool, and the pool's own lock guards carving from it.
constexpr uint64_t k_block_header = sizeof(zrn_hpool_block);

char *payload(zrn_hpool_block *b) noexcept {
  return reinterpret_cast<char *>(b + 1);
}

zrn_hpool_block *new_block(zrn_hpool *pool, uint64_t capacity) noexcept {
  auto *b = static_cast<zrn_hpool_block *>(zrn_alloc(pool->alloc, k_block_header + capacity));
  if (!b) return nullptr;
  b->next = pool->head;
  b->capacity = capacity;
  b->used = 0;
  pool->head = b;
  return b;
}

// The aligned start of size bytes in the head block, or null when they do not fit.
char *fit(zrn_hpool_block *b, uint64_t size, uint64_t align) noexcept {
  auto base = reinterpret_cast<uintptr_t>(payload(b));
  // The address is rounded up, not the offset, because the payload need not start on a multiple of
  // align. With a base divisible by 16, used 20 and align 16, the piece starts at base + 32.
  uintptr_t at = (base + b->used + (align - 1)) & ~uintptr_t(align - 1);
  if (at - base > b->capacity || size > b->capacity - (at - base)) return nullptr;
  b->used = at - base + size;
  return reinterpret_cast<char *>(at);
}

}  // namespace

zrn_hpool *zrn_dom_handles(zrn_dom *s) noexcept {
  if (!s || !s->lock_ready) return nullptr;
  pthread_mutex_lock(&s->lock);
  if (!s->handles) {
    auto *pool = static_cast<zrn_hpool *>(zrn_alloc(s->alloc, sizeof(zrn_hpool)));
    if (pool) {
      pool->alloc = s->alloc;
      pool->head = nullptr;
      if (pthread_mutex_init(&pool->lock, nullptr) != 0) {
        zrn_release(s->alloc, pool);
      } else if (!new_block(pool, ZRN_HPOOL_PAYLOAD)) {
        pthread_mutex_destroy(&pool->lock);
        zrn_release(s->alloc, pool);
      } else {
        // Published only when its lock and first block exist, so no caller sees a half-made pool.
        s->handles = pool;
      }
    }
  }
  zrn_hpool *pool = s->handles;
  pthread_mutex_unlock(&s->lock);
  return pool;
}

void *zrn_hpool_alloc(zrn_hpool *pool, uint64_t size, uint64_t align) noexcept {
  if (!pool || size == 0 || align == 0 || (align & (align - 1)) != 0 || size > (uint64_t{1} << 40))
    return nullptr;
  pthread_mutex_lock(&pool->lock);
  char *p = pool->head ? fit(pool->head, size, align) : nullptr;
  if (!p) {
    // Adding align leaves room for the worst padding, so the retry in the new block fits.
    uint64_t capacity = size + align + 24 > ZRN_HPOOL_PAYLOAD ? size + align + 24 : ZRN_HPOOL_PAYLOAD;
    zrn_hpool_block *b = new_block(pool, capacity);
    p = b ? fit(b, size, align) : nullptr;
  }
  pthread_mutex_unlock(&pool->lock);
  return p;
}

void dom_hpool_destroy(zrn_hpool *pool) noexcept {
  if (!pool) return;
  pthread_mutex_destroy(&pool->lock);
  for (zrn_hpool_block *b = pool->head; b;) {
    zrn_hpool_block *older = b->next;
    zrn_release(pool->alloc, b);
    b = older;
  }
  zrn_release(pool->alloc, pool);
}

zarnel_node *zrn_handle_new(zarnel_document *doc, uint32_t index) noexcept {
  zrn_dom *s = doc ? doc->dom : nullptr;
  void *p = zrn_hpool_alloc(zrn_dom_handles(s), sizeof(zarnel_node), alignof(zarnel_node));
  if (!p) return nullptr;
  return new (p) zarnel_node{doc, index};
}
