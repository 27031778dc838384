// The iterating parser with a chosen first window, so that tests can make
// every step run over short windows and grow them.
#pragma once

#include <cstdint>

#include "vozarezaz.h"

// Each step first runs over at least min_window bytes (ending at a line
// break) and doubles the window until the document ends inside it.
zarnel_iterparse *zrn_iterparse_new_windowed(const char *data, size_t len, uint64_t min_window) noexcept;
