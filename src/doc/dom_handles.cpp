// Node handles: one per node, carved in chunks from blocks that live as long
// as the store, found again through a directory that readers take without a lock.
#include <atomic>
#include <new>

#include "doc/document.h"

namespace {

constexpr uint64_t k_block_header = sizeof(zrn_hpool_block);
constexpr uint64_t k_chunk_bytes = uint64_t{ZRN_HANDLE_CHUNK} * sizeof(zarnel_node);

template <typename T>
T *load(T *const &field) noexcept {
  return std::atomic_ref<T *>(const_cast<T *&>(field)).load(std::memory_order_acquire);
}
template <typename T>
void publish(T *&field, T *value) noexcept {
  std::atomic_ref<T *>(field).store(value, std::memory_order_release);
}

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

// One chunk of handles from the blocks; the caller holds the pool's lock.
zarnel_node *carve_chunk(zrn_hpool *pool) noexcept {
  constexpr uint64_t align = alignof(zarnel_node);
  char *p = pool->head ? fit(pool->head, k_chunk_bytes, align) : nullptr;
  if (!p) {
    zrn_hpool_block *b = new_block(pool, k_chunk_bytes + align > ZRN_HPOOL_PAYLOAD ? k_chunk_bytes + align
                                                                                   : ZRN_HPOOL_PAYLOAD);
    p = b ? fit(b, k_chunk_bytes, align) : nullptr;
  }
  return reinterpret_cast<zarnel_node *>(p);
}

// A directory with room for chunk c and at least `want` chunks, holding the
// old one's chunks; the caller holds the pool's lock.
zrn_handle_dir *grow_dir(zrn_hpool *pool, uint64_t c, uint64_t want) noexcept {
  zrn_handle_dir *old = pool->dir;
  const uint64_t len = zrn_grown_cap(old ? old->len : 0, 16, want > c ? want : c + 1, SIZE_MAX / sizeof(void *));
  if (!len) return nullptr;
  auto *d = static_cast<zrn_handle_dir *>(zrn_alloc(pool->alloc, sizeof(zrn_handle_dir) + len * sizeof(void *)));
  if (!d) return nullptr;
  d->older = old;
  d->len = len;
  d->chunks = reinterpret_cast<zarnel_node **>(d + 1);
  for (uint64_t i = 0; i < len; ++i) d->chunks[i] = old && i < old->len ? old->chunks[i] : nullptr;
  publish(pool->dir, d);
  return d;
}

// The handle of a node whose chunk the directory may not show yet.
zarnel_node *handle_slow(zrn_hpool *pool, zarnel_document *doc, uint32_t index) noexcept {
  const uint64_t c = index / ZRN_HANDLE_CHUNK;
  zarnel_node *handle = nullptr;
  pthread_mutex_lock(&pool->lock);
  zrn_handle_dir *d = pool->dir;
  if (!d || c >= d->len) d = grow_dir(pool, c, uint64_t{doc->dom->node_count} / ZRN_HANDLE_CHUNK + 1);
  if (d) {
    zarnel_node *chunk = d->chunks[c];
    if (!chunk && (chunk = carve_chunk(pool))) {
      for (uint32_t i = 0; i < ZRN_HANDLE_CHUNK; ++i)
        new (&chunk[i]) zarnel_node{doc, static_cast<uint32_t>(c * ZRN_HANDLE_CHUNK + i)};
      publish(d->chunks[c], chunk);
    }
    if (chunk) handle = &chunk[index % ZRN_HANDLE_CHUNK];
  }
  pthread_mutex_unlock(&pool->lock);
  return handle;
}

}  // namespace

zrn_hpool *zrn_dom_handles(zrn_dom *s) noexcept {
  if (!s || !s->lock_ready) return nullptr;
  if (zrn_hpool *pool = load(s->handles)) return pool;
  pthread_mutex_lock(&s->lock);
  if (!s->handles) {
    auto *pool = static_cast<zrn_hpool *>(zrn_alloc(s->alloc, sizeof(zrn_hpool)));
    if (pool) {
      pool->alloc = s->alloc;
      pool->head = nullptr;
      pool->dir = nullptr;
      if (pthread_mutex_init(&pool->lock, nullptr) != 0) {
        zrn_release(s->alloc, pool);
      } else if (!new_block(pool, ZRN_HPOOL_PAYLOAD)) {
        pthread_mutex_destroy(&pool->lock);
        zrn_release(s->alloc, pool);
      } else {
        publish(s->handles, pool);
      }
    }
  }
  zrn_hpool *pool = s->handles;
  pthread_mutex_unlock(&s->lock);
  return pool;
}

void dom_hpool_destroy(zrn_hpool *pool) noexcept {
  if (!pool) return;
  pthread_mutex_destroy(&pool->lock);
  for (zrn_handle_dir *d = pool->dir; d;) {
    zrn_handle_dir *older = d->older;
    zrn_release(pool->alloc, d);
    d = older;
  }
  for (zrn_hpool_block *b = pool->head; b;) {
    zrn_hpool_block *older = b->next;
    zrn_release(pool->alloc, b);
    b = older;
  }
  zrn_release(pool->alloc, pool);
}

zarnel_node *zrn_handle_new(zarnel_document *doc, uint32_t index) noexcept {
  zrn_hpool *pool = zrn_dom_handles(doc ? doc->dom : nullptr);
  if (!pool) return nullptr;
  // A chunk, once in a directory, never changes: readers need no lock.
  if (const zrn_handle_dir *d = load(pool->dir); d && index / ZRN_HANDLE_CHUNK < d->len)
    if (zarnel_node *chunk = load(d->chunks[index / ZRN_HANDLE_CHUNK])) return &chunk[index % ZRN_HANDLE_CHUNK];
  return handle_slow(pool, doc, index);
}
