// An allocator that fails once a budget of successful allocations is spent,
// so every allocation site can be made to fail in turn.
#pragma once

#include <cstdlib>

#include "core/alloc.h"

struct failing_allocator {
  long budget;  // allocations still allowed; negative: unlimited
  long made = 0;
  zrn_allocator table{&failing_allocator::allocate, &failing_allocator::release, this};

  explicit failing_allocator(long allowed) : budget(allowed) {}

  static void *allocate(void *user, size_t size) {
    auto *self = static_cast<failing_allocator *>(user);
    if (self->budget == 0) return nullptr;
    if (self->budget > 0) --self->budget;
    ++self->made;
    return std::malloc(size);
  }
  static void release(void *, void *p) { std::free(p); }
};
