// The exported number scanners.
#include "json/json_lex.h"
#include "json/json_scan.h"
#include "scalar/numbers.h"

namespace {

const unsigned char *js_bytes(const char *text) noexcept {
  return reinterpret_cast<const unsigned char *>(text);
}

// A position at or past the end is refused, which also rules out a null text: its len must be 0,
// and no position is below that.
bool js_number_args(const char *text, size_t len, const size_t *pos) noexcept {
  return pos && (text || len == 0) && *pos < len;
}

}  // namespace

extern "C" {

// The outputs and *pos are written only once the number has passed the grammar, so a failed scan
// leaves them as they were.
ZARNEL_API int zrn_json_number_scan(const char *text, size_t len, size_t *pos, uint32_t *kind, int64_t *ival,
                                    double *dval) {
  if (!js_number_args(text, len, pos)) return 0;
  js_number_facts facts;
  if (!js_number<true>(js_bytes(text), len, *pos, &facts)) return 0;
  uint32_t k = ZRN_JSON_NUM_FLOAT;
  // Overflow is tested first because the magnitude is then only a partial value:
  // 18446744073709551616 does not fit 64 bits and becomes ZRN_JSON_NUM_BIG.
  if (!facts.is_float)
    k = !facts.overflow && facts.magnitude <= zrn_num_limit(facts.negative) ? ZRN_JSON_NUM_INT
                                                                            : ZRN_JSON_NUM_BIG;
  if (kind) *kind = k;
  if (k == ZRN_JSON_NUM_INT) {
    if (ival) *ival = zrn_num_signed(facts.magnitude, facts.negative);
  } else if (dval) {
    *dval = zrn_json_number_f64(text + *pos, facts.end - *pos);
  }
  *pos = facts.end;
  return 1;
}

ZARNEL_API int zrn_json_number(const char *text, size_t len, size_t *pos) {
  return zrn_json_number_shape(text, len, pos, nullptr);
}

// Without value accumulation the magnitude is no use here, so just the end and the float flag are
// taken: 1e2 gives 1, 100 gives 0.
ZARNEL_API int zrn_json_number_shape(const char *text, size_t len, size_t *pos, uint32_t *is_float) {
  if (!js_number_args(text, len, pos)) return 0;
  js_number_facts facts;
  if (!js_number<false>(js_bytes(text), len, *pos, &facts)) return 0;
  if (is_float) *is_float = facts.is_float;
  *pos = facts.end;
  return 1;
}

}  // extern "C"
