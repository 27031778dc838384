/*
 * Thin wrappers over malloc, free and realloc that ignore their user argument, which is why the
 * default table can hold null there.
 */
#include "core/alloc.h"

#include <cstdlib>

void *zrn_sys_alloc(void *, size_t size) noexcept {
  return std::malloc(size);
}
void zrn_sys_free(void *, void *p) noexcept {
  std::free(p);
}

void *zrn_sys_shrink(void *, void *p, size_t size) noexcept {
  return std::realloc(p, size);
}

void *zrn_sys_grow(void *p, size_t size) noexcept {
  return std::realloc(p, size);
}

const zrn_allocator zrn_system_allocator = {zrn_sys_alloc, zrn_sys_free, nullptr, zrn_sys_shrink};
