// A plan applied to a JSON tape: rows read straight from the records, which
// are walked as pairs of key and value so that a value is never taken for a
// key, and any container a row does not ask for is jumped over whole.
#include "extract/plan.h"

namespace {

struct tape_view {
  const uint8_t *types;
  const uint32_t *starts;
  const uint32_t *lens;
  const char *text;
  uint64_t text_len;
  uint64_t count;
};

// Whether record i's text lies inside the text: always on a parsed tape,
// not necessarily on one the caller wrote.
bool inside(const tape_view &t, uint64_t i) noexcept {
  return uint64_t{t.starts[i]} + t.lens[i] <= t.text_len;
}

bool is_container(uint8_t type) noexcept {
  return type == ZARNEL_TAPE_ARRAY || type == ZARNEL_TAPE_OBJECT;
}

// The record after record i and everything it holds; an open record points
// at its close. Never before i + 1, so a walk always moves on.
uint64_t next_record(const tape_view &t, uint64_t i) noexcept {
  return is_container(t.types[i]) && t.starts[i] > i ? uint64_t{t.starts[i]} + 1 : i + 1;
}

// The close record of the container at i, or i + 1 when it has none that fits.
uint64_t close_of(const tape_view &t, uint64_t i) noexcept {
  const uint64_t close = t.starts[i];
  return close > i && close < t.count ? close : i + 1;
}

// The value of the object's first key that is exactly key[0, len), or 0 when absent.
uint64_t member(const tape_view &t, uint64_t object, const char *key, uint32_t len) noexcept {
  const uint64_t end = close_of(t, object);
  for (uint64_t k = object + 1; k + 1 < end; k = next_record(t, k + 1)) {
    if (t.types[k] == ZARNEL_TAPE_STRING && t.lens[k] == len && inside(t, k) &&
        std::memcmp(t.text + t.starts[k], key, len) == 0)
      return k + 1;
  }
  return 0;
}

// The collection the plan's path leads to from the root, or 0.
uint64_t follow_path(const tape_view &t, const zarnel_plan *plan) noexcept {
  uint64_t at = 1;
  if (plan->path_count == 0) return t.types[at] == ZARNEL_TAPE_ARRAY ? at : 0;
  for (size_t k = 0; k < plan->path_count; ++k) {
    if (t.types[at] != ZARNEL_TAPE_OBJECT) return 0;
    at = member(t, at, plan->path_text + plan->path_offs[k], plan->path_lens[k]);
    if (at == 0) return 0;
  }
  return is_container(t.types[at]) ? at : 0;
}

// Calls take(row) for each object among the collection's items (an array)
// or member values (an object).
template <typename Take>
void for_each_row(const tape_view &t, uint64_t collection, Take take) noexcept {
  const uint64_t end = close_of(t, collection);
  const bool object = t.types[collection] == ZARNEL_TAPE_OBJECT;
  for (uint64_t i = collection + 1; i < end;) {
    const uint64_t item = object ? i + 1 : i;
    if (item >= end) break;
    if (t.types[item] == ZARNEL_TAPE_OBJECT) take(item);
    i = next_record(t, item);
  }
}

// Reads a JSON integer of at most 18 characters, its grammar
// -?(0|[1-9][0-9]*) checked as it goes: no such text overflows. False for
// anything else, which the number scanner then reads.
bool short_integer(const char *p, uint32_t len, int64_t *out) noexcept {
  if (len == 0 || len > 18) return false;
  const bool negative = *p == '-';
  const char *digit = p + negative, *end = p + len;
  if (digit == end || (*digit == '0' && end - digit > 1)) return false;
  int64_t v = 0;
  for (; digit < end; ++digit) {
    const unsigned d = static_cast<unsigned char>(*digit) - '0';
    if (d > 9) return false;
    v = v * 10 + d;
  }
  *out = negative ? -v : v;
  return true;
}

// Sets the cell of row r when the value record qualifies for the column's kind.
void take_value(const tape_view &t, zrn_plan_cells &col, uint64_t r, uint64_t v) noexcept {
  if (!inside(t, v)) return;
  const uint8_t type = t.types[v];
  const uint32_t start = t.starts[v], len = t.lens[v];
  switch (type) {
    case ZARNEL_TAPE_INT:
    case ZARNEL_TAPE_FLOAT:
    case ZARNEL_TAPE_NUMBER: {
      if (col.kind == ZARNEL_PLAN_STR) break;
      if (col.kind == ZARNEL_PLAN_BOOL) return;
      size_t pos = 0;
      uint32_t kind = ZRN_JSON_NUM_INT;
      int64_t i = 0;
      double d = 0;
      if (!(type != ZARNEL_TAPE_FLOAT && short_integer(t.text + start, len, &i)) &&
          (!zrn_json_number_scan(t.text + start, len, &pos, &kind, &i, &d) || pos != len))
        return;
      if (col.kind == ZARNEL_PLAN_INT) {
        // Only an integer that fits: a fraction, an exponent or a longer
        // integer is no int64_t value.
        if (kind != ZRN_JSON_NUM_INT) return;
        col.ints[r] = i;
      } else {
        col.floats[r] = kind == ZRN_JSON_NUM_INT ? static_cast<double>(i) : d;
      }
      col.nulls[r] = 0;
      return;
    }
    case ZARNEL_TAPE_TRUE:
    case ZARNEL_TAPE_FALSE:
      if (col.kind == ZARNEL_PLAN_STR) break;
      if (col.kind != ZARNEL_PLAN_BOOL) return;
      col.ints[r] = type == ZARNEL_TAPE_TRUE;
      col.nulls[r] = 0;
      return;
    case ZARNEL_TAPE_STRING:
      if (col.kind == ZARNEL_PLAN_STR) break;
      return;
    default:
      return;
  }
  col.str_offs[r] = start;
  col.str_lens[r] = len;
  col.nulls[r] = 0;
}

void fill_row(const tape_view &t, const zarnel_plan *plan, zarnel_plan_result *out, uint64_t r,
              uint64_t row) noexcept {
  const uint64_t end = close_of(t, row);
  for (uint64_t k = row + 1; k + 1 < end; k = next_record(t, k + 1)) {
    // No byte of a key is read before its length has a name to compare with.
    if (t.types[k] != ZARNEL_TAPE_STRING || plan->by_length[zrn_plan_bucket(t.lens[k])] < 0 || !inside(t, k))
      continue;
    const long c = zrn_plan_find(plan, t.text + t.starts[k], t.lens[k]);
    if (c >= 0) take_value(t, out->columns[c], r, k + 1);
  }
}

}  // namespace

extern "C" ZARNEL_API zarnel_plan_result *zarnel_tape_plan_walk(zarnel_tape *tape, const zarnel_plan *plan,
                                                                int *status) {
  if (!tape || !plan || tape->count < 2 || !tape->text) return zrn_plan_fail(status, ZARNEL_ERR_ARGUMENT);
  if (tape->fused && !tape->columns_ready && zarnel_tape_columns(tape) != 0)
    return zrn_plan_fail(status, ZARNEL_ERR_NOMEM);
  if (!tape->types || !tape->starts || !tape->lens) return zrn_plan_fail(status, ZARNEL_ERR_ARGUMENT);
  const tape_view t{tape->types, tape->starts, tape->lens, tape->text, tape->text_len, tape->count};
  if (!is_container(t.types[1])) return zrn_plan_fail(status, ZARNEL_ERR_PARSE);
  const uint64_t collection = follow_path(t, plan);
  if (collection == 0) return zrn_plan_fail(status, ZARNEL_ERR_PARSE);
  uint64_t rows = 0;
  for_each_row(t, collection, [&](uint64_t) { ++rows; });
  zarnel_plan_result *out = plan_result_carve(plan, rows, zrn_plan_text::offsets, status);
  if (!out) return nullptr;
  uint64_t r = 0;
  for_each_row(t, collection, [&](uint64_t row) { fill_row(t, plan, out, r++, row); });
  return out;
}
