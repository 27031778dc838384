// Allocator tables: every growing table of the library allocates through one.
#pragma once

#include <cstddef>

struct zrn_allocator {
  void *(*allocate)(void *user, size_t size);
  void (*release)(void *user, void *p);
  void *user;
  // Gives back the end of block p, keeping its first size bytes, in place or
  // by moving it; null when it cannot, p then unchanged. May itself be null.
  void *(*shrink)(void *user, void *p, size_t size);
};

void *zrn_sys_alloc(void *user, size_t size) noexcept;
void zrn_sys_free(void *user, void *p) noexcept;
void *zrn_sys_shrink(void *user, void *p, size_t size) noexcept;
// Block p (or null) of the system table made size bytes long, its contents
// kept; null when it cannot be, p then unchanged. A large block grows
// without a copy, so that it is never resident twice.
void *zrn_sys_grow(void *p, size_t size) noexcept;

// The default table over the platform's malloc and free.
extern const zrn_allocator zrn_system_allocator;

inline void *zrn_alloc(const zrn_allocator *a, size_t size) noexcept {
  return a->allocate(a->user, size);
}
inline void zrn_release(const zrn_allocator *a, void *p) noexcept {
  if (p) a->release(a->user, p);
}
// The block p cut to size bytes (size > 0), or null when the table cannot.
inline void *zrn_shrink(const zrn_allocator *a, void *p, size_t size) noexcept {
  return a->shrink ? a->shrink(a->user, p, size) : nullptr;
}
