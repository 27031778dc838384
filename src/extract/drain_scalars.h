// How extraction reads scalar texts: integers by the document's schema, as
// queries read them, floats and booleans by the readers every road shares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scalar/numbers_core.h"
#include "scalar/truth.h"
#include "vozarezaz.h"

// Leading-zero octal is YAML 1.1's alone: under the core schema "017" is 17.
inline int zrn_extract_int(const char *text, size_t len, bool compat11, int64_t *out) noexcept {
  return compat11 ? zrn_num_i64(text, len, out) : zrn_num_i64_core(text, len, out);
}

// An integer text as a double: exact when it fits int64_t, else the
// correctly rounded value of its digits (an integer of any length).
inline int zrn_extract_int_as_double(const char *text, size_t len, bool compat11, double *out) noexcept {
  int64_t v;
  if (zrn_extract_int(text, len, compat11, &v) == 0) {
    *out = static_cast<double>(v);
    return 0;
  }
  return zrn_num_f64(text, len, out);
}
