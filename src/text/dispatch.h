// The choice of a kernel table from a processor feature word.
#pragma once

#include <cstdint>

#include "text/kernels.h"

// The best table for the features (ZRN_CPU_* bits); zrn_text_active makes
// this choice once, with this processor's word.
const zrn_text_kernels *zrn_text_choose(uint16_t features) noexcept;

// For test programs, before their first parse: makes the portable table the
// active one, so that every suite can run over the kernels that machines
// without the vector set take.
void zrn_text_force_portable() noexcept;
