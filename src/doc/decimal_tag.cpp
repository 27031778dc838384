// The decimal number shape both resolvers end with.
#include <bit>
#include <cstring>

#include "doc/decimal_shape.h"

namespace {

constexpr uint64_t k_bytes_30 = 0x3030303030303030ull;
constexpr uint64_t k_bytes_06 = 0x0606060606060606ull;
constexpr uint64_t k_bytes_f0 = 0xF0F0F0F0F0F0F0F0ull;

// Skips ASCII digits eight at a time. A byte b is a digit when its high nibble
// is 3 both in b and in b + 6; the first non-digit of a word is found exactly,
// since the digits before it carry nothing into it.
const char *dec_skip_digits(const char *p, const char *end) {
  while (end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    uint64_t miss = ((w & k_bytes_f0) ^ k_bytes_30) | (((w + k_bytes_06) & k_bytes_f0) ^ k_bytes_30);
    if (miss) {
      if constexpr (std::endian::native == std::endian::little)
        return p + (std::countr_zero(miss) >> 3);
      else
        break;
    }
    p += 8;
  }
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
