// The string hash shared by the anchor name table and the key index.
#pragma once

#include <cstdint>
#include <cstring>

namespace zrn_hash_detail {
constexpr uint64_t K1 = 0x9E3779B97F4A7C15ull;
constexpr uint64_t K2 = 0xBF58476D1CE4E5B9ull;
constexpr uint64_t K3 = 0x85EBCA77ull;

inline uint64_t load64(const char *p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;  // little-endian hosts only; see the static_assert in hash.cpp
}
inline uint64_t load32(const char *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint64_t load16(const char *p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Packs the tail bytes selected by the low three bits of n, in reading order.
inline uint64_t pack_tail(const char *p, unsigned n, uint64_t v) {
  if (n & 4) {
    v = load32(p);
    p += 4;
  }
  if (n & 2) {
    v = (v << 16) | load16(p);
    p += 2;
  }
  if (n & 1) v = (v << 8) | static_cast<unsigned char>(*p);
  return v;
}
}  // namespace zrn_hash_detail

// Inline key of a name of 1 to 8 bytes: 1-7 bytes packed, 8 bytes loaded whole.
inline uint64_t zrn_short_key(const char *p, unsigned n) {
  return n == 8 ? zrn_hash_detail::load64(p) : zrn_hash_detail::pack_tail(p, n, 0);
}

// Hash of a name of 1 to 8 bytes from its inline key (equals zrn_view_hash).
uint32_t zrn_short_key_hash(uint64_t key, unsigned n) noexcept;

uint32_t zrn_view_hash(const char *bytes, unsigned len) noexcept;
