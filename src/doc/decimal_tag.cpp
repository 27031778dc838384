// The decimal number shape both resolvers end with.
#include <bit>
#include <cstring>

#include "doc/scalar_class.h"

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

// Texts of one to 64 bytes are judged from one mask of their non-digits.

constexpr size_t k_mask_bytes = 64;
constexpr uint64_t k_bytes_0a = 0x0A0A0A0A0A0A0A0Aull;
constexpr uint64_t k_bytes_80 = 0x8080808080808080ull;

uint64_t load_word(const char *p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The n bytes at p, 0 < n < 8, as the low bytes of a word: two overlapping
// loads agree on the bytes they share.
uint64_t load_short(const char *p, size_t n) {
  if (n >= 4) {
    uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    return low | uint64_t{high} << (8 * (n - 4));
  }
  const auto byte = [p](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])} << (8 * i); };
  return byte(0) | byte(n / 2) | byte(n - 1);
}

// One bit per byte of w, in byte order, for the bytes that are not ASCII
// digits. Past xor with '0' a digit is a byte below 10: bit 7 clear, and the
// low seven bits less 10 borrow (from a bit 7 set first, so that no borrow
// leaves its byte and every byte is judged alone, unlike dec_skip_digits).
unsigned word_nondigits(uint64_t w) {
  const uint64_t y = w ^ k_bytes_30;
  const uint64_t odd = (((y | k_bytes_80) - k_bytes_0a) | y) & k_bytes_80;
  // Moves bit 7 of byte k to bit 56 + k; the other products of the multiply
  // land on distinct bits below 56 or above 63.
  return static_cast<unsigned>((odd * (0x0102040810204080ull >> 7)) >> 56);
}

// Bit i set when text[i] is not a digit, 0 < len <= 64. The last word is the
// one ending at the text's end; the bytes it shares with others agree.
// A text shorter than a word is padded with '0', read as digits.
uint64_t nondigit_mask(const char *text, size_t len) {
  if (len < 8) return word_nondigits(load_short(text, len) | k_bytes_30 << (8 * len));
  const size_t last = len - 8;
  uint64_t mask = word_nondigits(load_word(text)) | uint64_t{word_nondigits(load_word(text + last))} << last;
  for (size_t i = 8; i < last; i += 8) mask |= uint64_t{word_nondigits(load_word(text + i))} << i;
  return mask;
}

bool is_sign(char c) {
  return c == '+' || c == '-';
}

// The shape read off the non-digit positions alone: a valid number has at
// most '.', 'e' or 'E' and a sign right after it.
zarnel_tag_id masked_decimal_tag(const char *text, size_t len) {
  uint64_t odd = nondigit_mask(text, len);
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
  if (((odd >> at) & 2) && is_sign(text[at + 1])) {
    odd &= odd - 1;
    ++exponent_from;
  }
  return !odd && exponent_from < len ? ZARNEL_TAG_FLOAT : ZARNEL_TAG_STR;
}

}  // namespace

// digits [. digits] [e|E [sign] digits], at least one digit before the
// exponent and at least one in it.
zarnel_tag_id zrn_decimal_tag(const char *p, const char *end, bool separators) noexcept {
  const size_t len = static_cast<size_t>(end - p);
  if constexpr (std::endian::native == std::endian::little)
    if (!separators && len > 0 && len <= k_mask_bytes) return masked_decimal_tag(p, len);
  return general_decimal_tag(p, end, separators);
}
