// Shortest digits on big integers: the path for every exponent, used where
// the 128-bit one declines.
//
// The quantities are kept as in the 128-bit path (value r / s, margins
// mp / s and mm / s) with the power of two they share divided out, which
// saves about a third of the words at the ends of the exponent range. The
// scale is never normalised: the digit estimate reads the top bits of r and
// s at the scale's own bit position instead.
#include "emit/bigint.h"
#include "emit/d2s.h"
#include "emit/digits_rule.h"

namespace {

// Values run out of capacity from about 2^1950 and 2^-1950 on; this bound,
// beyond that, only keeps the exponent arithmetic and its logarithm
// estimate in range.
constexpr int k_exponent_bound = 2500;

// 5^27 is the largest power of five in 64 bits: 5^n is a power 5^(27 i)
// from the table times one 64-bit factor.
constexpr int k_pow5_step = 27;
constexpr int k_pow5_steps = 14;  // 5^0 ... 5^351, past the double range

struct pow5_tables {
  uint64_t small[k_pow5_step];  // 5^0 ... 5^26
  zrn_big big[k_pow5_steps];    // 5^(27 i)
};

constexpr pow5_tables k_pow5 = [] {
  pow5_tables t{};
  uint64_t x = 1;
  for (int i = 0; i < k_pow5_step; ++i, x *= 5) t.small[i] = x;
  zrn_big step{};
  big_set(step, x);
  big_set(t.big[0], 1);
  for (int i = 1; i < k_pow5_steps; ++i) big_mul(t.big[i - 1], step, t.big[i]);
  return t;
}();

// out = 5^n.
bool pow5(int n, zrn_big &out) noexcept {
  int steps = n / k_pow5_step;
  const int first = steps < k_pow5_steps ? steps : k_pow5_steps - 1;
  big_copy(out, k_pow5.big[first]);
  // Beyond the table only for exponents past the double range.
  for (steps -= first; steps > 0;) {
    const int step = steps < k_pow5_steps ? steps : k_pow5_steps - 1;
    zrn_big t;
    if (!big_mul(out, k_pow5.big[step], t)) return false;
    big_copy(out, t);
    steps -= step;
  }
  const int rest = n % k_pow5_step;
  return rest == 0 || big_mul_u64(out, k_pow5.small[rest]);
}

// The stopping tests of one group, on the remainder r after it.
struct big_tests {
  const zrn_big &r, &s, &mp, &mm;
  int accept;
  bool low(uint32_t tail) const noexcept { return big_sign(r, -1, mm, static_cast<int>(tail), s) < accept; }
  bool high(uint32_t tail, uint32_t scale) const noexcept {
    return big_sign(r, 1, mp, static_cast<int>(tail) - static_cast<int>(scale), s) > -accept;
  }
  int twice_cmp(uint32_t tail, uint32_t scale) const noexcept {
    return big_sign(r, 1, r, 2 * static_cast<int>(tail) - static_cast<int>(scale), s);
  }
};

}  // namespace

int zrn_dragon_shortest(uint64_t mantissa, int exponent, int mantissa_bits, bool lower_closer,
                        bool accept_bounds, zrn_digits *out) noexcept {
  if (mantissa == 0 || exponent < -k_exponent_bound || exponent > k_exponent_bound) return 1;
  const int lc = lower_closer ? 1 : 0;
  const int mlen = 64 - std::countl_zero(mantissa);
  int k = d2s_point_estimate(mlen, exponent);

  // r = m 2^er 5^a, s = 2^es 5^b, mp = 2^ep 5^a, mm = 2^em 5^a, where
  // 10^a or 10^b is the scaling by 10^-k.
  const int a = k < 0 ? -k : 0, b = k > 0 ? k : 0;
  const int er = exponent + 1 + lc + a, es = 1 + lc + b, ep = exponent + lc + a, em = exponent + a;
  const int common = em < es ? em : es;
  zrn_big r, s, mp, mm;
  if (b > 0) {
    if (!pow5(b, s)) return 1;
    big_set(r, mantissa);
    big_set(mp, 1);
  } else {
    if (!pow5(a, mp)) return 1;
    big_copy(r, mp);
    if (!big_mul_u64(r, mantissa)) return 1;
    big_set(s, 1);
  }
  // The lower margin is a value of its own only when it is the smaller.
  if (lc != 0) big_copy(mm, mp);
  if (!big_shl(s, es - common) || !big_shl(r, er - common) || !big_shl(mp, ep - common) ||
      (lc != 0 && !big_shl(mm, em - common)))
    return 1;
  const zrn_big &lower = lc != 0 ? mm : mp;
  if (big_sign(r, 0, r, -1, s) >= 0) {
    if (!big_mul_small(s, 10)) return 1;
    ++k;
  }

  // Eight digits a group: the passes over the words are what costs here.
  using group = d2s_group<8>;
  const int pos = big_bit_length(s) - group::top_bits;
  const uint64_t inv = d2s_reciprocal<group::top_bits>(big_top(s, pos));
  const int accept = accept_bounds ? 1 : 0;
  const int limit = d2s_digit_limit(mantissa_bits);
  char buf[24];
  for (int j = 0;; j += 8) {
    uint32_t q = d2s_group_quotient<group::top_bits>(group::scale * big_top(r, pos), inv);
    if (!big_mul_sub(r, group::scale, q, s)) return 1;
    if (big_sign(r, 0, r, -1, s) >= 0) {
      big_sub(r, s);
      ++q;
    }
    d2s_write_group<8>(buf + j, q);
    if (!big_mul_small(mp, group::scale) || (lc != 0 && !big_mul_small(mm, group::scale))) return 1;
    const bool stop = big_sign(r, -1, lower, 0, s) < accept || big_sign(r, 1, mp, -1, s) > -accept;
    if (stop || j + 8 >= limit) {
      d2s_settle<8>(big_tests{r, s, mp, lower, accept}, buf, j, limit, k, out);
      return 0;
    }
  }
}
