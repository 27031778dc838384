// The common road of the drains and of the visitor over records: a text,
// prepared as parsing prepares it, read as JSON or YAML into value records.
#pragma once

#include <cstddef>

#include "extract/drain_walk.h"

// Reads data[0, len) into *out. Returns a zarnel_status; on failure nothing
// is handed out and the thread's error record holds the reason.
int zrn_values_from_input(const char *data, size_t len, bool compat11, zrn_values *out) noexcept;
