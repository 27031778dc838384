// The push parser with a caller's allocator and nesting limit, for tests and fuzzing.
#pragma once

#include <cstddef>

#include "core/alloc.h"
#include "vozarezaz.h"

int zrn_push_parse_limited(const zrn_allocator *alloc, const char *data, size_t len,
                           zarnel_push_callback callback, void *user, int depth_limit) noexcept;
