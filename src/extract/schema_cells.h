// The cells a scalar or capture row appends for one node.
#pragma once

#include <cstdint>

#include "extract/schema_walk.h"

// Appends the cell of a scalar or capture row for node: 1, 0 when the
// column is full (a counting column never is), or -1 for a number error.
int zrn_schema_cell(zrn_schema_walk *walk, uint32_t row, uint32_t node) noexcept;
