// The double reader.
#include <bit>
#include <cstdlib>
#include <charconv>
#include <limits>

#include "scalar/numbers.h"
#include "vozarezaz.h"

namespace {

// 10^0 .. 10^22, every one exact in a double.
constexpr double k_pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr int k_fast_max_power = 22;
constexpr unsigned k_fast_max_digits = 15;  // below 2^53: the mantissa is exact
constexpr unsigned k_fast_max_exponent = 308;
constexpr unsigned k_exponent_saturation = 100000;
constexpr int64_t k_long_exponent_saturation = int64_t{1} << 40;
// Longer texts are sent straight to from_chars: with at most 15 digits and a
// '.', only an exponent could make one fit the fast path, and from_chars has
// an exact path of its own for those.
constexpr ptrdiff_t k_fast_max_text = 16;

constexpr uint64_t k_quiet_nan_bits = 0x7ff8000000000000ull;

unsigned num_digit(char c) {
  return static_cast<unsigned char>(c) - unsigned{'0'};
}
bool num_is_digit(char c) {
  return num_digit(c) < 10;
}

// ".inf" or ".nan" in any case; false for every other 4-byte text.
bool num_special(const char *p, bool negative, double *out) {
  uint64_t word = zrn_word_folded(p, 4);
  if (word == zrn_word(".inf")) {
    *out = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (word == zrn_word(".nan")) {
    *out = std::bit_cast<double>(k_quiet_nan_bits);
    return true;
  }
  return false;
}

// A plain run of two or more digits with a leading zero, all of them octal:
// the integer reader takes it as octal, so it is not read as a decimal here.
bool num_octal_integer(const char *p, const char *end) {
  if (end - p < 2 || *p != '0') return false;
  for (; p < end; ++p)
    if (!(k_scalar_class[static_cast<unsigned char>(*p)] & ZRN_SC_OCTAL)) return false;
  return true;
}

// Skips digits, adding them to *v; a text for the fast path has at most
// k_fast_max_text of them, so *v cannot overflow.
const char *num_digits(const char *p, const char *end, uint64_t *v) {
  uint64_t value = *v;
  for (; p < end && num_is_digit(*p); ++p) value = value * 10 + num_digit(*p);
  *v = value;
  return p;
}

// Everything the exact fast path cannot take: from_chars, whose general
// form after a digit or '.' is exactly digits [. digits] [e [sign] digits].
int num_decimal_slow(const char *start, const char *end, bool negative, double *out) {
  double v;
  if (zrn_num_decimal_slow(start, end, &v) != 0 || num_octal_integer(start, end)) return 1;
  *out = negative ? -v : v;
  return 0;
}

// digits [. digits] [e|E [sign] digits], at least one mantissa digit, no sign.
int num_decimal(const char *start, const char *end, bool negative, double *out) {
  if (end - start > k_fast_max_text) return num_decimal_slow(start, end, negative, out);
  uint64_t mantissa = 0;
  const char *p = num_digits(start, end, &mantissa);
  unsigned digits = static_cast<unsigned>(p - start), fraction_digits = 0;
  const bool dot = p < end && *p == '.';
  if (dot) {
    const char *fraction = ++p;
    p = num_digits(p, end, &mantissa);
    fraction_digits = static_cast<unsigned>(p - fraction);
    digits += fraction_digits;
  }
  if (digits == 0) return 1;

  bool exponent_marker = false, negative_exponent = false;
  unsigned exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    exponent_marker = true;
    if (++p < end && (*p == '+' || *p == '-')) negative_exponent = *p++ == '-';
    const char *exponent_digits = p;
    for (; p < end && num_is_digit(*p); ++p)
      if (exponent < k_exponent_saturation) exponent = exponent * 10 + num_digit(*p);
    if (p == exponent_digits) return 1;
  }
  if (p != end) return 1;
  if (!dot && !exponent_marker && num_octal_integer(start, end)) return 1;

  if (digits <= k_fast_max_digits && exponent <= k_fast_max_exponent) {
    int power = (negative_exponent ? -static_cast<int>(exponent) : static_cast<int>(exponent)) -
                static_cast<int>(fraction_digits);
    if (power >= -k_fast_max_power && power <= k_fast_max_power) {
      // Both operands are exact, so the one rounding of * or / is correct.
      double v = static_cast<double>(mantissa);
      v = power >= 0 ? v * k_pow10[power] : v / k_pow10[-power];
      *out = negative ? -v : v;
      return 0;
    }
  }
  return num_decimal_slow(start, end, negative, out);
}

// For a nonzero text from_chars found outside the double range: whether it
// lies above the range rather than below, from the decimal order of its
// leading significant digit and its exponent. The text may be of any length.
bool num_above_range(const char *p, const char *end) {
  while (p < end && *p == '0') ++p;
  const char *q = p;
  while (q < end && num_is_digit(*q)) ++q;
  int64_t order = q - p - 1;
  if (q == p && q < end && *q == '.') {
    const char *zeros = ++q;
    while (q < end && *q == '0') ++q;
    order = -(q - zeros) - 1;
  }
  while (q < end && *q != 'e' && *q != 'E') ++q;
  int64_t exponent = 0;
  if (q < end && ++q < end) {
    const bool negative = *q == '-';
    if (*q == '+' || *q == '-') ++q;
    for (; q < end && num_is_digit(*q); ++q)
      if (exponent < k_long_exponent_saturation) exponent = exponent * 10 + num_digit(*q);
    if (negative) exponent = -exponent;
  }
  return order + exponent >= 0;
}

// A text without separators, whose bytes have the k_scalar_class bits seen:
// sign, then a special, a base-60 value or a decimal.
int num_working(const char *p, size_t n, uint8_t seen, double *out) {
  const char *end = p + n;
  bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  if (end - p == 4 && *p == '.' && num_special(p, negative, out)) return 0;
  if (seen & ZRN_SC_COLON) return zrn_num_sexagesimal_f64(p, end, negative, out);
  return num_decimal(p, end, negative, out);
}

// Texts whose separators leave more than the working buffer holds: the rare
// long YAML 1.1 float written with '_' or ','. Copied once to the heap.
int num_long_copy(const char *text, size_t len, double *out) noexcept {
  char *copy = static_cast<char *>(std::malloc(len));
  if (!copy) return 1;
  size_t n = 0;
  uint8_t seen = 0;
  zrn_num_strip(text, len, copy, len, &n, &seen);
  const int r = n ? num_working(copy, n, seen, out) : 1;
  std::free(copy);
  return r;
}

// Texts the in-place reading refused: separators, specials, base-60 forms.
// Kept out of line, so that the common call stays lean.
[[gnu::noinline]] int num_f64_copied(const char *text, size_t len, double *out) noexcept {
  zrn_num_text w;
  if (zrn_num_copy(text, len, &w)) return num_working(w.bytes, w.len, w.seen, out);
  return len > ZRN_NUM_TEXT_MAX ? num_long_copy(text, len, out) : 1;
}

}  // namespace

int zrn_num_decimal_slow(const char *p, const char *end, double *out) noexcept {
  // from_chars also takes '-', "inf" and "nan"; none of them starts with these.
  if (p == end || (!num_is_digit(*p) && *p != '.')) return 1;
  double v;
  std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ptr != end) return 1;
  if (r.ec == std::errc::result_out_of_range) {
    v = num_above_range(p, end) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc()) {
    return 1;
  }
  *out = v;
  return 0;
}

extern "C" {

ZARNEL_API int zrn_num_f64(const char *text, size_t len, double *out) {
  if (!out || !text || len == 0) return 1;
  // Most texts carry no separator, so they are read in place, whatever their
  // length; the working copy is made only when that fails.
  bool negative = *text == '-';
  size_t skip = negative || *text == '+';
  if (num_decimal(text + skip, text + len, negative, out) == 0) return 0;
  return num_f64_copied(text, len, out);
}

}  // extern "C"
