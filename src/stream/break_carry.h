// Pieces of a fed text with NEL, LS and PS made line feeds before the engine
// sees them, so that its split search, which knows only \n and \r, finds the
// same line starts as a run over the whole text. A sequence cut between two
// pieces is carried over to the next one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/alloc.h"

constexpr int ZRN_CARRY_NOMEM = -3;

struct zrn_break_carry {
  unsigned char bytes[2];  // the start of a NEL, LS or PS that the last piece ended with
  uint8_t len;
};

// Hands piece[0, len) to feed(user, bytes, n, last) in one or more parts with
// the breaks replaced; last is set on the final piece's last part, and the
// final piece keeps nothing back. Returns feed's first non-zero result, or
// ZRN_CARRY_NOMEM when a normalized copy cannot be had.
int zrn_feed_normalized(zrn_break_carry *carry, const zrn_allocator *alloc, const char *piece, size_t len,
                        bool final, int (*feed)(void *user, const char *bytes, size_t n, bool last) noexcept,
                        void *user) noexcept;
