// The one-time choice of the kernel table.
#include <atomic>

#include "text/cpu.h"
#include "text/dispatch.h"

namespace {
std::atomic<const zrn_text_kernels *> zrn_text_cached{nullptr};
}

const zrn_text_kernels *zrn_text_choose(uint16_t features) noexcept {
  // Only the portable table exists yet; a vector table joins here, chosen by
  // ZRN_CPU_AVX2.
  static_cast<void>(features);
  return &zrn_text_kernels_scalar;
}

// The tables are constants, so publishing a pointer to one needs no ordering:
// racing first calls store the same pointer.
const zrn_text_kernels *zrn_text_active() noexcept {
  const zrn_text_kernels *table = zrn_text_cached.load(std::memory_order_relaxed);
  if (table) [[likely]]
    return table;
  table = zrn_text_choose(zrn_cpu_features());
  zrn_text_cached.store(table, std::memory_order_relaxed);
  return table;
}
