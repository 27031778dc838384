// The failures of input preparation, recorded in the thread's error record
// with the line and column where they stand in the UTF-8 text, so that every
// reader of YAML reports them alike. Each returns its zarnel_status.
#pragma once

#include <cstdint>

#include "text/text_cursor.h"

int zrn_prep_nomem() noexcept;

// A UTF-16 or UTF-32 text not well-formed at offset in the input after its
// mark; at stands after the UTF-8 of what comes before the fault.
int zrn_prep_ill_formed(uint64_t offset, const zrn_text_cursor &at) noexcept;

// at stands at the first offending byte of the UTF-8 text.
int zrn_prep_not_printable(const zrn_text_cursor &at, bool transcoded) noexcept;
