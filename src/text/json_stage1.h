// The structural indexing loop of JSON, written once for every kernel set.
// Each kernel file instantiates it with a block type of its own: raw(p, n)
// gives the raw masks of the n <= 64 bytes at p, lowest(s) the index of the
// lowest set bit of s. A block type in a file's anonymous namespace keeps
// each instantiation, compiled for that file's target, inside that file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/json_blocks.h"

// Hands each settled block to take(base, masks), in order, and or-s the
// flags seen into *flags; true when the text ends outside any string.
template <class Blocks, class Take>
inline bool zrn_json_index_blocks(const char *data, size_t len, uint8_t *flags, Take &&take) noexcept {
  const auto *p = reinterpret_cast<const unsigned char *>(data);
  zrn_json_carry carry{};
  for (size_t base = 0; base < len; base += 64) {
    const size_t n = len - base < 64 ? len - base : 64;
    zrn_json_block_masks m = Blocks::raw(p + base, n);
    zrn_json_block_settle(&m, n, &carry);
    take(base, m);
  }
  *flags |= carry.flags;
  return carry.string_carry == 0;
}

// The offsets of the structural bytes, in *count entries of positions.
template <class Blocks>
bool zrn_json_index_positions(const char *data, size_t len, uint32_t *positions, size_t *count,
                              uint8_t *flags) noexcept {
  uint32_t *out = positions;
  const bool closed =
      zrn_json_index_blocks<Blocks>(data, len, flags, [&out](size_t base, const zrn_json_block_masks &m) {
        for (uint64_t s = m.structural; s; s &= s - 1)
          *out++ = static_cast<uint32_t>(base + Blocks::lowest(s));
      });
  *count = static_cast<size_t>(out - positions);
  return closed;
}

// The settled masks of every block, in *count entries of blocks.
template <class Blocks>
bool zrn_json_index_masks(const char *data, size_t len, zrn_json_block_masks *blocks, size_t *count,
                          uint8_t *flags) noexcept {
  size_t out = 0;
  const bool closed = zrn_json_index_blocks<Blocks>(
      data, len, flags, [&](size_t, const zrn_json_block_masks &m) { blocks[out++] = m; });
  *count = out;
  return closed;
}
