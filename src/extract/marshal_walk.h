// The walk that writes a node store's documents or one subtree as Ruby
// Marshal data, run once to measure and once to write.
#pragma once

#include <cstdint>

#include "doc/store.h"
#include "extract/marshal_writer.h"

// Why a pass gave up.
enum class zrn_marshal_fault : uint8_t {
  none,
  inexpressible,  // a merge key, a timestamp, a binary scalar, an alias not resolved
  tagged,         // a node with a tag in a subtree (node mode)
  nomem,
};

struct zrn_marshal_walk {
  const zrn_dom *store;
  bool refuse_tags;        // node mode: any tag makes the subtree inexpressible
  zrn_marshal_out out;
  uint32_t object_index;   // the index the next array, hash, string, float or bignum takes
  // Per node, once an anchored node was met: what an alias to it writes.
  uint32_t *anchored;
  zrn_marshal_fault fault;
};

// Writes node's value, measuring (W false) or writing; false when the pass
// gave up (fault says why).
template <bool W>
bool zrn_marshal_value(zrn_marshal_walk *walk, uint32_t node) noexcept;

// Gets walk ready for a pass: nothing written, no object taken, no anchor seen.
void zrn_marshal_pass_reset(zrn_marshal_walk *walk) noexcept;
