// Replacement of the Unicode line breaks NEL, LS and PS by line feeds.
#pragma once

#include <cstdint>

#include "core/alloc.h"

enum : int {
  ZRN_NORM_NONE = 0,    // the text holds no NEL, LS or PS; *out is null
  ZRN_NORM_COPIED = 1,  // *out is the new text
  ZRN_NORM_NOMEM = -1,  // the copy could not be allocated; *out is null
};

// When text[0, len) holds NEL (C2 85), LS (E2 80 A8) or PS (E2 80 A9), makes
// a NUL-terminated copy from alloc with each of them replaced by one LF,
// stored in *out with its length in *out_len (when given).
int zrn_engine_normalize_breaks(const zrn_allocator *alloc, const char *text, uint64_t len, char **out,
                                uint64_t *out_len) noexcept;
