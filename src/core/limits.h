// Every limit the library sets on what it reads, and the one text-length gate
// that every entry point taking a text goes through.
#pragma once

#include <cstdint>

#include "vozarezaz.h"

// Text offsets are 31-bit throughout the library; longer texts would wrap.
constexpr uint64_t ZRN_TEXT_LIMIT = ZARNEL_MAX_TEXT_LENGTH;

// Collections open inside one another, at most and by default: the engine's
// stack, the node store and its builders, and alias expansion in JSON output
// all stop here, so whatever one of them accepts the others can hold.
constexpr int ZRN_NESTING_MAX = 1000;

// The nesting limit a caller's max_depth asks for: 0 or less, or more than
// the limit, keeps the limit.
constexpr int32_t zrn_nesting_limit(int32_t asked) noexcept {
  return asked <= 0 || asked > ZRN_NESTING_MAX ? ZRN_NESTING_MAX : asked;
}

// Links a query follows from an alias to the node it answers for; a chain
// that goes on is taken as a loop. Parsed aliases take one link; longer
// chains come only from aliases made of aliases through the building calls.
constexpr uint32_t ZRN_ALIAS_CHAIN_MAX = 64;

// Bytes an implicit key may span, its properties included.
constexpr uint32_t ZRN_KEY_LENGTH_MAX = 1024;

// %TAG directives one document may declare.
constexpr int ZRN_TAG_HANDLES_MAX = 8;

// Collections the JSON validator and walker hold open at once; deeper JSON
// falls to the general paths, which have the nesting limit above.
constexpr int ZRN_JSON_DEPTH_MAX = 255;

// Collections a JSON tape holds open at once, the root included, whatever
// bytes the text holds and whichever builder records it.
constexpr int ZRN_JSON_TAPE_DEPTH_MAX = 256;

// ZARNEL_OK when len is within the limit; otherwise records the failure in
// the thread's error record and returns ZARNEL_ERR_ARGUMENT.
int zrn_check_text_length(uint64_t len) noexcept;
