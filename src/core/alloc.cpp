#include "core/alloc.h"

#include <cstdlib>

void *zrn_sys_alloc(void *, size_t size) noexcept {
  return std::malloc(size);
}
void zrn_sys_free(void *, void *p) noexcept {
  std::free(p);
}

const zrn_allocator zrn_system_allocator = {zrn_sys_alloc, zrn_sys_free, nullptr};
