// UTF-16 or UTF-32 text made checked UTF-8, for a whole text and for a text
// arriving in pieces alike: the fault reported is the first in the text,
// whether a unit that is not well-formed or a character that is not printable.
#pragma once

#include <cstdint>

#include "core/alloc.h"
#include "text/text_cursor.h"

// Converts units[0, n) (whole code points, save at the end of a text) and
// checks the result. units_before counts the input bytes after the mark that
// come before units, for the offset of a fault. On success *out (from alloc,
// null for n 0) holds the UTF-8 and at has passed over it; else *out is null,
// the fault is recorded, and its zarnel_status is returned. The UTF-8 before
// and this text together keep to the text length limit.
int zrn_prepare_units(const zrn_allocator *alloc, int encoding, const char *units, uint64_t n,
                      uint64_t units_before, zrn_text_cursor *at, char **out, uint64_t *out_len) noexcept;
