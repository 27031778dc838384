// Allocator tables: every growing table of the library allocates through one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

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

// Room for one more element in the array *items holding count of *cap,
// doubled from first; false when memory runs out or the room would not
// fit in a count.
template <class T, class N>
bool zrn_room_for_one(const zrn_allocator *alloc, T **items, N count, N *cap, N first) noexcept {
  if (count < *cap) return true;
  if (*cap > std::numeric_limits<N>::max() / 2) return false;
  const N grown_cap = *cap ? static_cast<N>(*cap * 2) : first;
  if (grown_cap > SIZE_MAX / sizeof(T)) return false;
  auto *grown = static_cast<T *>(zrn_alloc(alloc, static_cast<size_t>(grown_cap) * sizeof(T)));
  if (!grown) return false;
  if (count) std::memcpy(static_cast<void *>(grown), *items, static_cast<size_t>(count) * sizeof(T));
  zrn_release(alloc, *items);
  *items = grown;
  *cap = grown_cap;
  return true;
}
