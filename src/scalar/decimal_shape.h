// The decimal shape of short texts judged from masks of the bytes that are
// not ASCII digits; texts of 1 to 64 bytes, read without touching a byte
// outside them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scalar/scalar_class.h"
#include "text/swar.h"

#if defined(__SSE2__) && defined(__x86_64__)
#define ZRN_NONDIGIT_SSE2 1
#include <emmintrin.h>
#endif

constexpr size_t ZRN_NONDIGIT_MASK_MAX = 64;

namespace zrn_nondigit_detail {

constexpr uint64_t k_bytes_30 = k_swar_ones * '0';
constexpr uint64_t k_bytes_0a = k_swar_ones * 10;

inline uint64_t load_word(const char *p) {
  return swar_load(reinterpret_cast<const unsigned char *>(p));
}

// The n bytes at p, 0 < n < 8, as the low bytes of a word padded with '0',
// which reads as a digit: two overlapping loads agree on the bytes they share.
inline uint64_t load_short_padded(const char *p, size_t n) {
  uint64_t w;
  if (n >= 4) {
    uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    w = low | uint64_t{high} << (8 * (n - 4));
  } else {
    const auto byte = [p](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])} << (8 * i); };
    w = byte(0) | byte(n / 2) | byte(n - 1);
  }
  return w | k_bytes_30 << (8 * n);
}

// One bit per byte of w, in byte order, for the bytes that are not ASCII
// digits. Past xor with '0' a digit is a byte below 10: bit 7 clear, and the
// low seven bits less 10 borrow (from a bit 7 set first, so that no borrow
// leaves its byte and every byte is judged alone).
inline unsigned word_nondigits(uint64_t w) {
  const uint64_t y = w ^ k_bytes_30;
  const uint64_t odd = (((y | k_swar_high) - k_bytes_0a) | y) & k_swar_high;
  // Moves bit 7 of byte k to bit 56 + k; the other products of the multiply
  // land on distinct bits below 56 or above 63.
  return static_cast<unsigned>((odd * (0x0102040810204080ull >> 7)) >> 56);
}

}  // namespace zrn_nondigit_detail

// Bit i set when byte i of the eight at p is not a digit, on any machine.
inline unsigned zrn_nondigits8(const char *p) {
  return zrn_nondigit_detail::word_nondigits(zrn_nondigit_detail::load_word(p));
}

// Eight bytes at a time in general registers; the short loads take bytes in
// memory order, so only little-endian machines use it. The last word is the one ending at the
// text's end; the bytes it shares with others agree.
inline uint64_t zrn_nondigit_mask_words(const char *text, size_t len) {
  using namespace zrn_nondigit_detail;
  if (len < 8) return word_nondigits(load_short_padded(text, len));
  const size_t last = len - 8;
  uint64_t mask = word_nondigits(load_word(text)) | uint64_t{word_nondigits(load_word(text + last))} << last;
  for (size_t i = 8; i < last; i += 8) mask |= uint64_t{word_nondigits(load_word(text + i))} << i;
  return mask;
}

#if defined(ZRN_NONDIGIT_SSE2)

namespace zrn_nondigit_detail {

// Digits moved to the bottom of the signed byte range: the others lie above its tenth value.
inline unsigned vector_nondigits(__m128i v) {
  const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - '0')));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpgt_epi8(shifted, _mm_set1_epi8(static_cast<char>(0x80 + 9)))));
}

inline __m128i load_vector(const char *p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

inline __m128i load_half(const char *p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
}

}  // namespace zrn_nondigit_detail

// Sixteen bytes at a time, the last load ending at the text's end as in
// zrn_nondigit_mask_words; 8 to 15 bytes take two overlapping halves.
inline uint64_t zrn_nondigit_mask_sse2(const char *text, size_t len) {
  using namespace zrn_nondigit_detail;
  if (len < 8)
    return vector_nondigits(_mm_cvtsi64_si128(static_cast<long long>(load_short_padded(text, len)))) & 0xFF;
  if (len < 16) {
    const unsigned halves = vector_nondigits(_mm_unpacklo_epi64(load_half(text), load_half(text + len - 8)));
    return (halves & 0xFF) | uint64_t{halves >> 8} << (len - 8);
  }
  const size_t last = len - 16;
  uint64_t mask = vector_nondigits(load_vector(text)) | uint64_t{vector_nondigits(load_vector(text + last))}
                                                            << last;
  for (size_t i = 16; i < last; i += 16) mask |= uint64_t{vector_nondigits(load_vector(text + i))} << i;
  return mask;
}

#endif

// Bit i set when text[i] is not a digit, 0 < len <= ZRN_NONDIGIT_MASK_MAX;
// only on machines where one of the forms above applies.
constexpr bool zrn_nondigit_mask_available = std::endian::native == std::endian::little;

inline uint64_t zrn_nondigit_mask(const char *text, size_t len) {
#if defined(ZRN_NONDIGIT_SSE2)
  return zrn_nondigit_mask_sse2(text, len);
#else
  return zrn_nondigit_mask_words(text, len);
#endif
}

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
