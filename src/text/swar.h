// Eight bytes at a time in a 64-bit word: lane i is byte i of the text, and
// per-lane answers come back in the lane's high bit. None of these tricks
// lets a carry cross a lane, so every lane's answer is exact.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint64_t k_swar_ones = 0x0101010101010101ull;
constexpr uint64_t k_swar_high = 0x8080808080808080ull;
constexpr uint64_t k_swar_low7 = 0x7F7F7F7F7F7F7F7Full;

inline uint64_t swar_little_endian(uint64_t w) noexcept {
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(w);
  return w;
}

inline uint64_t swar_load(const unsigned char *p) noexcept {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return swar_little_endian(w);
}

// Loads n < 8 bytes; the missing lanes are zero.
inline uint64_t swar_load_partial(const unsigned char *p, size_t n) noexcept {
  uint64_t w = 0;
  std::memcpy(&w, p, n);
  return swar_little_endian(w);
}

// High bits of the first n lanes (n < 8).
inline uint64_t swar_lanes_below(size_t n) noexcept {
  return ((uint64_t{1} << (8 * n)) - 1) & k_swar_high;
}

// Lanes whose byte differs from c; exact for every c.
inline uint64_t swar_ne(uint64_t w, unsigned char c) noexcept {
  uint64_t x = w ^ (k_swar_ones * c);
  return (((x & k_swar_low7) + k_swar_low7) | x) & k_swar_high;
}

inline uint64_t swar_eq(uint64_t w, unsigned char c) noexcept {
  return ~swar_ne(w, c) & k_swar_high;
}

// High bits of the lanes holding c by the zero-byte test, exact in the
// lowest flagged lane only (a borrow runs upwards): enough to find the first.
inline uint64_t swar_eq_lowest(uint64_t w, unsigned char c) noexcept {
  uint64_t x = w ^ (k_swar_ones * c);
  return (x - k_swar_ones) & ~x & k_swar_high;
}

// Lanes holding a byte below 0x20 (bytes of 0x80 and above are not below).
inline uint64_t swar_below_space(uint64_t w) noexcept {
  return ~(((w & k_swar_low7) + k_swar_ones * 0x60) | w) & k_swar_high;
}

// Lanes whose byte is not tab, LF, CR or 0x20..0x7E. Lanes with the high bit
// set are flagged by w itself, so the rest may look at the low seven bits
// only; tab and CR differ in bit 2 alone, so one comparison finds both.
inline uint64_t swar_gate_lanes(uint64_t w) noexcept {
  uint64_t v = w & k_swar_low7;
  uint64_t del = v + k_swar_ones;                // high bit: v is 0x7F
  uint64_t control = ~(v + k_swar_ones * 0x60);  // high bit: v is below 0x20
  uint64_t not_tab_cr = ((v & ~(k_swar_ones * 4)) ^ (k_swar_ones * '\t')) + k_swar_low7;
  uint64_t not_lf = (v ^ (k_swar_ones * '\n')) + k_swar_low7;
  return (w | del | (control & not_tab_cr & not_lf)) & k_swar_high;
}

// Lane index of the lowest set high bit; mask must be non-zero.
inline size_t swar_first_lane(uint64_t mask) noexcept {
  return static_cast<size_t>(std::countr_zero(mask)) >> 3;
}
