// Double values of JSON number texts of any length.
#include <charconv>
#include <limits>

#include "doc/numbers.h"
#include "json/json_lex.h"
#include "vozarezaz.h"

namespace {

constexpr int64_t k_exponent_saturation = int64_t{1} << 40;

// For a nonzero number outside the double range: whether it lies above the
// range rather than below. p is past the sign; the grammar was checked.
bool js_above_range(const char *p, const char *end) noexcept {
  const char *q = p;
  while (q < end && js_is(static_cast<unsigned char>(*q), JS_DIGIT)) ++q;
  // Decimal order of the leading significant digit.
  int64_t order = q - p - 1;
  if (*p == '0' && q < end && *q == '.') {
    const char *zeros = ++q;
    while (q < end && *q == '0') ++q;
    order = -(q - zeros) - 1;
  }
  while (q < end && (*q | 0x20) != 'e') ++q;
  int64_t exponent = 0;
  if (q < end) {
    ++q;
    bool negative = *q == '-';
    if (*q == '+' || *q == '-') ++q;
    for (; q < end; ++q)
      if (exponent < k_exponent_saturation) exponent = exponent * 10 + (*q - '0');
    if (negative) exponent = -exponent;
  }
  return order + exponent >= 0;
}

}  // namespace

double zrn_json_number_f64(const char *text, size_t n) noexcept {
  double v = 0;
  // The float reader takes the texts it has room for; longer ones need a
  // reader without a length limit, so that they are never refused.
  if (n <= ZRN_NUM_TEXT_MAX && zrn_num_f64(text, n, &v) == 0) return v;
  const char *end = text + n;
  std::from_chars_result r = std::from_chars(text, end, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    bool negative = *text == '-';
    v = js_above_range(text + negative, end) ? std::numeric_limits<double>::infinity() : 0.0;
    if (negative) v = -v;
  }
  return v;
}
