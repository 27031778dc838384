// The decimal shape of short texts judged from masks of the bytes that are
// not ASCII digits.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "scalar/scalar_class.h"
#include "text/nondigit_mask.h"

// The shape of a text of 1 to ZRN_NONDIGIT_MASK_MAX bytes read off the mask
// of its non-digits alone: a valid number has at most '.', 'e' or 'E' and a
// sign right after it.
inline zarnel_tag_id zrn_masked_decimal_tag(const char *text, size_t len) {
  uint64_t odd = zrn_nondigit_mask(text, len);
  if (!odd) return ZARNEL_TAG_INT;
  unsigned at = static_cast<unsigned>(std::countr_zero(odd));
  unsigned mantissa_digits = at;
  if (text[at] == '.') {
    odd &= odd - 1;
    if (!odd) return len > 1 ? ZARNEL_TAG_FLOAT : ZARNEL_TAG_STR;
    at = static_cast<unsigned>(std::countr_zero(odd));
    mantissa_digits = at - 1;
  }
  if (mantissa_digits == 0 || (static_cast<unsigned char>(text[at]) | 0x20) != 'e') return ZARNEL_TAG_STR;
  odd &= odd - 1;
  size_t exponent_from = at + 1;
  if (((odd >> at) & 2) && (text[at + 1] == '+' || text[at + 1] == '-')) {
    odd &= odd - 1;
    ++exponent_from;
  }
  return !odd && exponent_from < len ? ZARNEL_TAG_FLOAT : ZARNEL_TAG_STR;
}

// zrn_decimal_tag without separators, short texts judged in line.
inline zarnel_tag_id zrn_plain_decimal_tag(const char *p, const char *end) noexcept {
  const size_t len = static_cast<size_t>(end - p);
  if constexpr (zrn_nondigit_mask_available)
    if (len > 0 && len <= ZRN_NONDIGIT_MASK_MAX) return zrn_masked_decimal_tag(p, len);
  return zrn_decimal_tag(p, end, false);
}
