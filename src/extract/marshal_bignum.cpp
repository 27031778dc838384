// Plain integer texts too long for 64 bits, as Marshal bignums.
#include "extract/marshal_writer.h"

namespace {

// Every integer of up to 18 digits fits int64_t; 19 is the first length that may not, though
// 9223372036854775807 still does.
constexpr size_t k_min_digits = 19;

bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}

bool is_separator(char c) noexcept {
  return c == '_' || c == ',';
}

}  // namespace

bool zrn_marshal_bignum_text(const char *text, size_t len) noexcept {
  size_t i = len && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // A leading zero is refused because it may mean octal, and so is a bare sign.
  if (i == len || text[i] == '0') return false;
  size_t digits = 0;
  for (; i < len; ++i) {
    if (is_digit(text[i])) {
      ++digits;
    } else if (!is_separator(text[i]) || i + 1 == len || !is_digit(text[i + 1]) || !is_digit(text[i - 1])) {
      return false;
    }
  }
  return digits >= k_min_digits && digits <= ZRN_MARSHAL_BIGNUM_DIGITS;
}

// Words come out least significant first, sign and separators skipped: "70000" folds 7000, then
// the last 0 with scale 10, giving {4464, 1}. The array must hold ZRN_MARSHAL_BIGNUM_WORDS.
size_t zrn_marshal_decimal_words(const char *text, size_t len, uint16_t *words) noexcept {
  size_t count = 0;
  // Four digits at a time: words * 10^k + chunk, carried through the words.
  uint32_t chunk = 0;
  uint32_t scale = 1;
  auto fold = [&] {
    uint32_t carry = chunk;
    for (size_t w = 0; w < count; ++w) {
      // Cannot overflow 32 bits: at most 65535 * 10000 + 9999 = 655359999, which carries at most
      // 9999 onward.
      const uint32_t v = words[w] * scale + carry;
      words[w] = static_cast<uint16_t>(v & 0xFFFF);
      carry = v >> 16;
    }
    while (carry && count < ZRN_MARSHAL_BIGNUM_WORDS) {
      words[count++] = static_cast<uint16_t>(carry & 0xFFFF);
      carry >>= 16;
    }
    chunk = 0;
    scale = 1;
  };
  for (size_t i = 0; i < len; ++i) {
    if (!is_digit(text[i])) continue;
    chunk = chunk * 10 + static_cast<uint32_t>(text[i] - '0');
    scale *= 10;
    if (scale == 10000) fold();
  }
  // One to three digits may be left over; scale is still 1 when none are.
  if (scale > 1) fold();
  return count;
}
