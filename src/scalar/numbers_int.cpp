// The signed 64-bit integer reader.
#include "scalar/numbers.h"
#include "vozarezaz.h"

namespace {

bool num_all_octal(const char *p, const char *end) {
  for (; p < end; ++p)
    if (!(k_scalar_class[static_cast<unsigned char>(*p)] & ZRN_SC_OCTAL)) return false;
  return true;
}

// The common case read in place: an optional '-', then decimal digits with no
// leading zero. False sends every other text down the general route.
bool num_plain_decimal(const char *text, size_t len, int64_t *out) {
  if (!text || len == 0 || len > ZRN_NUM_TEXT_MAX) return false;
  const char *p = text, *end = text + len;
  bool negative = *p == '-';
  p += negative;
  if (p == end || (*p == '0' && end - p > 1)) return false;
  // Eighteen digits cannot overflow; any further ones are checked.
  uint64_t v = 0;
  for (const char *unchecked_end = end - p > 18 ? p + 18 : end; p < unchecked_end; ++p) {
    unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (d > 9) return false;
    v = v * 10 + d;
  }
  const uint64_t limit = zrn_num_limit(negative);
  for (; p < end; ++p) {
    unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (d > 9 || __builtin_mul_overflow(v, 10u, &v) || __builtin_add_overflow(v, d, &v) || v > limit)
      return false;
  }
  *out = zrn_num_signed(v, negative);
  return true;
}

}  // namespace

bool zrn_num_magnitude(const char *p, const char *end, unsigned base, uint64_t limit,
                       uint64_t *out) noexcept {
  if (p == end) return false;
  uint64_t v = 0;
  for (; p < end; ++p) {
    unsigned d = k_digit_value[static_cast<unsigned char>(*p)];
    if (d >= base || __builtin_mul_overflow(v, base, &v) || __builtin_add_overflow(v, d, &v) || v > limit)
      return false;
  }
  *out = v;
  return true;
}

extern "C" {

ZARNEL_API int zrn_num_i64(const char *text, size_t len, int64_t *out) {
  if (!out) return 1;
  if (num_plain_decimal(text, len, out)) return 0;
  zrn_num_text w;
  if (!zrn_num_copy(text, len, &w)) return 1;
  const char *p = w.bytes, *end = p + w.len;
  bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  if (w.seen & ZRN_SC_COLON) return zrn_num_sexagesimal_i64(p, end, negative, out);

  unsigned base = 10;
  if (end - p >= 2 && p[0] == '0') {
    switch (p[1]) {
      case 'x':
      case 'X':
        base = 16, p += 2;
        break;
      case 'b':
      case 'B':
        base = 2, p += 2;
        break;
      case 'o':
        base = 8, p += 2;
        break;
      default:
        // Leading-zero octal only when every digit is octal: "019" stays decimal.
        if (num_all_octal(p + 1, end)) base = 8, p += 1;
        break;
    }
  }
  uint64_t magnitude;
  if (!zrn_num_magnitude(p, end, base, zrn_num_limit(negative), &magnitude)) return 1;
  *out = zrn_num_signed(magnitude, negative);
  return 0;
}

}  // extern "C"
