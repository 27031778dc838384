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
  uint32_t kind;        // zarnel_plan_kind
  int32_t same_length;  // the next column whose name falls in the same length bucket, or -1
};

// Names are bucketed by length, all of 63 bytes and more in the last bucket.
constexpr size_t ZRN_PLAN_LENGTH_BUCKETS = 64;
inline size_t zrn_plan_bucket(size_t len) noexcept {
  return len < ZRN_PLAN_LENGTH_BUCKETS - 1 ? len : ZRN_PLAN_LENGTH_BUCKETS - 1;
}

struct zarnel_plan {
  zrn_plan_column *columns;
  size_t column_count;
  int32_t by_length[ZRN_PLAN_LENGTH_BUCKETS];  // the first column of each length bucket, or -1
  char *path_text;                             // the path's keys one after the other, NUL-terminated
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

// The first column whose name is exactly key[0, len), or -1. Only the names
// of the key's length are compared: most keys have none.
inline long zrn_plan_find(const zarnel_plan *plan, const char *key, size_t len) noexcept {
  for (int32_t c = plan->by_length[zrn_plan_bucket(len)]; c >= 0;) {
    const zrn_plan_column &col = plan->columns[c];
    if (col.name_len == len && col.name[0] == key[0] && std::memcmp(col.name, key, len) == 0) return c;
    c = col.same_length;
  }
  return -1;
}

// Stores status when the pointer is not null, and gives null.
inline zarnel_plan_result *zrn_plan_fail(int *status, int code) noexcept {
  if (status) *status = code;
  return nullptr;
}
