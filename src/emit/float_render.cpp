// Text layout of shortest digits: fixed notation near 1, scientific beyond.
//
// The text is laid out in a scratch buffer with copies of fixed sizes,
// which cost a few moves each where copies of the exact sizes would cost
// calls, and then moved to out whole.
#include <cstring>

#include "emit/d2s.h"
#include "emit/digits_rule.h"

size_t zrn_float_render(const zrn_digits *d, bool negative, char *out) noexcept {
  char digits[40];  // the digits, with room to copy 17 bytes from any of them
  std::memcpy(digits, d->digits, sizeof d->digits);
  char t[48];
  t[0] = '-';
  const int o = negative ? 1 : 0;
  const int n = d->n, p = d->p;
  int len;
  if (p >= -3 && p <= 16) {
    if (p <= 0) {
      // "0." and -p zeros before the digits.
      std::memcpy(t + o, "0.000000", 8);
      std::memcpy(t + o + 2 - p, digits, 17);
      len = o + 2 - p + n;
    } else if (p < n) {
      std::memcpy(t + o, digits, 17);
      std::memcpy(t + o + p + 1, digits + p, 17);
      t[o + p] = '.';
      len = o + n + 1;
    } else {
      // The digits, p - n zeros (at most 15) and ".0".
      std::memcpy(t + o, digits, 17);
      std::memcpy(t + o + n, "0000000000000000", 16);
      std::memcpy(t + o + p, ".0", 2);
      len = o + p + 2;
    }
  } else {
    // Scientific: always a digit after the point, and at least two in the
    // exponent.
    t[o] = digits[0];
    t[o + 1] = '.';
    digits[n] = '0';  // the digit after the point when there is only one
    std::memcpy(t + o + 2, digits + 1, 16);
    len = o + 2 + (n > 1 ? n - 1 : 1);
    int x = p - 1;
    t[len++] = 'e';
    t[len++] = x >= 0 ? '+' : '-';
    if (x < 0) x = -x;
    if (x >= 100) {
      t[len++] = static_cast<char>('0' + x / 100);
      x %= 100;
    }
    std::memcpy(t + len, k_digit_pairs + 2 * x, 2);
    len += 2;
  }
  std::memcpy(out, t, ZRN_D2S_MAX);
  return static_cast<size_t>(len);
}
