// The token index of JSON, written once for every kernel set: the offset of
// every byte a parser must look at, so that it never scans whitespace,
// string content or the digits of a number byte by byte. Each kernel file
// instantiates it with a block type of its own, in its anonymous namespace
// (see json_stage1.h), which gathers what it sees over one call:
// full(p) gives the classes of the 64 bytes at p, part(p, n) those of the
// n < 64 bytes at p with no bit beyond n, seen() ZRN_JSON_TOKEN_HIGH when a
// byte it classed is 0x80 or above; lowest(s) is the index of the lowest set bit of s,
// 64 for none, ones(s) the number of set bits, and inside(q) the prefix xor
// of q (bit i the xor of bits 0..i).
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/kernels.h"

// Byte classes of one 64-byte block, bit i for byte i.
struct zrn_json_token_masks {
  uint64_t quotes;
  uint64_t backslashes;
  uint64_t operators;  // , : [ ] { }
  uint64_t blanks;     // space, tab, LF, CR
  uint64_t controls;   // below 0x20
};

// Appends to out the offsets of the tokens of the blocks of p[from, to):
// operators outside strings, both quotes of every string, the backslash of
// every escape inside one, and the first byte of every run of other bytes
// outside strings (numbers, literals and whatever else stands there). The
// number written; out needs room for to - from entries and seven more.
template <class Blocks>
inline size_t zrn_json_tokens_of(const unsigned char *p, size_t from, size_t to, zrn_json_token_state *st,
                                 uint32_t *out) noexcept {
  constexpr uint64_t odd_bits = 0xAAAAAAAAAAAAAAAAull;
  constexpr size_t group = 16;
  Blocks blocks;
  uint32_t *o = out;
  // The carries and what the flags tell stay in registers for the whole call.
  uint64_t escape_carry = st->escape_carry, string_carry = st->string_carry, run_carry = st->run_carry;
  uint64_t controls_inside = 0, backslashes = 0;
  // The token mask of a block from its classes.
  auto settle = [&](const zrn_json_token_masks &m, uint64_t valid) {
    // Odd runs of backslashes escape the byte after them.
    const uint64_t b = m.backslashes;
    const uint64_t potential = b & ~escape_carry;
    const uint64_t code = (((b << 1) | odd_bits) - potential) ^ odd_bits;
    const uint64_t escaped = code ^ (b | escape_carry);
    escape_carry = (code & b) >> 63;
    const uint64_t real_quotes = m.quotes & ~escaped;

    // Inside: an opening quote and the bytes after it, up to the closing quote.
    const uint64_t inside = Blocks::inside(real_quotes) ^ (0 - string_carry);
    string_carry = inside >> 63;
    const uint64_t strings = inside | real_quotes;

    const uint64_t other = valid & ~(strings | m.operators | m.blanks);
    const uint64_t run_starts = other & ~((other << 1) | run_carry);
    run_carry = other >> 63;
    controls_inside |= m.controls & inside;
    backslashes |= b;
    return (m.operators & ~strings) | real_quotes | (b & ~escaped & inside) | run_starts;
  };
  // Masks first, a group of blocks at a time, then their offsets: each loop
  // keeps its own values in registers.
  for (size_t base = from; base < to;) {
    uint64_t marks[group];
    const size_t first = base;
    size_t blocks_done = 0;
    for (; blocks_done < group && to - base >= 64; ++blocks_done, base += 64)
      marks[blocks_done] = settle(blocks.full(p + base), ~uint64_t{0});
    if (blocks_done < group && base < to) {
      const size_t n = to - base;
      marks[blocks_done++] = settle(blocks.part(p + base, n), (uint64_t{1} << n) - 1);
      base = to;
    }
    // Eight offsets at once, past the last one too (into the room after
    // them): most blocks take no branch on their number of tokens.
    for (size_t k = 0; k < blocks_done; ++k) {
      uint64_t s = marks[k];
      const uint32_t at = static_cast<uint32_t>(first + 64 * k);
      const size_t count = Blocks::ones(s);
      uint32_t *w = o;
      do {
        for (int j = 0; j < 8; ++j) {
          w[j] = at + static_cast<uint32_t>(Blocks::lowest(s));
          s &= s - 1;
        }
        w += 8;
      } while (s);
      o += count;
    }
  }
  st->escape_carry = escape_carry;
  st->string_carry = string_carry;
  st->run_carry = run_carry;
  st->flags |= static_cast<uint8_t>((controls_inside ? ZRN_JSON_FLAG_CONTROL_IN_STRING : 0) |
                                    (backslashes ? ZRN_JSON_FLAG_BACKSLASH : 0) | blocks.seen());
  return static_cast<size_t>(o - out);
}
