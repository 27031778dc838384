// An allocator that counts live blocks and can be told to fail.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "core/alloc.h"

struct CountingAllocator {
  long live = 0;         // blocks handed out and not yet released
  long allocations = 0;  // successful allocations
  long fail_after = -1;  // fail every allocation once this many succeeded (-1: never)
  size_t last_size = 0;

  static void *allocate(void *user, size_t size) noexcept {
    auto *self = static_cast<CountingAllocator *>(user);
    if (self->fail_after >= 0 && self->allocations >= self->fail_after) return nullptr;
    void *p = std::malloc(size ? size : 1);
    if (!p) return nullptr;
    self->allocations++;
    self->live++;
    self->last_size = size;
    return p;
  }
  static void release(void *user, void *p) noexcept {
    static_cast<CountingAllocator *>(user)->live--;
    std::free(p);
  }
  zrn_allocator table() { return zrn_allocator{allocate, release, this}; }
};
