/*
 * Builds the feature word in two steps: read_regs collects raw CPUID and XGETBV values, and
 * zrn_cpu_word derives the bits from them alone, without touching the processor. zrn_cpu_features
 * joins the two and caches the result. Where CPUID is not available the registers stay 0 and the
 * word has no feature bits.
 */
#include "text/cpu.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define ZRN_HAVE_CPUID 1
#endif

namespace {

struct cpu_bit {
  uint16_t feature;
  uint32_t mask;
};

constexpr cpu_bit k_leaf1_ecx_bits[] = {
    {ZRN_CPU_SSE3, 1u << 0},
    {ZRN_CPU_SSSE3, 1u << 9},
    {ZRN_CPU_SSE41, 1u << 19},
    {ZRN_CPU_POPCNT, 1u << 23},
};
constexpr cpu_bit k_leaf7_ebx_bits[] = {
    {ZRN_CPU_BMI1, 1u << 3},
    {ZRN_CPU_BMI2, 1u << 8},
};
constexpr uint32_t k_osxsave_and_avx = (1u << 27) | (1u << 28);
constexpr uint32_t k_xcr0_sse_and_avx = (1u << 1) | (1u << 2);
constexpr uint32_t k_leaf7_avx2 = 1u << 5;

// 0 means not computed yet; a stored word is never 0 because it carries ZRN_CPU_CACHED.
std::atomic<uint16_t> zrn_cpu_cached{0};

zrn_cpu_regs read_regs() noexcept {
  zrn_cpu_regs regs{};
#ifdef ZRN_HAVE_CPUID
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return regs;
  regs.max_leaf = eax;
  if (regs.max_leaf == 0) return regs;
  __cpuid(1, eax, ebx, ecx, edx);
  regs.leaf1_ecx = ecx;
  // xgetbv is an invalid instruction unless the system has set OSXSAVE, so the bit is tested
  // first.
  if ((ecx & k_osxsave_and_avx) == k_osxsave_and_avx) {
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    regs.xcr0 = lo;
  }
  // A leaf above the maximum can return another leaf's data, hence the guard.
  if (regs.max_leaf >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    regs.leaf7_ebx = ebx;
  }
#endif
  return regs;
}

}  // namespace

uint16_t zrn_cpu_word(const zrn_cpu_regs &regs) noexcept {
  unsigned word = ZRN_CPU_KNOWN;
  if (regs.max_leaf == 0) return static_cast<uint16_t>(word);
  for (const cpu_bit &b : k_leaf1_ecx_bits)
    if (regs.leaf1_ecx & b.mask) word |= b.feature;
  if ((regs.leaf1_ecx & k_osxsave_and_avx) == k_osxsave_and_avx &&
      (regs.xcr0 & k_xcr0_sse_and_avx) == k_xcr0_sse_and_avx)
    word |= ZRN_CPU_AVX;
  if (regs.max_leaf >= 7) {
    for (const cpu_bit &b : k_leaf7_ebx_bits)
      if (regs.leaf7_ebx & b.mask) word |= b.feature;
    // Reads the AVX bit set above, so this test must stay after it.
    if ((regs.leaf7_ebx & k_leaf7_avx2) && (word & ZRN_CPU_AVX)) word |= ZRN_CPU_AVX2;
  }
  return static_cast<uint16_t>(word);
}

// Racing first calls compute the same word, so a relaxed store is enough.
uint16_t zrn_cpu_features() noexcept {
  uint16_t word = zrn_cpu_cached.load(std::memory_order_relaxed);
  if (word & ZRN_CPU_CACHED) [[likely]]
    return word;
  word = static_cast<uint16_t>(zrn_cpu_word(read_regs()) | ZRN_CPU_CACHED);
  zrn_cpu_cached.store(word, std::memory_order_relaxed);
  return word;
}
