/*
 * Hashes names by length class: up to 7 bytes packed into one word, 8 to 16 through one extra
 * mixing step, longer ones from their two ends. The length enters each hash.
 */
#include "core/hash.h"

#include <bit>

static_assert(std::endian::native == std::endian::little, "the hash loads little-endian words");

using namespace zrn_hash_detail;

namespace {

uint32_t finish(uint64_t x) {
  x *= K1;
  uint64_t y = x ^ (x >> 29);
  uint64_t z = y ^ (y >> 32);
  uint64_t u = z * K2;
  u ^= u >> 29;
  return static_cast<uint32_t>(u ^ (u >> 32));
}

uint64_t mid_mix(uint64_t first8, uint64_t s, uint64_t w) {
  uint64_t d = (first8 ^ s) * K1;
  return (d >> 29) ^ w ^ d;
}

}  // namespace

uint32_t zrn_short_key_hash(uint64_t key, unsigned n) noexcept {
  uint64_t s = n ^ K1;
  // For n = 8 the tail word is 0, just as pack_tail yields for 8 & 7 = 0, so both hash functions
  // agree.
  return finish(n == 8 ? mid_mix(key, s, 0) : key ^ s);
}

uint32_t zrn_view_hash(const char *p, unsigned n) noexcept {
  uint64_t s = n ^ K1;
  if (n <= 7) return finish(pack_tail(p, n, 0) ^ s);
  if (n <= 16) {
    // n = 16 has none of the low three bits set: only the first 8 bytes enter.
    return finish(mid_mix(load64(p), s, pack_tail(p + 8, n & 7, 0)));
  }
  // Above 16 bytes only the first 8, the last 8 and the length count, so names differing only in
  // between collide and need a byte comparison.
  uint64_t d = (load64(p) ^ s) * K1;
  uint64_t c = ((d >> 29) ^ load64(p + n - 8) ^ d) * K1;
  return finish((K3 * n) ^ c ^ (c >> 29));
}
