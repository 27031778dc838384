// A small unsigned big integer of fixed capacity, kept on the stack. Every
// operation touches only the words in use; those that grow a value report
// false instead of going past the capacity.
#pragma once

#include <bit>
#include <cstdint>

constexpr int ZRN_BIG_WORDS = 44;

struct zrn_big {
  uint32_t w[ZRN_BIG_WORDS];  // little-endian; words from len on are never read
  int len;                    // words in use; w[len - 1] != 0 (0 words for zero)
};

constexpr uint32_t big_word(const zrn_big &a, int i) noexcept {
  return i < a.len ? a.w[i] : 0;
}

constexpr void big_trim(zrn_big &a) noexcept {
  while (a.len > 0 && a.w[a.len - 1] == 0) --a.len;
}

constexpr void big_set(zrn_big &a, uint64_t v) noexcept {
  a.w[0] = static_cast<uint32_t>(v);
  a.w[1] = static_cast<uint32_t>(v >> 32);
  a.len = 2;
  big_trim(a);
}

constexpr void big_copy(zrn_big &to, const zrn_big &from) noexcept {
  for (int i = 0; i < from.len; ++i) to.w[i] = from.w[i];
  to.len = from.len;
}

constexpr int big_bit_length(const zrn_big &a) noexcept {
  if (a.len == 0) return 0;
  return 32 * a.len - std::countl_zero(a.w[a.len - 1]);
}

// a *= f.
constexpr bool big_mul_small(zrn_big &a, uint32_t f) noexcept {
  uint64_t carry = 0;
  for (int i = 0; i < a.len; ++i) {
    uint64_t t = static_cast<uint64_t>(a.w[i]) * f + carry;
    a.w[i] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  if (carry != 0) {
    if (a.len == ZRN_BIG_WORDS) return false;
    a.w[a.len++] = static_cast<uint32_t>(carry);
  }
  return true;
}

// a *= f.
inline bool big_mul_u64(zrn_big &a, uint64_t f) noexcept {
  __extension__ typedef unsigned __int128 u128;
  u128 carry = 0;
  for (int i = 0; i < a.len; ++i) {
    u128 t = static_cast<u128>(a.w[i]) * f + carry;
    a.w[i] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  for (; carry != 0; carry >>= 32) {
    if (a.len == ZRN_BIG_WORDS) return false;
    a.w[a.len++] = static_cast<uint32_t>(carry);
  }
  return true;
}

// out = a * b; out must be neither a nor b.
constexpr bool big_mul(const zrn_big &a, const zrn_big &b, zrn_big &out) noexcept {
  uint32_t t[2 * ZRN_BIG_WORDS];
  int n = a.len + b.len;
  for (int i = 0; i < n; ++i) t[i] = 0;
  for (int i = 0; i < a.len; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < b.len; ++j) {
      uint64_t x = static_cast<uint64_t>(a.w[i]) * b.w[j] + t[i + j] + carry;
      t[i + j] = static_cast<uint32_t>(x);
      carry = x >> 32;
    }
    t[i + b.len] = static_cast<uint32_t>(carry);
  }
  while (n > 0 && t[n - 1] == 0) --n;
  if (n > ZRN_BIG_WORDS) return false;
  for (int i = 0; i < n; ++i) out.w[i] = t[i];
  out.len = n;
  return true;
}

// a <<= bits (bits >= 0).
constexpr bool big_shl(zrn_big &a, int bits) noexcept {
  if (a.len == 0 || bits == 0) return true;
  const int ws = bits / 32, bs = bits % 32;
  const uint32_t spill = bs != 0 ? a.w[a.len - 1] >> (32 - bs) : 0;
  const int n = a.len + ws + (spill != 0 ? 1 : 0);
  if (n > ZRN_BIG_WORDS) return false;
  if (spill != 0) a.w[a.len + ws] = spill;
  if (bs == 0) {
    for (int i = a.len - 1; i >= 0; --i) a.w[i + ws] = a.w[i];
  } else {
    for (int i = a.len - 1; i > 0; --i) a.w[i + ws] = a.w[i] << bs | a.w[i - 1] >> (32 - bs);
    a.w[ws] = a.w[0] << bs;
  }
  for (int i = 0; i < ws; ++i) a.w[i] = 0;
  a.len = n;
  return true;
}

// floor(a / 2^pos), or a * 2^-pos for negative pos; the caller knows the
// result is below 2^64.
inline uint64_t big_top(const zrn_big &a, int pos) noexcept {
  if (pos < 0) {
    uint64_t v = static_cast<uint64_t>(big_word(a, 1)) << 32 | big_word(a, 0);
    return v << -pos;
  }
  __extension__ typedef unsigned __int128 u128;
  const int wi = pos / 32;
  u128 x = static_cast<u128>(big_word(a, wi + 2)) << 64 | static_cast<u128>(big_word(a, wi + 1)) << 32 |
           big_word(a, wi);
  return static_cast<uint64_t>(x >> (pos % 32));
}

// The sign of x + ey * y + c * s, for ey in {-1, 0, 1} and |c| < 2^26, read
// from the top word down. The words not yet read add less than
// (2 + |c|) units of the current word, so the answer is known as soon as
// the part read so far is that far from zero, mostly at the first word.
inline int big_sign(const zrn_big &x, int ey, const zrn_big &y, int c, const zrn_big &s) noexcept {
  int n = x.len;
  if (ey != 0 && y.len > n) n = y.len;
  if (c != 0 && s.len > n) n = s.len;
  const int64_t bound = 2 + (c < 0 ? -c : c);
  int64_t acc = 0;
  for (int i = n - 1; i >= 0; --i) {
    acc = acc * 4294967296 + static_cast<int64_t>(big_word(x, i)) +
          ey * static_cast<int64_t>(big_word(y, i)) + c * static_cast<int64_t>(big_word(s, i));
    if (acc >= bound) return 1;
    if (acc <= -bound) return -1;
  }
  return acc > 0 ? 1 : acc < 0 ? -1 : 0;
}

// r = f * r - q * s, for r below s, f and q below 2^27 and a result known
// to be non-negative.
inline bool big_mul_sub(zrn_big &r, uint32_t f, uint32_t q, const zrn_big &s) noexcept {
  for (int i = r.len; i < s.len; ++i) r.w[i] = 0;
  int64_t carry = 0;
  for (int i = 0; i < s.len; ++i) {
    int64_t t = static_cast<int64_t>(static_cast<uint64_t>(r.w[i]) * f) -
                static_cast<int64_t>(static_cast<uint64_t>(s.w[i]) * q) + carry;
    r.w[i] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  r.len = s.len;
  if (carry != 0) {
    if (r.len == ZRN_BIG_WORDS) return false;
    r.w[r.len++] = static_cast<uint32_t>(carry);
  }
  big_trim(r);
  return true;
}

// a -= b, for a >= b.
inline void big_sub(zrn_big &a, const zrn_big &b) noexcept {
  int64_t borrow = 0;
  for (int i = 0; i < a.len; ++i) {
    int64_t t = static_cast<int64_t>(a.w[i]) - big_word(b, i) + borrow;
    a.w[i] = static_cast<uint32_t>(t);
    borrow = t >> 32;
  }
  big_trim(a);
}
