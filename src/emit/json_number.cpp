// Numbers JSON can hold but a 64-bit integer or a double cannot: written as
// exact number text, since JSON sets no limit on a number's size. Decimal
// digits are copied; other bases are converted digit by digit into base
// 10^9 limbs.
#include "core/alloc.h"
#include "core/error.h"
#include "emit/emit.h"

namespace {

constexpr uint32_t k_limb_base = 1000000000;
// Digits of a non-decimal spelling converted at most: the conversion is
// quadratic in them, and real files hold nothing near this.
constexpr uint64_t k_convert_digits_max = 20000;
constexpr uint32_t k_stack_limbs = 64;

bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}

// Value of c as a digit of base, or -1.
int digit_value(char c, unsigned base) noexcept {
  int v = -1;
  if (is_digit(c))
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  return v >= 0 && static_cast<unsigned>(v) < base ? v : -1;
}

// A number as little-endian base 10^9 limbs.
struct big_decimal {
  uint32_t *limbs;
  uint32_t count;
  uint32_t cap;
};

// value = value * mul + add, mul and add below 2^30.
void mul_add(big_decimal *b, uint32_t mul, uint32_t add) noexcept {
  uint64_t carry = add;
  for (uint32_t i = 0; i < b->count; ++i) {
    const uint64_t t = uint64_t{b->limbs[i]} * mul + carry;
    b->limbs[i] = static_cast<uint32_t>(t % k_limb_base);
    carry = t / k_limb_base;
  }
  while (carry && b->count < b->cap) {
    b->limbs[b->count++] = static_cast<uint32_t>(carry % k_limb_base);
    carry /= k_limb_base;
  }
}

void put_big(zrn_writer *w, const big_decimal &b, bool negative) noexcept {
  uint32_t top = b.count;
  while (top > 1 && b.limbs[top - 1] == 0) --top;
  if (negative && (top > 1 || b.limbs[0] != 0)) wr_byte(w, '-');
  char buf[10];
  for (uint32_t i = top; i-- > 0;) {
    uint32_t v = b.limbs[i];
    int n = 0;
    do {
      buf[9 - n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    // Every limb below the top one holds nine digits.
    if (i + 1 != top)
      while (n < 9) buf[9 - n++] = '0';
    wr_put(w, buf + 10 - n, static_cast<uint64_t>(n));
  }
}

// The spelling of an integer: its base, where its digits are, and the
// separators they may hold.
struct int_spelling {
  bool negative;
  unsigned base;  // 2, 8, 10 or 16; 60 groups follow a decimal head when sexagesimal
  const char *digits;
  uint64_t len;
  bool sexagesimal;
};

bool is_separator(char c, bool compat) noexcept {
  return compat && (c == '_' || c == ',');
}

// Reads the prefix and sign the schema allows; the digits are checked as
// they are converted.
int_spelling spelling_of(const char *t, uint64_t len, bool compat) noexcept {
  int_spelling s{false, 10, t, len, false};
  if (s.len && (t[0] == '+' || t[0] == '-')) {
    s.negative = t[0] == '-';
    ++s.digits;
    --s.len;
  }
  const char *d = s.digits;
  if (s.len > 2 && d[0] == '0') {
    const char p = d[1];
    if (p == 'x' || p == 'X')
      s.base = 16;
    else if (p == 'o' && !compat)
      s.base = 8;
    else if ((p == 'b' || p == 'B') && compat)
      s.base = 2;
    if (s.base != 10) {
      s.digits += 2;
      s.len -= 2;
      return s;
    }
  }
  for (uint64_t i = 0; compat && i < s.len; ++i) s.sexagesimal |= d[i] == ':';
  // YAML 1.1 octal: a leading zero and nothing but octal digits after it.
  if (compat && !s.sexagesimal && s.len > 1 && d[0] == '0') {
    bool octal = true;
    for (uint64_t i = 1; i < s.len; ++i) octal &= (d[i] >= '0' && d[i] <= '7') || d[i] == '_';
    if (octal) s.base = 8;
  }
  return s;
}

// Plain decimal digits (and separators): copied without them, leading
// zeros dropped.
bool put_decimal_digits(zrn_writer *w, const int_spelling &s, bool compat) noexcept {
  uint64_t i = 0, digits = 0;
  for (uint64_t k = 0; k < s.len; ++k) {
    if (is_digit(s.digits[k]))
      ++digits;
    else if (!is_separator(s.digits[k], compat))
      return false;
  }
  if (digits == 0) return false;
  while (i < s.len && (s.digits[i] == '0' || is_separator(s.digits[i], compat))) ++i;
  if (i == s.len) {
    wr_byte(w, '0');
    return true;
  }
  if (s.negative) wr_byte(w, '-');
  for (uint64_t run = i; i <= s.len; ++i) {
    if (i == s.len || !is_digit(s.digits[i])) {
      wr_put(w, s.digits + run, i - run);
      run = i + 1;
    }
  }
  return true;
}

// Feeds the digits of s into b; false when a byte is no digit of the
// spelling.
bool convert(big_decimal *b, const int_spelling &s, bool compat) noexcept {
  uint32_t mul = 1, acc = 0, group = 0;
  unsigned base = s.base;
  bool any = false;
  for (uint64_t i = 0; i < s.len; ++i) {
    const char c = s.digits[i];
    if (is_separator(c, compat) && !(s.sexagesimal && base == 60)) continue;
    if (c == ':' && s.sexagesimal) {
      // The head is done; each group after it is one base-60 digit.
      if (base == 60 && group > 59) return false;
      if (base == 60) mul_add(b, 60, group);
      if (base != 60) mul_add(b, mul, acc);
      base = 60;
      group = 0;
      continue;
    }
    const int v = digit_value(c, base == 60 ? 10 : base);
    if (v < 0) return false;
    any = true;
    if (base == 60) {
      group = group * 10 + static_cast<uint32_t>(v);
      if (group > 99) return false;
      continue;
    }
    acc = acc * base + static_cast<uint32_t>(v);
    mul *= base;
    if (mul >= (1u << 24)) {
      mul_add(b, mul, acc);
      mul = 1;
      acc = 0;
    }
  }
  if (base == 60) {
    if (group > 59) return false;
    mul_add(b, 60, group);
  } else {
    mul_add(b, mul, acc);
  }
  return any;
}

}  // namespace

bool em_json_big_int(zrn_emitter *e, const char *text, uint64_t len, bool compat) noexcept {
  const int_spelling s = spelling_of(text, len, compat);
  if (s.len == 0) return false;
  if (s.base == 10 && !s.sexagesimal) return put_decimal_digits(e->w, s, compat);
  if (s.len > k_convert_digits_max) {
    em_fail(e, ZRN_ERR_STATE, "integer too long to write as a JSON number");
    return true;
  }
  // Each input digit adds at most log10(16) decimal digits, below one
  // limb's nine; sexagesimal groups add two.
  const uint64_t cap = s.len / 2 + 2;
  uint32_t stack[k_stack_limbs];
  big_decimal b{stack, 1, k_stack_limbs};
  stack[0] = 0;
  if (cap > k_stack_limbs) {
    b.limbs = static_cast<uint32_t *>(zrn_alloc(&zrn_system_allocator, cap * 4));
    if (!b.limbs) {
      em_fail(e, ZRN_ERR_NOMEM, nullptr);
      return true;
    }
    b.limbs[0] = 0;
    b.cap = static_cast<uint32_t>(cap);
  }
  const bool ok = convert(&b, s, compat);
  if (ok) put_big(e->w, b, s.negative);
  if (b.limbs != stack) zrn_release(&zrn_system_allocator, b.limbs);
  return ok;
}

bool em_json_decimal(zrn_writer *w, const char *text, uint64_t len) noexcept {
  uint64_t i = 0;
  const bool negative = len && text[0] == '-';
  if (len && (text[0] == '+' || text[0] == '-')) ++i;
  // Mantissa: integer digits, an optional fraction; separators dropped.
  const uint64_t int_from = i;
  while (i < len && (is_digit(text[i]) || text[i] == '_' || text[i] == ',')) ++i;
  const uint64_t int_to = i;
  uint64_t frac_from = i, frac_to = i;
  if (i < len && text[i] == '.') {
    frac_from = ++i;
    while (i < len && (is_digit(text[i]) || text[i] == '_' || text[i] == ',')) ++i;
    frac_to = i;
  }
  uint64_t exp_from = i;
  if (i < len && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < len && (text[i] == '+' || text[i] == '-')) ++i;
    const uint64_t exp_digits = i;
    while (i < len && is_digit(text[i])) ++i;
    if (i == exp_digits) return false;
  }
  if (i != len) return false;
  auto count_digits = [&](uint64_t from, uint64_t to) {
    uint64_t n = 0;
    for (uint64_t k = from; k < to; ++k) n += is_digit(text[k]);
    return n;
  };
  const uint64_t int_digits = count_digits(int_from, int_to), frac_digits = count_digits(frac_from, frac_to);
  if (int_digits + frac_digits == 0) return false;
  if (negative) wr_byte(w, '-');
  uint64_t k = int_from;
  while (k < int_to && (text[k] == '0' || text[k] == '_' || text[k] == ',')) ++k;
  if (k == int_to) wr_byte(w, '0');
  for (; k < int_to; ++k)
    if (is_digit(text[k])) wr_byte(w, text[k]);
  if (frac_digits) {
    wr_byte(w, '.');
    for (k = frac_from; k < frac_to; ++k)
      if (is_digit(text[k])) wr_byte(w, text[k]);
  }
  wr_put(w, text + exp_from, len - exp_from);
  return true;
}
