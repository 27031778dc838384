// Literal block scalars for the fused recorder.
#pragma once

#include "ytape/fused_record.h"

namespace fused {

// The text of the literal scalar whose content lines start at from, under a
// key at key_column, assembled in the run's pool; *resume is where the line
// after its last content line starts. False for a scalar the recorder does
// not take (the engine then reads it, and refuses what it must).
bool literal_text(run &r, uint32_t key_column, uint64_t from, zrn_slice *text, uint64_t *resume) noexcept;

}  // namespace fused
