// What a scalar node is worth to the extraction roads: its value record as
// the value walk gives it, and its reading as an integer or a double.
#pragma once

#include <cstdint>

#include "doc/store.h"
#include "vozarezaz.h"

// The value record of scalar node index: kind, tag id, flag and number by
// the node's tag id and its document's schema; is_key and the text fields 0.
zarnel_value zrn_scalar_record(const zrn_dom *store, uint32_t index) noexcept;

// An integer under the schema of the node's document (leading-zero octal
// only under YAML 1.1). 0 and the value, or 1.
int zrn_scalar_int(const zrn_dom *store, uint32_t index, const char *text, uint32_t len, int64_t *out) noexcept;

// The integer a double truncates to, when it has one in range: false for
// NaN, infinities and magnitudes of 2^63 and more.
bool zrn_double_to_int(double d, int64_t *out) noexcept;
