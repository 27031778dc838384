// The one text-length gate that every entry point taking a text goes through.
#pragma once

#include <cstdint>

#include "vozarezaz.h"

// Text offsets are 31-bit throughout the library; longer texts would wrap.
constexpr uint64_t ZRN_TEXT_LIMIT = ZARNEL_MAX_TEXT_LENGTH;

// ZARNEL_OK when len is within the limit; otherwise records the failure in
// the thread's error record and returns ZARNEL_ERR_ARGUMENT.
int zrn_check_text_length(uint64_t len) noexcept;
