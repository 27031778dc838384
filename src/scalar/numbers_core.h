// Number reading as the YAML 1.2 core schema defines it.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads an integer the way the YAML 1.2 core schema writes them: an optional
// sign and decimal digits, leading zeros included, are decimal ("010" is 10);
// every other form goes to zrn_num_i64. Returns 0 and stores the value, or 1.
int zrn_num_i64_core(const char *text, size_t len, int64_t *out) noexcept;
