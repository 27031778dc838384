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

// The capacity that holds want elements once cap no longer does: cap
// doubled (first, which is not 0, when cap is 0) until it holds them;
// 0 when that would pass max.
constexpr uint64_t zrn_grown_cap(uint64_t cap, uint64_t first, uint64_t want, uint64_t max) noexcept {
  if (max > UINT64_MAX / 2) max = UINT64_MAX / 2;  // so that doubling cannot wrap
  if (want > max || cap > max) return 0;
  uint64_t grown = cap ? cap * 2 : first;
  while (grown < want) grown *= 2;
  return grown <= max ? grown : 0;
}

// The most elements of T an array counted in N can hold.
template <class T, class N>
constexpr uint64_t zrn_cap_limit() noexcept {
  constexpr uint64_t by_size = SIZE_MAX / sizeof(T);
  return std::numeric_limits<N>::max() < by_size ? std::numeric_limits<N>::max() : by_size;
}

// The array *items, holding count of *cap elements, moved to a block of
// the allocator table with room for want (see zrn_grown_cap); false, the
// array unchanged, when memory runs out or the room would not fit in N.
template <class T, class N>
bool zrn_grow_to(const zrn_allocator *alloc, T **items, N count, N *cap, uint64_t want, N first) noexcept {
  const uint64_t grown_cap = zrn_grown_cap(*cap, first, want, zrn_cap_limit<T, N>());
  if (!grown_cap) return false;
  auto *grown = static_cast<T *>(zrn_alloc(alloc, static_cast<size_t>(grown_cap) * sizeof(T)));
  if (!grown) return false;
  if (count) std::memcpy(static_cast<void *>(grown), *items, static_cast<size_t>(count) * sizeof(T));
  zrn_release(alloc, *items);
  *items = grown;
  *cap = static_cast<N>(grown_cap);
  return true;
}

// As zrn_grow_to, for a block of the system table (or null), grown by
// zrn_sys_grow: in place where it can, its contents kept.
template <class T, class N>
bool zrn_sys_grow_to(T **items, N *cap, uint64_t want, N first) noexcept {
  const uint64_t grown_cap = zrn_grown_cap(*cap, first, want, zrn_cap_limit<T, N>());
  if (!grown_cap) return false;
  auto *grown = static_cast<T *>(zrn_sys_grow(*items, static_cast<size_t>(grown_cap) * sizeof(T)));
  if (!grown) return false;
  *items = grown;
  *cap = static_cast<N>(grown_cap);
  return true;
}

// Room for one more element in the array *items holding count of *cap,
// doubled from first.
template <class T, class N>
bool zrn_room_for_one(const zrn_allocator *alloc, T **items, N count, N *cap, N first) noexcept {
  return count < *cap || zrn_grow_to(alloc, items, count, cap, uint64_t{count} + 1, first);
}
