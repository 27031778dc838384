// The value drains: records, or the same records as parallel columns.
#include <cstdlib>
#include <cstring>

#include "core/error.h"
#include "extract/drain_input.h"

namespace {

// A null pointer passes only with a zero length, which is then read as an empty text.
bool drain_text_ok(const char *data, size_t len) noexcept {
  return data || len == 0;
}

// Bytes of one record across the seven columns.
constexpr size_t k_column_bytes = sizeof(int64_t) + 2 * sizeof(uint32_t) + 4 * sizeof(uint8_t);

// The columns of the records, carved from one block in the order of the
// record's fields; false when the block cannot be had.
bool split_columns(const zrn_values &v, zarnel_value_columns *c) noexcept {
  const uint64_t n = v.count;
  // Dividing first keeps the product below from wrapping to a small block that the loop would
  // overrun.
  if (n > SIZE_MAX / k_column_bytes) return false;
  auto *block = static_cast<char *>(std::malloc(static_cast<size_t>(n) * k_column_bytes));
  if (!block) return false;
  // The widest type comes first, so each column is aligned without padding. Three records take 60
  // bytes: numbers at 0, str_offs at 24, str_lens at 36, then the byte columns at 48, 51, 54 and
  // 57.
  c->numbers = reinterpret_cast<int64_t *>(block);
  c->str_offs = reinterpret_cast<uint32_t *>(block + n * sizeof(int64_t));
  c->str_lens = c->str_offs + n;
  c->kinds = reinterpret_cast<uint8_t *>(c->str_lens + n);
  c->tags = c->kinds + n;
  c->is_key = c->tags + n;
  c->flags = c->is_key + n;
  for (uint64_t i = 0; i < n; ++i) {
    const zarnel_value &r = v.records[i];
    c->numbers[i] = r.number;
    c->str_offs[i] = r.str_off;
    c->str_lens[i] = r.str_len;
    c->kinds[i] = r.kind;
    c->tags[i] = r.tag;
    c->is_key[i] = r.is_key;
    c->flags[i] = r.flag;
  }
  c->count = n;
  return true;
}

}  // namespace

extern "C" {

ZARNEL_API int zarnel_value_drain(const char *data, size_t len, int schema, zarnel_value **values,
                                  size_t *count, char **strings, size_t *strings_len) {
  // Cleared before the checks, so after a failure the outputs given hold null and 0 and can still
  // go to zarnel_value_free.
  if (values) *values = nullptr;
  if (count) *count = 0;
  if (strings) *strings = nullptr;
  if (strings_len) *strings_len = 0;
  if (!values || !count || !strings || !strings_len || !drain_text_ok(data, len)) return ZARNEL_ERR_ARGUMENT;
  zrn_values v;
  // Any schema value other than ZARNEL_SCHEMA_COMPAT11 selects the core schema; none is rejected.
  const int status = zrn_values_from_input(data, len, schema == ZARNEL_SCHEMA_COMPAT11, &v);
  if (status != ZARNEL_OK) return status;
  *values = v.records;
  *count = static_cast<size_t>(v.count);
  *strings = v.strings;
  *strings_len = static_cast<size_t>(v.strings_len);
  return ZARNEL_OK;
}

ZARNEL_API void zarnel_value_free(zarnel_value *values, char *strings) {
  std::free(values);
  std::free(strings);
}

ZARNEL_API int zarnel_value_drain_columns(const char *data, size_t len, int schema,
                                          zarnel_value_columns *columns) {
  if (columns) std::memset(columns, 0, sizeof *columns);
  if (!columns || !drain_text_ok(data, len)) return ZARNEL_ERR_ARGUMENT;
  zrn_values v;
  const int status = zrn_values_from_input(data, len, schema == ZARNEL_SCHEMA_COMPAT11, &v);
  if (status != ZARNEL_OK) return status;
  // With no records the split is skipped, since malloc(0) may return null and would pass for a
  // lack of memory.
  if (v.count && !split_columns(v, columns)) {
    // A failed split has not touched columns, so they stay zeroed and only the drained records and
    // strings need freeing.
    zarnel_value_free(v.records, v.strings);
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
    return ZARNEL_ERR_NOMEM;
  }
  // The records are copied by now; the strings are handed over to the caller instead.
  std::free(v.records);
  columns->strings = v.strings;
  columns->strings_len = v.strings_len;
  return ZARNEL_OK;
}

ZARNEL_API void zarnel_value_free_columns(zarnel_value_columns *columns) {
  if (!columns) return;
  // numbers is the start of the shared block, so this frees all seven columns.
  std::free(columns->numbers);
  std::free(columns->strings);
  // Zeroed pointers make a second call on the same struct harmless.
  std::memset(columns, 0, sizeof *columns);
}

}  // extern "C"
