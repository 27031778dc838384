// Number records of a tape into caller arrays, without building nodes.
#include <cinttypes>

#include "core/error.h"
#include "json/json_tape.h"

namespace {

bool tc_is_number(uint8_t type) noexcept {
  return type == ZARNEL_TAPE_INT || type == ZARNEL_TAPE_FLOAT || type == ZARNEL_TAPE_NUMBER;
}

// Converts record i, whose text is one whole JSON number; false when it is not.
bool tc_convert(zarnel_tape *tape, uint64_t i, int64_t *ivals, double *dvals) noexcept {
  const uint64_t start = tape->starts[i], len = tape->lens[i];
  // Both columns are 32 bits wide and are widened to 64 before the sum, so it cannot wrap past the
  // bound.
  if (start + len > tape->text_len) return false;
  size_t pos = 0;
  uint32_t kind = 0;
  int64_t ival = 0;
  double dval = 0.0;
  // A lenient tape records number runs with their grammar unchecked, so a run such as 1-2 can get
  // here; unless the scan takes all len bytes, the record is refused.
  if (!zrn_json_number_scan(tape->text + start, len, &pos, &kind, &ival, &dval) || pos != len) return false;
  if (kind == ZRN_JSON_NUM_BIG) tape->has_big = 1;
  if (kind == ZRN_JSON_NUM_INT) {
    // Slots go by record index, not by position in the range: converting 10..12 writes at most
    // slots 10 and 11. An integer without ivals is dropped, not moved to dvals.
    if (ivals) ivals[i] = ival;
  } else if (dvals) {
    dvals[i] = dval;
  }
  return true;
}

}  // namespace

extern "C" {

ZARNEL_API int64_t zarnel_tape_convert(zarnel_tape *tape, uint64_t from, uint64_t to, int64_t *ivals,
                                       double *dvals) {
  // A word-form tape gets its columns built here, since the loop reads types and tc_convert reads
  // starts and lens.
  if (!tape || !zrn_tape_columns_ready(tape)) return -1;
  if (!tape->text || to < from || to > tape->count) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0,
                  "tape range %" PRIu64 "..%" PRIu64 " lies outside the tape's %" PRIu64 " records", from, to,
                  tape->count);
    return -1;
  }
  int64_t numbers = 0;
  for (uint64_t i = from; i < to; ++i) {
    const uint8_t type = tape->types[i];
    if (type > ZARNEL_TAPE_NUMBER) return -1;
    if (!tc_is_number(type)) continue;
    // Values stored for earlier records stay in the arrays when a later one fails.
    if (!tc_convert(tape, i, ivals, dvals)) return -1;
    ++numbers;
  }
  return numbers;
}

}  // extern "C"
