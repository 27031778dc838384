// The main of the suites that run a second time over the portable kernel
// table: set ZRN_TEST_PORTABLE_KERNELS to a non-empty value to force it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "text/cpu.h"
#include "text/dispatch.h"
#include "text/kernels.h"

namespace {

const char *const k_portable_switch = "ZRN_TEST_PORTABLE_KERNELS";

bool portable_asked() {
  const char *value = std::getenv(k_portable_switch);
  return value && *value;
}

// Fails when the switch did not reach the table the library reads, or when
// a run without it is left on the portable table where the vector one exists.
TEST(KernelTable, IsTheOneThisRunAskedFor) {
  const zrn_text_kernels *active = zrn_text_active();
  if (portable_asked())
    EXPECT_EQ(active, &zrn_text_kernels_scalar) << k_portable_switch << " is set";
  else
    EXPECT_EQ(active, zrn_text_choose(zrn_cpu_features()));
}

}  // namespace

int main(int argc, char **argv) {
  if (portable_asked()) zrn_text_force_portable();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
