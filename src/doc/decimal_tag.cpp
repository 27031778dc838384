// The decimal number shape both resolvers end with.
#include "doc/scalar_class.h"

zarnel_tag_id zrn_decimal_tag(const char *p, const char *end, bool separators) noexcept {
  unsigned mantissa_digits = 0, exponent_digits = 0;
  bool dot = false;
  const char *exponent = nullptr;  // the byte after 'e' or 'E', once seen
  for (; p < end; ++p) {
    uint8_t cls = k_scalar_class[static_cast<unsigned char>(*p)];
    if (cls & ZRN_SC_DIGIT) {
      ++(exponent ? exponent_digits : mantissa_digits);
    } else if ((cls & ZRN_SC_SEP) && separators && !exponent) {
      continue;
    } else if ((cls & ZRN_SC_DOT) && !dot && !exponent) {
      dot = true;
    } else if ((cls & ZRN_SC_EXP) && !exponent && mantissa_digits > 0) {
      exponent = p + 1;
    } else if ((cls & ZRN_SC_SIGN) && p == exponent) {
      continue;
    } else {
      return ZARNEL_TAG_STR;
    }
  }
  if (mantissa_digits == 0) return ZARNEL_TAG_STR;
  if (!dot && !exponent) return ZARNEL_TAG_INT;
  if (exponent && exponent_digits == 0) return ZARNEL_TAG_STR;
  return ZARNEL_TAG_FLOAT;
}
