// Number texts in JSON's grammar: integers exact to 65 bits, other numbers
// the double nearest them, each in one scan of the text.
#include "cbor/number_text.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

#include "cbor/numbers.h"

namespace {

constexpr double k_exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool digit(char c) noexcept {
  return c >= '0' && c <= '9';
}

// The facts of one scan: the digits as an integer while they fit, and where the parts are.
struct number_shape {
  bool negative;
  bool is_integer;     // no fraction and no exponent
  unsigned __int128 integer;  // the integer's magnitude, while it has at most 20 digits
  uint64_t mantissa;   // all the digits, while there are at most 19
  int digits;          // significant digits counted (leading zeros left out)
  int64_t exponent;    // the power of ten that scales mantissa
  int64_t magnitude;   // the power of ten of the leading digit, roughly: for overflow
};

bool scan(const char *t, uint32_t len, number_shape *s) noexcept {
  uint32_t i = 0;
  s->negative = len && t[0] == '-';
  i += s->negative;
  if (i == len || !digit(t[i])) return false;
  s->mantissa = 0;
  s->digits = 0;
  s->exponent = 0;
  s->integer = 0;
  int integer_digits = 0;
  if (t[i] == '0') {
    ++i;
  } else {
    for (; i < len && digit(t[i]); ++i, ++integer_digits) {
      if (integer_digits < 21) s->integer = s->integer * 10 + static_cast<unsigned>(t[i] - '0');
      if (s->digits < 19) s->mantissa = s->mantissa * 10 + static_cast<unsigned>(t[i] - '0');
      else ++s->exponent;
      ++s->digits;
    }
  }
  s->magnitude = integer_digits;
  s->is_integer = integer_digits <= 20;
  if (i < len && t[i] == '.') {
    s->is_integer = false;
    if (++i == len || !digit(t[i])) return false;
    for (; i < len && digit(t[i]); ++i) {
      if (s->digits == 0 && t[i] == '0') {
        --s->magnitude;
        --s->exponent;
        continue;
      }
      if (s->digits < 19) {
        s->mantissa = s->mantissa * 10 + static_cast<unsigned>(t[i] - '0');
        --s->exponent;
      }
      ++s->digits;
    }
  }
  if (i < len && (t[i] == 'e' || t[i] == 'E')) {
    s->is_integer = false;
    ++i;
    const bool minus = i < len && t[i] == '-';
    if (i < len && (t[i] == '-' || t[i] == '+')) ++i;
    if (i == len || !digit(t[i])) return false;
    int64_t e = 0;
    for (; i < len && digit(t[i]); ++i)
      if (e < 100000) e = e * 10 + (t[i] - '0');
    s->exponent += minus ? -e : e;
    s->magnitude += minus ? -e : e;
  }
  return i == len;
}

// The double nearest the text, which scan accepted.
double nearest_double(const char *t, uint32_t len, const number_shape &s) noexcept {
  // Few digits and a small power of ten: one exact product or quotient.
  if (s.digits <= 15 && s.exponent >= -22 && s.exponent <= 22) {
    double v = static_cast<double>(s.mantissa);
    v = s.exponent < 0 ? v / k_exact_powers[-s.exponent] : v * k_exact_powers[s.exponent];
    return s.negative ? -v : v;
  }
  double v = 0;
  const auto r = std::from_chars(t, t + len, v);
  if (r.ec == std::errc::result_out_of_range) v = s.magnitude > 0 ? INFINITY : 0.0;
  if (r.ec == std::errc::result_out_of_range && s.negative) v = -v;
  return v;
}

}  // namespace

void cbor_shortest_float(double x, cbor_scalar *out) noexcept {
  uint16_t half;
  if (cbor_half_exact(x, &half)) {
    out->kind = CBOR_HALF;
    out->arg = half;
    return;
  }
  if (std::fabs(x) <= FLT_MAX) {
    const auto single = static_cast<float>(x);
    if (static_cast<double>(single) == x) {
      uint32_t bits;
      std::memcpy(&bits, &single, sizeof bits);
      out->kind = CBOR_SINGLE;
      out->arg = bits;
      return;
    }
  }
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  out->kind = CBOR_DOUBLE;
  out->arg = bits;
}

bool cbor_number_text(const char *t, uint32_t len, cbor_scalar *out) noexcept {
  number_shape s;
  if (!scan(t, len, &s)) return false;
  const unsigned __int128 limit = static_cast<unsigned __int128>(1) << 64;
  if (s.is_integer && (s.integer < limit || (s.negative && s.integer == limit))) {
    const bool negative = s.negative && s.integer != 0;
    out->kind = negative ? CBOR_NINT : CBOR_UINT;
    out->arg = static_cast<uint64_t>(negative ? s.integer - 1 : s.integer);
    return true;
  }
  cbor_shortest_float(nearest_double(t, len, s), out);
  return true;
}
