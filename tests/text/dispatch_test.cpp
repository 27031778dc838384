/*
 * Checks the path from raw processor registers to the table of text kernels in use. Made-up
 * register values first go through zrn_cpu_word, so the rules are tested apart from the machine;
 * the word for the real processor is then held against the compiler's builtins. The choice of
 * table is tested on hand-built words, and last, eight threads must all get the table that the
 * real word leads to.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "text/cpu.h"
#include "text/dispatch.h"
#include "text/kernels.h"

namespace {

constexpr uint32_t k_osxsave_avx = (1u << 27) | (1u << 28);

TEST(CpuWord, BitsComeFromTheirRegistersAndAvxNeedsTheSystemsSupport) {
  struct Case {
    const char *what;
    zrn_cpu_regs regs;
    uint16_t word;
  };
  // The values in regs are the highest leaf, the leaf 1 bits, the leaf 7 bits and the mask of
  // enabled register state. AVX needs mask bits 1 and 2 together: 0x6 and 0x7 have both, 0x2 lacks
  // bit 2. AVX2 falls away with AVX, while the BMI bits do not depend on it.
  const Case cases[] = {
      {"no basic leaves", {0, ~0u, ~0u, ~0u}, ZRN_CPU_KNOWN},
      {"leaf 1 bits",
       {1, (1u << 0) | (1u << 9) | (1u << 19) | (1u << 23), 0, 0},
       ZRN_CPU_KNOWN | ZRN_CPU_SSE3 | ZRN_CPU_SSSE3 | ZRN_CPU_SSE41 | ZRN_CPU_POPCNT},
      {"avx with its state saved", {1, k_osxsave_avx, 0, 0x6}, ZRN_CPU_KNOWN | ZRN_CPU_AVX},
      {"avx without osxsave", {7, 1u << 28, 1u << 5, 0x6}, ZRN_CPU_KNOWN},
      {"avx state not enabled", {7, k_osxsave_avx, 1u << 5, 0x2}, ZRN_CPU_KNOWN},
      {"avx2", {7, k_osxsave_avx, 1u << 5, 0x7}, ZRN_CPU_KNOWN | ZRN_CPU_AVX | ZRN_CPU_AVX2},
      {"avx2 bit without avx", {7, 0, 1u << 5, 0}, ZRN_CPU_KNOWN},
      {"bmi", {7, 0, (1u << 3) | (1u << 8), 0}, ZRN_CPU_KNOWN | ZRN_CPU_BMI1 | ZRN_CPU_BMI2},
      {"leaf 7 beyond the highest leaf",
       {6, k_osxsave_avx, (1u << 3) | (1u << 5), 0x6},
       ZRN_CPU_KNOWN | ZRN_CPU_AVX},
  };
  for (const Case &c : cases) EXPECT_EQ(zrn_cpu_word(c.regs), c.word) << c.what;
}

TEST(CpuWord, ThisProcessorsWordMatchesTheCompilersOwnDetection) {
  uint16_t word = zrn_cpu_features();
  EXPECT_EQ(word & (ZRN_CPU_KNOWN | ZRN_CPU_CACHED), ZRN_CPU_KNOWN | ZRN_CPU_CACHED);
  EXPECT_EQ(zrn_cpu_features(), word);
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  // Both sides are reduced to bool, since the mask yields the bit's own value and the builtin some
  // nonzero int.
  EXPECT_EQ((word & ZRN_CPU_SSE3) != 0, __builtin_cpu_supports("sse3") != 0);
  EXPECT_EQ((word & ZRN_CPU_SSSE3) != 0, __builtin_cpu_supports("ssse3") != 0);
  EXPECT_EQ((word & ZRN_CPU_SSE41) != 0, __builtin_cpu_supports("sse4.1") != 0);
  EXPECT_EQ((word & ZRN_CPU_POPCNT) != 0, __builtin_cpu_supports("popcnt") != 0);
  EXPECT_EQ((word & ZRN_CPU_AVX) != 0, __builtin_cpu_supports("avx") != 0);
  EXPECT_EQ((word & ZRN_CPU_AVX2) != 0, __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ((word & ZRN_CPU_BMI1) != 0, __builtin_cpu_supports("bmi") != 0);
  EXPECT_EQ((word & ZRN_CPU_BMI2) != 0, __builtin_cpu_supports("bmi2") != 0);
#endif
}

TEST(Dispatch, WithoutAvx2ThePortableTableIsChosen) {
  EXPECT_EQ(zrn_text_choose(ZRN_CPU_KNOWN | ZRN_CPU_CACHED), &zrn_text_kernels_scalar);
  EXPECT_EQ(zrn_text_choose(0x1BF | ZRN_CPU_CACHED), &zrn_text_kernels_scalar);  // all but AVX2
}

#ifdef ZRN_TEXT_HAVE_AVX2
TEST(Dispatch, Avx2WithBmiAndPopcntChoosesTheVectorTable) {
  // The SSE bits are left out, so the vector table must be chosen without them.
  const uint16_t vector = ZRN_CPU_AVX | ZRN_CPU_AVX2 | ZRN_CPU_BMI1 | ZRN_CPU_BMI2 | ZRN_CPU_POPCNT;
  EXPECT_EQ(zrn_text_choose(ZRN_CPU_KNOWN | vector | ZRN_CPU_CACHED), &zrn_text_kernels_avx2);
  // The vector file is compiled for all of these; a processor lacking one gets the portable table.
  for (uint16_t missing : {ZRN_CPU_BMI1, ZRN_CPU_BMI2, ZRN_CPU_POPCNT})
    EXPECT_EQ(zrn_text_choose(static_cast<uint16_t>(ZRN_CPU_KNOWN | (vector & ~missing) | ZRN_CPU_CACHED)),
              &zrn_text_kernels_scalar);
}
#endif

TEST(Dispatch, EveryThreadSeesTheOneChoiceForThisProcessor) {
  // Worked out without zrn_text_active, so the threads' calls are the first to it in this file.
  const zrn_text_kernels *expected = zrn_text_choose(zrn_cpu_features());
  std::vector<const zrn_text_kernels *> seen(8);
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so no lock is needed; seen must not grow while they hold
  // references into it.
  for (auto &slot : seen) threads.emplace_back([&slot] { slot = zrn_text_active(); });
  for (auto &t : threads) t.join();
  for (const zrn_text_kernels *t : seen) EXPECT_EQ(t, expected);
  EXPECT_EQ(zrn_text_active(), expected);
}

}  // namespace
