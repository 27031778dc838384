// An allocator for tests: counts what it hands out and can be told to fail
// once a number of allocations have succeeded, so every allocation site of an
// operation can be made to fail in turn.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "core/alloc.h"

struct CountingAllocator {
  long live = 0;         // blocks handed out and not yet released
  long allocations = 0;  // successful allocations
  long releases = 0;     // blocks given back
  long fail_after = -1;  // fail every allocation once this many succeeded (-1: never)
  long fail_only = -1;   // fail this allocation alone, counted from 0 (-1: none)
  long attempts = 0;     // allocations asked for
  size_t last_size = 0;
  zrn_allocator alloc{allocate, release, this, nullptr};  // refers to this object: not copyable

  CountingAllocator() = default;
  explicit CountingAllocator(long fail_after_allocations) : fail_after(fail_after_allocations) {}
  CountingAllocator(const CountingAllocator &) = delete;
  CountingAllocator &operator=(const CountingAllocator &) = delete;

  static void *allocate(void *user, size_t size) noexcept {
    auto *self = static_cast<CountingAllocator *>(user);
    if (self->fail_after >= 0 && self->allocations >= self->fail_after) return nullptr;
    if (self->attempts++ == self->fail_only) return nullptr;
    void *p = std::malloc(size ? size : 1);
    if (!p) return nullptr;
    self->allocations++;
    self->live++;
    self->last_size = size;
    return p;
  }
  static void release(void *user, void *p) noexcept {
    auto *self = static_cast<CountingAllocator *>(user);
    self->live--;
    self->releases++;
    std::free(p);
  }
  zrn_allocator table() const { return alloc; }
};
