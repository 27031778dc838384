// Base-60 integers and floats ("1:30" is 90 and "1:30.5" is 90.5).
#include <cstdlib>
#include <cstring>

#include "scalar/numbers.h"

namespace {

constexpr unsigned k_max_groups = 3;

const char *num_next_colon(const char *p, const char *end) {
  const void *colon = std::memchr(p, ':', static_cast<size_t>(end - p));
  return colon ? static_cast<const char *>(colon) : end;
}

bool num_digits_only(const char *p, const char *end) {
  if (p == end) return false;
  for (; p < end; ++p)
    if (!(k_scalar_class[static_cast<unsigned char>(*p)] & ZRN_SC_DIGIT)) return false;
  return true;
}

// An exact decimal integer, least significant digit first, in storage of
// cap digits. Sized from the text: a value of t digits, its first group
// times 3600 plus the rest, has fewer than t + 4 digits.
struct num_big_decimal {
  uint8_t *digit;
  size_t cap;
  size_t len;
};

// Room is never short (see above); the checks only keep writes inside.
void num_big_push(num_big_decimal *b, unsigned digit) {
  if (b->len < b->cap) b->digit[b->len++] = static_cast<uint8_t>(digit);
}

void num_big_times_60_plus(num_big_decimal *b, const char *group, const char *group_end) {
  unsigned carry = 0;
  for (size_t i = 0; i < b->len; ++i) {
    unsigned v = b->digit[i] * 60u + carry;
    b->digit[i] = static_cast<uint8_t>(v % 10);
    carry = v / 10;
  }
  for (; carry; carry /= 10) num_big_push(b, carry % 10);
  // Add the group, from its last digit up.
  for (size_t i = 0; group_end > group || carry; ++i) {
    unsigned v = carry;
    if (group_end > group) v += static_cast<unsigned>(*--group_end - '0');
    if (i == b->len) {
      if (b->len == b->cap) return;
      b->digit[b->len++] = 0;
    }
    v += b->digit[i];
    b->digit[i] = static_cast<uint8_t>(v % 10);
    carry = v / 10;
  }
}

// Texts up to the working buffer's length convert in stack storage; longer
// ones, which only a long YAML 1.1 float makes, on the heap.
constexpr size_t k_stack_digits = ZRN_NUM_TEXT_MAX + 8;
constexpr size_t k_stack_text = k_stack_digits + 1 + ZRN_NUM_TEXT_MAX;

// The value of the groups in [p, int_end) and the fraction [int_end, end),
// given storage for the digits and for the decimal text; 0 or 1.
int num_sexagesimal_value(const char *p, const char *int_end, const char *end, uint8_t *digits,
                          size_t digits_cap, char *text, double *out) {
  num_big_decimal big{digits, digits_cap, 0};
  unsigned groups = 0;
  for (;;) {
    const char *colon = num_next_colon(p, int_end);
    if (++groups > k_max_groups || !num_digits_only(p, colon)) return 1;
    num_big_times_60_plus(&big, p, colon);
    if (colon == int_end) break;
    p = colon + 1;
  }
  if (groups == 1) return 1;

  // Exact integer digits and the fraction as one decimal text, rounded once.
  size_t n = 0;
  for (size_t i = big.len; i-- > 0;) text[n++] = static_cast<char>('0' + big.digit[i]);
  if (n == 0) text[n++] = '0';
  for (const char *f = int_end; f < end; ++f) text[n++] = *f;
  return zrn_num_decimal_slow(text, text + n, out);
}

}  // namespace

int zrn_num_sexagesimal_i64(const char *p, const char *end, bool negative, int64_t *out) noexcept {
  const uint64_t limit = zrn_num_limit(negative);
  uint64_t total = 0;
  for (unsigned groups = 1;; ++groups) {
    const char *colon = num_next_colon(p, end);
    uint64_t group;
    if (groups > k_max_groups || !zrn_num_magnitude(p, colon, 10, limit, &group)) return 1;
    if (__builtin_mul_overflow(total, 60u, &total) || __builtin_add_overflow(total, group, &total) ||
        total > limit)
      return 1;
    if (colon == end) {
      if (groups == 1) return 1;
      break;
    }
    p = colon + 1;
  }
  *out = zrn_num_signed(total, negative);
  return 0;
}

int zrn_num_sexagesimal_f64(const char *p, const char *end, bool negative, double *out) noexcept {
  const void *dot = std::memchr(p, '.', static_cast<size_t>(end - p));
  const char *int_end = dot ? static_cast<const char *>(dot) : end;
  if (dot && !(int_end + 1 == end || num_digits_only(int_end + 1, end))) return 1;

  const size_t digits_cap = static_cast<size_t>(int_end - p) + 8;
  const size_t text_cap = digits_cap + 1 + static_cast<size_t>(end - int_end);
  double value;
  int r;
  if (text_cap <= k_stack_text) {
    uint8_t digits[k_stack_digits];
    char text[k_stack_text];
    r = num_sexagesimal_value(p, int_end, end, digits, k_stack_digits, text, &value);
  } else {
    auto *storage = static_cast<char *>(std::malloc(digits_cap + text_cap));
    if (!storage) return 1;
    r = num_sexagesimal_value(p, int_end, end, reinterpret_cast<uint8_t *>(storage), digits_cap,
                              storage + digits_cap, &value);
    std::free(storage);
  }
  if (r != 0) return 1;
  *out = negative ? -value : value;
  return 0;
}
