// The processor's feature word, read once per process.
#pragma once

#include <cstdint>

enum : uint16_t {
  ZRN_CPU_KNOWN = 0x001,  // detection ran
  ZRN_CPU_SSE3 = 0x002,
  ZRN_CPU_SSSE3 = 0x004,
  ZRN_CPU_SSE41 = 0x008,
  ZRN_CPU_POPCNT = 0x010,
  ZRN_CPU_AVX = 0x020,   // the processor has AVX and the system saves its state
  ZRN_CPU_AVX2 = 0x040,  // AVX2 and ZRN_CPU_AVX
  ZRN_CPU_BMI1 = 0x080,
  ZRN_CPU_BMI2 = 0x100,
  ZRN_CPU_CACHED = 0x800,  // the word has been computed
};

// The registers the feature word is made from. xcr0 is read only when
// leaf 1 reports both OSXSAVE and AVX; it is 0 otherwise.
struct zrn_cpu_regs {
  uint32_t max_leaf;   // CPUID leaf 0, EAX
  uint32_t leaf1_ecx;  // CPUID leaf 1, ECX
  uint32_t leaf7_ebx;  // CPUID leaf 7 sub-leaf 0, EBX (0 when max_leaf < 7)
  uint32_t xcr0;       // XGETBV register 0, low half
};

// The feature word of the given registers, without ZRN_CPU_CACHED.
uint16_t zrn_cpu_word(const zrn_cpu_regs &regs) noexcept;

// This processor's feature word, with ZRN_CPU_CACHED; computed on first use.
uint16_t zrn_cpu_features() noexcept;
