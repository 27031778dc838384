// Plan results: one block carved into per-column arrays, and their accessors.
#include <cstdlib>

#include "extract/plan.h"

namespace {

constexpr size_t k_align = alignof(max_align_t);

// Rounds up to a multiple of k_align: with 16, 17 gives 32, 16 stays 16 and 0 stays 0.
constexpr size_t aligned(size_t n) noexcept {
  return (n + k_align - 1) / k_align * k_align;
}

// Bytes a row takes in a column of the kind: its cells and its null mark.
size_t row_bytes(uint32_t kind, zrn_plan_text text) noexcept {
  switch (kind) {
    case ZARNEL_PLAN_FLOAT:
      return sizeof(double) + 1;
    case ZARNEL_PLAN_STR:
      return (text == zrn_plan_text::views ? sizeof(zarnel_plan_str) : 2 * sizeof(uint32_t)) + 1;
    // Int and bool columns both keep their cells as int64_t.
    default:
      return sizeof(int64_t) + 1;
  }
}

// Takes the next array from the block and moves *at to an aligned place for the one after. It
// checks no bound, so plan_result_carve must have counted every array it carves.
template <typename T>
T *carve(char **at, uint64_t rows) noexcept {
  T *p = reinterpret_cast<T *>(*at);
  *at += aligned(static_cast<size_t>(rows) * sizeof(T));
  return p;
}

const zrn_plan_cells *cells(const zarnel_plan_result *r, size_t column) noexcept {
  return r && column < r->column_count ? &r->columns[column] : nullptr;
}

// One of a column's arrays, null when the column is out of range or has none.
template <typename T, T *zrn_plan_cells::*array>
const T *array_of(const zarnel_plan_result *r, size_t column) noexcept {
  const zrn_plan_cells *c = cells(r, column);
  return c ? c->*array : nullptr;
}

}  // namespace

// Sizes everything first, then makes one zeroed block: the column records, then each column's
// cells and null marks. What is carved per kind must agree with row_bytes.
zarnel_plan_result *plan_result_carve(const zarnel_plan *plan, uint64_t rows, zrn_plan_text text,
                                      int *status) noexcept {
  const size_t n = plan->column_count;
  // Each column rounds up to three arrays; the rest is per row.
  size_t per_row = 0;
  for (size_t c = 0; c < n; ++c) per_row += row_bytes(plan->columns[c].kind, text);
  // Three is the most a column has: offsets, lengths and null marks. Each loses less than k_align
  // to rounding: at 16, three int rows take 32 + 16 = 48 bytes, within 27 + 48.
  const size_t fixed = aligned(n * sizeof(zrn_plan_cells)) + n * 3 * k_align;
  // Dividing keeps the test itself from overflowing; the 1 avoids a division by zero for a plan
  // without columns.
  if (rows > (SIZE_MAX - fixed) / (per_row ? per_row : 1)) return zrn_plan_fail(status, ZARNEL_ERR_NOMEM);
  auto *r = static_cast<zarnel_plan_result *>(std::malloc(sizeof(zarnel_plan_result)));
  // The zeroes also leave the array pointers a column does not use null, which array_of passes on
  // to callers.
  char *block = static_cast<char *>(std::calloc(1, fixed + static_cast<size_t>(rows) * per_row));
  if (!r || !block) {
    // Either one may have succeeded alone, and free ignores null.
    std::free(r);
    std::free(block);
    return zrn_plan_fail(status, ZARNEL_ERR_NOMEM);
  }
  r->rows = rows;
  r->column_count = n;
  r->block = block;
  r->columns = reinterpret_cast<zrn_plan_cells *>(block);
  char *at = block + aligned(n * sizeof(zrn_plan_cells));
  for (size_t c = 0; c < n; ++c) {
    zrn_plan_cells &col = r->columns[c];
    col.kind = static_cast<int32_t>(plan->columns[c].kind);
    if (col.kind == ZARNEL_PLAN_FLOAT) {
      col.floats = carve<double>(&at, rows);
    } else if (col.kind != ZARNEL_PLAN_STR) {
      col.ints = carve<int64_t>(&at, rows);
    } else if (text == zrn_plan_text::views) {
      col.strs = carve<zarnel_plan_str>(&at, rows);
    } else {
      col.str_offs = carve<uint32_t>(&at, rows);
      col.str_lens = carve<uint32_t>(&at, rows);
    }
    col.nulls = carve<uint8_t>(&at, rows);
    // Every cell starts as null; a walk clears the mark only once it has stored a value.
    std::memset(col.nulls, 1, static_cast<size_t>(rows));
  }
  if (status) *status = ZARNEL_OK;
  return r;
}

extern "C" {

ZARNEL_API uint64_t zarnel_plan_result_rows(const zarnel_plan_result *result) {
  return result ? result->rows : 0;
}

// Gives -1 for a null result or a column out of range.
ZARNEL_API int zarnel_plan_result_kind(const zarnel_plan_result *result, size_t column) {
  const zrn_plan_cells *c = cells(result, column);
  return c ? c->kind : -1;
}

// Serves bool columns too, as 0 or 1. A cell counts only where the null mark is 0.
ZARNEL_API const int64_t *zarnel_plan_result_ints(const zarnel_plan_result *result, size_t column) {
  return array_of<int64_t, &zrn_plan_cells::ints>(result, column);
}

ZARNEL_API const double *zarnel_plan_result_floats(const zarnel_plan_result *result, size_t column) {
  return array_of<double, &zrn_plan_cells::floats>(result, column);
}

ZARNEL_API const uint8_t *zarnel_plan_result_nulls(const zarnel_plan_result *result, size_t column) {
  return array_of<uint8_t, &zrn_plan_cells::nulls>(result, column);
}

// Filled by a document walk only. The cells point at the text zrn_dom_text gave, with no copy made
// here.
ZARNEL_API const zarnel_plan_str *zarnel_plan_result_strs(const zarnel_plan_result *result, size_t column) {
  return array_of<zarnel_plan_str, &zrn_plan_cells::strs>(result, column);
}

// Offsets count from the start of the tape's text, which the caller needs to read the strings.
ZARNEL_API const uint32_t *zarnel_plan_result_str_offs(const zarnel_plan_result *result, size_t column) {
  return array_of<uint32_t, &zrn_plan_cells::str_offs>(result, column);
}

ZARNEL_API const uint32_t *zarnel_plan_result_str_lens(const zarnel_plan_result *result, size_t column) {
  return array_of<uint32_t, &zrn_plan_cells::str_lens>(result, column);
}

// The column records and arrays all live in the block, so pointers from the accessors end with it.
ZARNEL_API void zarnel_plan_result_free(zarnel_plan_result *result) {
  if (!result) return;
  std::free(result->block);
  std::free(result);
}

}  // extern "C"
