// The two halves of indexing one 64-byte block of JSON, shared by the
// portable and the vector indexers: the raw byte masks, then escapes,
// strings and structure from them, with the carries between blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/kernels.h"

struct zrn_json_carry {
  uint64_t escape_carry;  // the previous block ended on an unfinished escape
  uint64_t string_carry;  // the previous block ended inside a string
  uint8_t flags;          // ZRN_JSON_FLAG_* seen so far
};

// Quotes, backslashes, operators and controls of the n <= 64 bytes at p;
// the structural mask is left 0.
zrn_json_block_masks zrn_json_raw_masks(const unsigned char *p, size_t n) noexcept;

// Fills the structural mask of a block of n bytes from its raw masks and
// moves the carries on to the next block.
void zrn_json_block_settle(zrn_json_block_masks *m, size_t n, zrn_json_carry *carry) noexcept;
