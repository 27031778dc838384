// Shortest digits with every quantity held exactly in 128 bits.
//
// After scaling, the scale s is shifted so that 2^113 <= s < 2^114. Every
// later value is bounded by a small multiple of s: r < s, and the upper
// margin mp stays at most s as long as no stop has been reached (a margin
// above s would have stopped the loop). So 10^4 r, 10^4 mp and the sums
// compared below all stay under 10^4 s + 10^3 s < 2^128, and the loop needs
// no overflow tests; the only tests are on the way in, where the values are
// made.
#include <bit>

#include "emit/d2s.h"
#include "emit/digits_rule.h"

namespace {

__extension__ typedef unsigned __int128 u128;

// 2^2 x 10^33 is the largest scale below 2^114.
constexpr int k_max_pow10 = 33;

struct pow10_table {
  u128 v[k_max_pow10 + 1];
};

constexpr pow10_table k_pow10 = [] {
  pow10_table t{};
  u128 x = 1;
  for (int i = 0; i <= k_max_pow10; ++i, x *= 10) t.v[i] = x;
  return t;
}();

int bit_length(u128 x) noexcept {
  const uint64_t hi = static_cast<uint64_t>(x >> 64);
  const int lo_len = 64 - std::countl_zero(static_cast<uint64_t>(x));
  return hi != 0 ? 128 - std::countl_zero(hi) : lo_len;
}

// The stopping tests of one group, on the remainder r after it.
struct u128_tests {
  u128 r, s, mp, mm, accept;
  bool low(uint32_t tail) const noexcept { return r + tail * s < mm + accept; }
  bool high(uint32_t tail, uint32_t scale) const noexcept { return r + tail * s + mp + accept > scale * s; }
  int twice_cmp(uint32_t tail, uint32_t scale) const noexcept {
    const u128 twice = (r + tail * s) << 1, whole = scale * s;
    return twice > whole ? 1 : twice < whole ? -1 : 0;
  }
};

// The digit loop for 2^113 <= s < 2^114, r < s and mp < s; the lower margin
// is mp / 2 when LowerCloser, else mp.
template <bool LowerCloser>
void generate(u128 r, u128 s, u128 mp, int k, bool accept_bounds, int limit, zrn_digits *out) noexcept {
  // The group quotient floor(10^4 r / s) from the top 64 bits of 10^4 r:
  // never too large, and one too small only within 2^-36 of the next
  // integer.
  using group = d2s_group<4>;
  const uint64_t inv = d2s_reciprocal<group::top_bits>(static_cast<uint64_t>(s >> 64));
  const u128 accept = accept_bounds ? 1 : 0;
  char buf[20];
  for (int j = 0;; j += 4) {
    const u128 scaled = r * group::scale;
    uint32_t q = d2s_group_quotient<group::top_bits>(static_cast<uint64_t>(scaled >> 64), inv);
    r = scaled - q * s;
    if (r >= s) [[unlikely]] {
      r -= s;
      ++q;
    }
    d2s_write_group<4>(buf + j, q);
    mp *= group::scale;
    const u128 mm = LowerCloser ? mp >> 1 : mp;
    const bool stop = r < mm + accept || r + mp + accept > s;
    if (stop || j + 4 >= limit) {
      d2s_settle<4>(u128_tests{r, s, mp, mm, accept}, buf, j, limit, k, out);
      return;
    }
  }
}

}  // namespace

int zrn_u128_shortest(uint64_t mantissa, int exponent, int mantissa_bits, bool lower_closer,
                      bool accept_bounds, zrn_digits *out) noexcept {
  if (mantissa == 0 || exponent < -95 || exponent > 75) return 0;
  const int lc = lower_closer ? 1 : 0;
  const int mlen = 64 - std::countl_zero(mantissa);
  int k = d2s_point_estimate(mlen, exponent);

  // value = r / s; the margins are m+ = mp / s and m- = (mp >> lc) / s.
  u128 r, s, mp;
  if (exponent >= 0) {
    // k <= 33 means a value below 2^110, so r stays below 2^112.
    if (k > k_max_pow10) return 0;
    r = static_cast<u128>(mantissa) << (exponent + 1 + lc);
    s = static_cast<u128>(2) << lc;
    mp = static_cast<u128>(1) << (exponent + lc);
  } else {
    r = static_cast<u128>(mantissa) << (1 + lc);
    s = static_cast<u128>(1) << (1 + lc - exponent);
    mp = static_cast<u128>(1) << lc;
  }
  // Here -28 <= k <= 33: the value is at least 2^-95, and larger k were
  // declined above. Multiplying r by 10^-k leaves it below 10 s <= 10 x 2^97;
  // multiplying s by 10^k, and by 10 once more, keeps it below 2^128.
  if (k > 0) {
    s *= k_pow10.v[k];
  } else if (k < 0) {
    r *= k_pow10.v[-k];
    mp *= k_pow10.v[-k];
  }
  // The estimate is one short about a third of the time: choose without
  // a branch.
  const bool short_by_one = r >= s;
  s = short_by_one ? s * 10 : s;
  k += short_by_one;
  const int slen = bit_length(s);
  if (slen > 114) return 0;
  const int shift = 114 - slen;
  const int limit = d2s_digit_limit(mantissa_bits);
  if (lower_closer)
    generate<true>(r << shift, s << shift, mp << shift, k, accept_bounds, limit, out);
  else
    generate<false>(r << shift, s << shift, mp << shift, k, accept_bounds, limit, out);
  return 1;
}
