// The decimal number shape both resolvers end with.
#include <bit>

#include "scalar/decimal_shape.h"

namespace {

// Skips ASCII digits eight at a time.
const char *dec_skip_digits(const char *p, const char *end) {
  for (; end - p >= 8; p += 8)
    if (const unsigned odd = zrn_nondigits8(p)) return p + std::countr_zero(odd);
  while (p < end && (k_scalar_class[static_cast<unsigned char>(*p)] & ZRN_SC_DIGIT)) ++p;
  return p;
}

// Skips digits, and the '_' and ',' between them when separators are allowed;
// adds the digits it passed to *digits.
const char *dec_run(const char *p, const char *end, bool separators, unsigned *digits) {
  for (;;) {
    const char *q = dec_skip_digits(p, end);
    *digits += static_cast<unsigned>(q - p);
    p = q;
    if (!separators || p == end || !(k_scalar_class[static_cast<unsigned char>(*p)] & ZRN_SC_SEP)) return p;
    ++p;
  }
}

[[gnu::noinline]] zarnel_tag_id general_decimal_tag(const char *p, const char *end, bool separators) {
  unsigned mantissa_digits = 0;
  p = dec_run(p, end, separators, &mantissa_digits);
  const bool dot = p < end && *p == '.';
  if (dot) p = dec_run(p + 1, end, separators, &mantissa_digits);
  if (mantissa_digits == 0) return ZARNEL_TAG_STR;
  if (p == end) return dot ? ZARNEL_TAG_FLOAT : ZARNEL_TAG_INT;
  if (*p != 'e' && *p != 'E') return ZARNEL_TAG_STR;
  if (++p < end && (*p == '+' || *p == '-')) ++p;
  unsigned exponent_digits = 0;
  p = dec_run(p, end, false, &exponent_digits);
  return p == end && exponent_digits > 0 ? ZARNEL_TAG_FLOAT : ZARNEL_TAG_STR;
}

}  // namespace

// digits [. digits] [e|E [sign] digits], at least one digit before the
// exponent and at least one in it.
zarnel_tag_id zrn_decimal_tag(const char *p, const char *end, bool separators) noexcept {
  const size_t len = static_cast<size_t>(end - p);
  if constexpr (zrn_nondigit_mask_available)
    if (!separators && len > 0 && len <= ZRN_NONDIGIT_MASK_MAX) return zrn_masked_decimal_tag(p, len);
  return general_decimal_tag(p, end, separators);
}
