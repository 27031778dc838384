// Plain values continued over the lines below their key, for the fused recorder.
#pragma once

#include "ytape/fused_record.h"

namespace fused {

// Whether the plain value text[at, end) of a key at key_column goes on over
// the lines from `from`, read as the engine reads them: 1 with its folded
// text in the run's pool and *resume at the line after its last one, 0 when
// it does not go on, -1 for a continuation the recorder does not take
// (indicators, tabs, comments or ": " on it; the engine then decides).
int plain_continued(run &r, uint32_t key_column, uint64_t at, uint64_t end, uint64_t from, zrn_slice *text,
                    uint64_t *resume) noexcept;

}  // namespace fused
