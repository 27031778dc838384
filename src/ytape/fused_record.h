// The fused recorder's run state and the records it writes: the words the
// tape sink would write for the same events, or the compact records whose
// replay builds the same nodes.
#pragma once

#include <cstdint>

#include "core/alloc.h"
#include "core/nametab.h"
#include "core/pool.h"
#include "engine/finish.h"
#include "ytape/tape.h"

namespace fused {

constexpr int k_levels_max = 256;             // the root mapping and 255 nested collections
constexpr uint32_t k_anchor_ids_max = 65536;  // anchors past this make the run give up

// One open collection, or the root mapping before its first key.
struct level {
  uint32_t column;
  uint8_t is_seq;
  uint8_t opened;          // its start record is written
  uint8_t anchored_first;  // the next child is the first after a start with an anchor
  uint8_t pending;         // a mapping whose last key's value follows on later lines
  uint32_t own_anchor;     // the anchor this collection carries, 0 for none
  uint64_t null_at;        // where the pending key's empty value stands: after its colon
  uint32_t value_anchor;   // the pending value's anchor, 0 for none
  uint32_t value_anchor_at, value_anchor_len;
};

struct run {
  zrn_ytape *t;
  const char *text;
  uint64_t size;
  const zrn_schema *schema;
  int32_t depth_limit;
  zrn_pool *pool;              // literal texts; created on first need
  zrn_nametab anchors;         // name to newest id, as the engine numbers them
  uint8_t *collection_flags;   // per anchor id: it stands on a finished collection
  uint32_t anchor_count;
  uint32_t documents;          // ended so far
  zrn_block_line *block_lines;  // the lines of the block or multi-line plain scalar being read
  uint32_t block_count, block_cap;
  int32_t anchored_open;       // open collections whose anchor stands alone on its line
  int top;                     // the innermost level
  level levels[k_levels_max];
};

// Appends a line of a block or multi-line plain scalar to the run's table; false when it cannot grow.
inline bool record_scalar_line(run &r, const char *text, uint64_t len, uint32_t breaks, uint32_t more) noexcept {
  constexpr uint32_t k_first_lines = 64;
  if (!zrn_room_for_one(&zrn_system_allocator, &r.block_lines, r.block_count, &r.block_cap, k_first_lines))
    return false;
  r.block_lines[r.block_count++] = zrn_block_line{text, static_cast<uint32_t>(len), breaks, more};
  return true;
}

constexpr uint64_t head(uint8_t kind, uint64_t bits) noexcept {
  return (uint64_t{kind} << ZRN_YT_KIND_SHIFT) | bits;
}
constexpr uint64_t k_plain_bits = (uint64_t{ZARNEL_STYLE_PLAIN} << 8) | (1u << 11) | (1u << 13);
// A double-quoted key without escapes: a string by its style, in the source.
constexpr uint64_t k_quoted_key_bits = ZARNEL_TAG_STR | (uint64_t{ZARNEL_STYLE_DOUBLE_QUOTED} << 8) | (1u << 13);
constexpr uint64_t k_quoted_key_max = 1000;
constexpr uint64_t k_empty_ref = ZRN_YT_LONG << ZRN_YT_KIND_SHIFT;

inline uint64_t ref(uint64_t at, uint64_t end) noexcept {
  return yt_short_ref(at, end - at);
}

// All writers give false when the tape cannot grow.
inline bool put(run &r, uint64_t word) noexcept {
  return yt_put(r.t, word) == 0;
}

// Whether one more collection may open. The engine reads each anchor that
// stands alone on its line as one more level of nesting while it reads the
// collection below it, so those open around count too.
inline bool room(const run &r, bool anchored) noexcept {
  return r.t->depth + 1 + r.anchored_open + (anchored ? 1 : 0) <= r.depth_limit;
}

inline bool start(run &r, zarnel_event_kind kind, uint32_t anchor, uint64_t anchor_at, uint64_t anchor_len) noexcept {
  if (!room(r, anchor != 0)) return false;
  r.t->depth++;
  r.anchored_open += anchor ? 1 : 0;
  const uint64_t bits = anchor ? (uint64_t{1} << 13) | (uint64_t{anchor} << 32) : 0;
  return put(r, head(ZRN_YT_PROPS, kind | bits)) && put(r, k_empty_ref) && put(r, 0) &&
         (!anchor || put(r, yt_short_ref(anchor_at, anchor_len)));
}

inline bool end(run &r, zarnel_event_kind kind, bool anchored) noexcept {
  r.t->depth--;
  r.anchored_open -= anchored ? 1 : 0;
  return put(r, head(ZRN_YT_PROPS, kind)) && put(r, k_empty_ref) && put(r, 0);
}

// A mapping opened with its first key, the key a plain scalar in the source.
inline bool open(run &r, uint64_t key, uint64_t key_end) noexcept {
  if (!room(r, false)) return false;
  r.t->depth++;
  return put(r, head(ZRN_YT_OPEN, ref(key, key_end)));
}

inline unsigned resolve(const run &r, uint64_t at, uint64_t end) noexcept {
  return r.schema->resolve(r.schema->user, r.text + at, end - at);
}

// A plain scalar in the source, tagged now: a key, or a value in full form.
inline bool plain(run &r, uint64_t at, uint64_t end, uint32_t anchor = 0, uint64_t anchor_at = 0,
                  uint64_t anchor_len = 0) noexcept {
  const uint64_t bits = k_plain_bits | resolve(r, at, end) | (anchor ? (uint64_t{1} << 16) | (uint64_t{anchor} << 32) : 0);
  return put(r, head(ZRN_YT_SCALAR, bits)) && put(r, ref(at, end)) &&
         (!anchor || put(r, yt_short_ref(anchor_at, anchor_len)));
}

}  // namespace fused
