// Input preparation for the parse entry points: byte-order mark, transcoding
// to UTF-8, validation and line-break normalization.
#pragma once

#include <cstdint>

#include "core/alloc.h"

struct zrn_prepared {
  const char *text;  // what to parse: the caller's bytes or owned
  uint64_t len;
  char *owned;         // NUL-terminated text from the allocator, or null
  uint64_t owned_len;  // length of owned without the NUL; 0 when owned is null
};

// Returns a zarnel_status. On failure the thread's error record holds the
// reason and nothing is left allocated; on success the caller releases owned
// with zrn_release(alloc, owned).
int zrn_prepare_input(const zrn_allocator *alloc, const char *data, uint64_t len, zrn_prepared *out) noexcept;
