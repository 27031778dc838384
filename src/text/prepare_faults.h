// The failures of input preparation, recorded in the thread's error record
// with the line and column where they stand in the UTF-8 text, so that every
// reader of YAML reports them alike.
#pragma once

#include <cstdint>

#include "core/alloc.h"
#include "text/text_cursor.h"

// Each returns the zarnel_status of its failure.
int zrn_prep_nomem() noexcept;

// units[0, fault) is UTF-16 or UTF-32 in the given encoding whose fault lies
// at offset fault; at stands at units[0]. The position is after the UTF-8 of
// the longest well-formed run of whole units before the fault.
int zrn_prep_ill_formed(const zrn_allocator *alloc, int encoding, const char *units, uint64_t fault,
                        uint64_t units_before, zrn_text_cursor at) noexcept;

// at stands at the first offending byte of the UTF-8 text.
int zrn_prep_not_printable(const zrn_text_cursor &at, bool transcoded) noexcept;
