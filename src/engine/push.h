// The push parser with a caller's nesting limit, for tests and fuzzing.
#pragma once

#include <cstddef>

#include "vozarezaz.h"

int zrn_push_parse_limited(const char *data, size_t len, zarnel_push_callback callback, void *user,
                           int depth_limit) noexcept;
