// One-line quoted scalars with escapes or doubled quotes for the fused recorder.
#pragma once

#include "ytape/fused_record.h"

namespace fused {

// The closing quote of the quoted scalar whose opening quote is at at, on
// its line: escapes and doubled quotes stepped over, and *simple false when
// there were any. 0 when the line holds none, or a backslash ends the line.
uint64_t quote_close(const char *text, uint64_t at, uint64_t end, bool *simple) noexcept;

// The content between the quotes at open and close as the engine reads it,
// in the run's pool; *in_source when the content stands as it is in the
// text. False for an escape the engine refuses, or when memory fails.
bool quoted_text(run &r, uint64_t open, uint64_t close, zrn_slice *text, bool *in_source) noexcept;

}  // namespace fused
