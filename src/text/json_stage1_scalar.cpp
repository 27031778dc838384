// JSON byte classes and structural indexing over 64-byte blocks, with the
// escape and in-string state carried from block to block.
#include <bit>
#include <cstdint>

#include "text/json_blocks.h"
#include "text/json_stage1.h"
#include "text/json_tokens.h"
#include "text/kernels.h"
#include "text/swar.h"

namespace {

// Classifies JSON bytes through lookup tables and turns them into masks with one bit per byte, bit
// 0 for the first. For the structural index, each block of up to 64 bytes gets raw masks, then a
// settling step that finds escapes, then strings, then structure. The carry links the blocks, so
// they must be settled in text order. The token index has its own table and block type, and the
// chunk function gives raw masks without any carry.
enum : uint8_t {
  JC_QUOTE = 0x01,
  JC_BACKSLASH = 0x02,
  JC_OPERATOR = 0x04,
  JC_SCALAR_START = 0x08,
  JC_CONTROL = 0x10,
};

constexpr struct json_class_table {
  uint8_t of[256];
  // The sets do not overlap, so each byte has at most one class; spaces, other letters and bytes
  // from 0x7F up keep 0.
  constexpr json_class_table() : of{} {
    for (unsigned b = 0; b < 0x20; ++b) of[b] = JC_CONTROL;
    of[unsigned{'"'}] = JC_QUOTE;
    of[unsigned{'\\'}] = JC_BACKSLASH;
    for (const char *c = ",:[]{}"; *c; ++c) of[static_cast<unsigned char>(*c)] = JC_OPERATOR;
    for (const char *c = "-0123456789fnt"; *c; ++c) of[static_cast<unsigned char>(*c)] = JC_SCALAR_START;
  }
} k_json_classes;

constexpr uint64_t k_odd_bits = 0xAAAAAAAAAAAAAAAAull;

// Bit i becomes the parity of bits 0 to i, by doubling the reach six times: 0x24 (bits 2 and 5)
// gives 0x1C (bits 2 to 4).
inline uint64_t prefix_xor(uint64_t m) noexcept {
  for (unsigned shift = 1; shift < 64; shift <<= 1) m ^= m << shift;
  return m;
}

}  // namespace

zrn_json_block_masks zrn_json_raw_masks(const unsigned char *p, size_t n) noexcept {
  zrn_json_block_masks m{};
  for (size_t i = 0; i < n; ++i) {
    unsigned c = k_json_classes.of[p[i]];
    m.quotes |= uint64_t{c & JC_QUOTE} << i;
    m.backslashes |= uint64_t{(c & JC_BACKSLASH) >> 1} << i;
    m.operators |= uint64_t{(c & JC_OPERATOR) >> 2} << i;
    m.controls |= uint64_t{(c & JC_CONTROL) >> 4} << i;
  }
  return m;
}

void zrn_json_block_settle(zrn_json_block_masks *m, size_t n, zrn_json_carry *st) noexcept {
  // A shift by 64 is undefined, so a full block is a case of its own; n = 3 gives 0x7.
  uint64_t valid = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;

  uint64_t b = m->backslashes;
  if (b) st->flags |= ZRN_JSON_FLAG_BACKSLASH;
  // Odd-length runs of backslashes escape the byte after them.
  uint64_t potential = b & ~st->escape_carry;
  // The subtraction borrows through each run, so that code ends up marking the escaping
  // backslashes and the byte after an odd run. For two backslashes and a quote, b is 3, code 1 and
  // escaped 2: the quote at bit 2 is real. For one backslash and a quote, b is 1, code 3 and
  // escaped 2: the quote at bit 1 is escaped.
  uint64_t code = (((b << 1) | k_odd_bits) - potential) ^ k_odd_bits;
  uint64_t escaped = code ^ (b | st->escape_carry);
  // An escaping backslash in byte 63 makes byte 0 of the next block escaped.
  st->escape_carry = (code & b) >> 63;
  uint64_t real_quotes = m->quotes & ~escaped;

  // An opening quote counts as inside, a closing one does not; a carry of 1 flips the whole mask.
  // In a short block the state holds up to bit 63, so the carry still tells how the text ended.
  uint64_t inside = prefix_xor(real_quotes) ^ (0 - st->string_carry);
  st->string_carry = inside >> 63;
  if (m->controls & valid & inside) st->flags |= ZRN_JSON_FLAG_CONTROL_IN_STRING;
  // Quotes at bits 2 and 5 make inside 0x1C and the excluded mask 0x38: the opening quote stays,
  // while the string's contents and its closing quote drop out.
  m->structural = valid & (m->operators | real_quotes) & ~(real_quotes ^ inside);
}

zrn_json_chunk zrn_text_json_chunk_scalar(const char *data, size_t len) noexcept {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(data);
  zrn_json_chunk m{};
  for (size_t i = 0; i < len; ++i) {
    unsigned c = k_json_classes.of[p[i]];
    // One bit per byte of at most 32: byte 32 would fall on bit 0 again.
    unsigned shift = static_cast<unsigned>(i & 31);
    m.valid |= 1u << shift;
    m.quotes |= (c & JC_QUOTE) << shift;
    m.backslashes |= ((c & JC_BACKSLASH) >> 1) << shift;
    m.structurals |= ((c & JC_OPERATOR) >> 2) << shift;
    m.scalar_starts |= ((c & JC_SCALAR_START) >> 3) << shift;
    m.controls |= ((c & JC_CONTROL) >> 4) << shift;
  }
  return m;
}

namespace {

struct portable_blocks {
  static zrn_json_block_masks raw(const unsigned char *p, size_t n) noexcept {
    return zrn_json_raw_masks(p, n);
  }
  static size_t lowest(uint64_t s) noexcept { return static_cast<size_t>(std::countr_zero(s)); }
};

}  // namespace

namespace {

// The byte classes of the token index, one bit each, in the order of the
// fields of zrn_json_token_masks, and 0x20 for the bytes of 0x80 and above.
constexpr struct token_class_table {
  uint8_t of[256];
  constexpr token_class_table() : of{} {
    of[unsigned{'"'}] = 0x01;
    of[unsigned{'\\'}] = 0x02;
    for (const char *c = ",:[]{}"; *c; ++c) of[static_cast<unsigned char>(*c)] = 0x04;
    for (const char *c = " \t\n\r"; *c; ++c) of[static_cast<unsigned char>(*c)] = 0x08;
    // Or-ed in, since tab, LF and CR are blank as well and end as 0x18.
    for (unsigned b = 0; b < 0x20; ++b) of[b] |= 0x10;
    for (unsigned b = 0x80; b < 0x100; ++b) of[b] = 0x20;
  }
} k_token_classes;

// Eight bytes' classes are gathered into one word, a class byte per lane;
// each class then becomes eight mask bits by one multiplication, which moves
// the low bit of lane i to bit 56 + i without carries.
struct portable_token_blocks {
  uint64_t any = 0;  // the classes seen

  zrn_json_token_masks part(const unsigned char *p, size_t n) noexcept {
    uint64_t bits[8] = {};
    for (size_t i = 0; i < n; i += 8) {
      uint64_t w = 0;
      // Lanes past the end stay 0, and so do their mask bits.
      const size_t lanes = n - i < 8 ? n - i : 8;
      for (size_t j = 0; j < lanes; ++j) w |= uint64_t{k_token_classes.of[p[i + j]]} << (8 * j);
      any |= w;
      // The high-byte class gets no mask and is kept in any alone. Operators in lanes 0 and 3 give
      // 0x09.
      for (unsigned c = 0; c < 5; ++c)
        bits[c] |= ((((w >> c) & k_swar_ones) * 0x0102040810204080ull) >> 56) << i;
    }
    return {bits[0], bits[1], bits[2], bits[3], bits[4]};
  }
  zrn_json_token_masks full(const unsigned char *p) noexcept { return part(p, 64); }
  // Folds the eight lanes into the lowest one. The answer covers the blocks this object has been
  // given so far, so ask after the last one.
  uint8_t seen() const noexcept {
    uint64_t lanes = any;
    lanes |= lanes >> 32;
    lanes |= lanes >> 16;
    lanes |= lanes >> 8;
    const unsigned c = static_cast<unsigned>(lanes & 0xFF);
    return (c & 0x20) ? ZRN_JSON_TOKEN_HIGH : 0;
  }
  static uint64_t inside(uint64_t quotes) noexcept {
    for (unsigned shift = 1; shift < 64; shift <<= 1) quotes ^= quotes << shift;
    return quotes;
  }
  static size_t lowest(uint64_t s) noexcept { return static_cast<size_t>(std::countr_zero(s)); }
  static size_t ones(uint64_t s) noexcept { return static_cast<size_t>(std::popcount(s)); }
};

}  // namespace

size_t zrn_text_json_tokens_scalar(const char *data, size_t from, size_t to, zrn_json_token_state *state,
                                   uint32_t *positions) noexcept {
  return zrn_json_tokens_of<portable_token_blocks>(reinterpret_cast<const unsigned char *>(data), from, to, state,
                                                   positions);
}

// Positions needs room for len entries, as every byte may be structural, and offsets must fit 32
// bits. Flags are or-ed in, so the caller sets a starting value.
bool zrn_text_json_stage1_scalar(const char *data, size_t len, uint32_t *positions, size_t *count,
                            uint8_t *flags) noexcept {
  return zrn_json_index_positions<portable_blocks>(data, len, positions, count, flags);
}

// Writes one entry per started block: 65 bytes need two, an empty text none.
bool zrn_text_json_stage1_masks_scalar(const char *data, size_t len, zrn_json_block_masks *blocks, size_t *count,
                                  uint8_t *flags) noexcept {
  return zrn_json_index_masks<portable_blocks>(data, len, blocks, count, flags);
}

extern "C" {

ZARNEL_API bool zrn_json_stage1_scalar(const char *data, size_t len, uint32_t *positions, size_t *count,
                                       uint8_t *flags) {
  return zrn_text_json_stage1_scalar(data, len, positions, count, flags);
}

ZARNEL_API bool zrn_json_stage1_masks_scalar(const char *data, size_t len, zrn_json_block_masks *blocks,
                                             size_t *count, uint8_t *flags) {
  return zrn_text_json_stage1_masks_scalar(data, len, blocks, count, flags);
}

}  // extern "C"
