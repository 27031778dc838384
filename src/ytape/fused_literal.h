// Literal and folded block scalars for the fused recorder.
#pragma once

#include "ytape/fused_record.h"

namespace fused {

// The text of the block scalar whose header (the '|' or '>') is at header,
// under a key at key_column, assembled in the run's pool by the engine's own
// finisher from the lines the engine would take; *resume is where the line
// after its last content line starts. False for a scalar the recorder does
// not take (the engine then reads it, and refuses what it must): an
// indentation indicator, a header with more than a comment after it, tabs,
// or leading empty lines deeper than the content.
bool block_text(run &r, uint64_t header, uint64_t header_end, uint32_t key_column, uint64_t from, zrn_slice *text,
                uint64_t *resume) noexcept;

}  // namespace fused
