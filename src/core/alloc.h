// Allocator tables: every growing table of the library allocates through one.
#pragma once

#include <cstddef>

struct zrn_allocator {
  void *(*allocate)(void *user, size_t size);
  void (*release)(void *user, void *p);
  void *user;
};

void *zrn_sys_alloc(void *user, size_t size) noexcept;
void zrn_sys_free(void *user, void *p) noexcept;

// The default table over the platform's malloc and free.
extern const zrn_allocator zrn_system_allocator;

inline void *zrn_alloc(const zrn_allocator *a, size_t size) noexcept {
  return a->allocate(a->user, size);
}
inline void zrn_release(const zrn_allocator *a, void *p) noexcept {
  if (p) a->release(a->user, p);
}
