// The one-time choice of the kernel table.
#include <atomic>

#include "text/cpu.h"
#include "text/dispatch.h"

namespace {
std::atomic<const zrn_text_kernels *> zrn_text_cached{nullptr};
}

const zrn_text_kernels *zrn_text_choose(uint16_t features) noexcept {
#ifdef ZRN_TEXT_HAVE_AVX2
  // The vector file is also compiled for BMI and POPCNT: all four must be there.
  constexpr uint16_t needed = ZRN_CPU_AVX2 | ZRN_CPU_BMI1 | ZRN_CPU_BMI2 | ZRN_CPU_POPCNT;
  if ((features & needed) == needed) return &zrn_text_kernels_avx2;
#else
  static_cast<void>(features);
#endif
  return &zrn_text_kernels_scalar;
}

void zrn_text_force_portable() noexcept {
  zrn_text_cached.store(&zrn_text_kernels_scalar, std::memory_order_relaxed);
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
