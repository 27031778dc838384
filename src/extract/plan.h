// Plans: compiled descriptions of which records of a document become rows
// and which of their keys become typed columns, and the results they give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vozarezaz.h"

struct zrn_plan_column {
  char *name;  // NUL-terminated copy
  uint32_t name_len;
  uint32_t kind;  // zarnel_plan_kind
};

struct zarnel_plan {
  zrn_plan_column *columns;
  size_t column_count;
  uint64_t name_lengths;  // bit n for a name of n bytes, bit 63 for 63 and more
  char *path_text;        // the path's keys one after the other, NUL-terminated
  size_t path_len;
  uint32_t *path_offs;
  uint32_t *path_lens;
  size_t path_count;
};

struct zrn_plan_cells {
  int32_t kind;
  int64_t *ints;  // int and bool columns
  double *floats;
  uint32_t *str_offs;  // string columns of a tape walk
  uint32_t *str_lens;
  zarnel_plan_str *strs;  // string columns of a document walk
  uint8_t *nulls;         // 1 while a cell holds no value
};

struct zarnel_plan_result {
  uint64_t rows;
  size_t column_count;
  zrn_plan_cells *columns;
  void *block;  // the column records and all their arrays
};

// How a walk writes its string cells.
enum class zrn_plan_text : uint8_t { offsets, views };

// An empty result for the plan's columns and rows: every cell null. Null
// with *status ZARNEL_ERR_NOMEM when it cannot be had (or its size would
// overflow).
zarnel_plan_result *plan_result_carve(const zarnel_plan *plan, uint64_t rows, zrn_plan_text text,
                                      int *status) noexcept;

// The first column whose name is exactly key[0, len), or -1. Lengths are
// compared first, all at once: most keys differ from every name by length.
inline uint64_t zrn_plan_length_bit(size_t len) noexcept {
  return uint64_t{1} << (len < 63 ? len : 63);
}
inline long zrn_plan_find(const zarnel_plan *plan, const char *key, size_t len) noexcept {
  if (!(plan->name_lengths & zrn_plan_length_bit(len))) return -1;
  for (size_t c = 0; c < plan->column_count; ++c) {
    const zrn_plan_column &col = plan->columns[c];
    if (col.name_len == len && std::memcmp(col.name, key, len) == 0) return static_cast<long>(c);
  }
  return -1;
}

// Stores status when the pointer is not null, and gives null.
inline zarnel_plan_result *zrn_plan_fail(int *status, int code) noexcept {
  if (status) *status = code;
  return nullptr;
}
