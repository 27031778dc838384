// Constant stop sets, built at compile time from their member bytes so that
// the bitmap and the nibble tables cannot disagree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/kernels.h"

// Members are the bytes of a string literal (so byte 0 cannot be one). Each
// member owns one bit of a nibble-table pair, eight members per pair; a set
// of more than 16 members is described by its bitmap alone.
template <size_t N>
constexpr zrn_stopset zrn_stopset_build(const char (&members)[N]) noexcept {
  constexpr size_t count = N - 1;
  zrn_stopset set{};
  for (size_t i = 0; i < count; ++i) {
    unsigned b = static_cast<unsigned char>(members[i]);
    set.bitmap[b >> 3] = static_cast<uint8_t>(set.bitmap[b >> 3] | (1u << (b & 7)));
  }
  if constexpr (count <= 16) {
    set.pair_count = static_cast<uint8_t>((count + 7) / 8);
    for (size_t i = 0; i < count; ++i) {
      unsigned b = static_cast<unsigned char>(members[i]);
      size_t pair = i / 8;
      unsigned bit = 1u << (i % 8);
      set.low[pair][b & 15] = static_cast<uint8_t>(set.low[pair][b & 15] | bit);
      set.high[pair][b >> 4] = static_cast<uint8_t>(set.high[pair][b >> 4] | bit);
    }
  }
  return set;
}

constexpr bool zrn_stopset_has(const zrn_stopset &set, unsigned char b) noexcept {
  return (set.bitmap[b >> 3] >> (b & 7)) & 1;
}

// Line feed and carriage return.
extern const zrn_stopset zrn_break_stopset;
// Where a plain scalar may end in block context.
extern const zrn_stopset zrn_plain_stop_block;
// Where a plain scalar may end in flow context.
extern const zrn_stopset zrn_plain_stop_flow;
// Lead bytes of NEL (C2 85), LS (E2 80 A8) and PS (E2 80 A9).
extern const zrn_stopset zrn_norm_break_leads;
