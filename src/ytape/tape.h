// The YAML tape: a parse recorded as 64-bit words, every text referred to
// by its offset in the prepared input, from which the node store is built
// when a caller first needs nodes.
#pragma once

#include <cstdint>

#include "core/limits.h"
#include "core/within.h"
#include "engine/events.h"
#include "scalar/schema.h"

struct zrn_pool;

// Record kinds, in the head word's top byte.
enum : uint8_t {
  ZRN_YT_EVENT = 1,   // stream and document start and end
  ZRN_YT_PROPS = 2,   // an event with properties: collection start and end, alias, scalar
  ZRN_YT_SCALAR = 3,  // a scalar through on_scalar, and the escape forms of kinds 4 and 6
  ZRN_YT_ITEM = 4,    // a plain block-sequence entry in the source, one word
  ZRN_YT_PAIR = 5,    // a one-line block mapping pair
  ZRN_YT_OPEN = 6,    // a block mapping opened with its first plain key, one word
  ZRN_YT_FLOW = 7,    // a JSON-shaped flow collection, parsed again when nodes are built
};
constexpr uint64_t ZRN_YT_LONG = 0xFF;  // top byte of a long text reference
constexpr uint32_t ZRN_YT_SHORT_MAX = 0xFFFFFF;
constexpr int ZRN_YT_KIND_SHIFT = 56;

// Head bits shared by readers and writers.
constexpr uint64_t ZRN_YT_EVENT_COMPAT11 = uint64_t{1} << 8;  // a document start read by the YAML 1.1 schema
constexpr uint64_t ZRN_YT_ESCAPE_ITEM = uint64_t{1} << 20;    // kind 3: an entry that did not fit kind 4
constexpr uint64_t ZRN_YT_ESCAPE_OPEN = uint64_t{1} << 21;    // kind 3: a mapping open that did not fit kind 6
// The tape opens no more collections than the node store can hold.
constexpr int32_t ZRN_YT_DEPTH_MAX = ZRN_NESTING_MAX;

struct zrn_ytape {
  uint64_t *words;  // from the system allocator
  uint32_t count;   // words in use
  uint32_t cap;     // words allocated
  const char *source;
  uint64_t source_len;
  int32_t depth;       // collections open while recording
  int32_t flow_limit;  // the nesting limit of the flow records, replayed with them
  int32_t documents;
  int32_t failed;      // the array could not grow: no growth is tried again
  uint32_t flow_mark;  // count before the latest flow record, for its rollback
  // Record code of the sink's refusal (out of memory or depth), so that the
  // run's caller can report it; 0 when none.
  uint32_t failure;
  zrn_pool *pool;    // texts a fast recorder assembled; the document keeps it
  uint8_t recorder;  // which writer recorded the text (zrn_yt_recorder)
};

// The writers a tape can come from, kept so that tests can tell which one took a text.
enum zrn_yt_recorder : uint8_t {
  ZRN_YT_BY_ENGINE = 0,
  ZRN_YT_BY_ROOTED_FLOW = 1,
  ZRN_YT_BY_FUSED = 2,
};

// Sets up a tape over the prepared text; 0, or -1 (nothing held) when the
// word array cannot be had or the text is longer than spans can address.
int ytap_init(zrn_ytape *tape, const char *source, uint64_t source_len) noexcept;
// Releases the word array; the record itself stays the caller's.
void ytap_free(zrn_ytape *tape) noexcept;
// Empties the tape for another recorder, keeping its words and their room.
void ytap_rewind(zrn_ytape *tape) noexcept;
// Gives back the words a finished tape does not use; the tape stays valid when that cannot be done.
void ytap_trim(zrn_ytape *tape) noexcept;
// Makes room for one more word; 0, or -1 with failed set.
int yt_grow(zrn_ytape *tape) noexcept;

inline int yt_put(zrn_ytape *t, uint64_t word) noexcept {
  if (t->count == t->cap && yt_grow(t) < 0) [[unlikely]]
    return -1;
  t->words[t->count++] = word;
  return 0;
}

inline bool yt_in_source(const zrn_ytape *t, const char *text, uint64_t len, uint64_t *offset) noexcept {
  return zrn_within(t->source, t->source_len, text, len, offset);
}

inline uint64_t yt_short_ref(uint64_t offset, uint64_t len) noexcept {
  return (len << 32) | offset;
}

// A text reference: short when allowed and the text lies in the source
// within the short length, else long. 0 or -1.
int yt_put_long(zrn_ytape *t, const char *text, uint32_t len) noexcept;
inline int yt_put_ref(zrn_ytape *t, const char *text, uint32_t len, bool short_ok) noexcept {
  uint64_t offset;
  if (short_ok && len <= ZRN_YT_SHORT_MAX && yt_in_source(t, text, len, &offset))
    return yt_put(t, yt_short_ref(offset, len));
  return yt_put_long(t, text, len);
}
// A reference to an optional text: nothing when it is absent.
inline int yt_span_by_mode(zrn_ytape *t, const zrn_slice &text) noexcept {
  if (!text.ptr || !text.len) return 0;
  return yt_put_ref(t, text.ptr, text.len, true);
}

// The pair of presence bits of an optional text, at bit: the first when it
// lies in the source, the second when not; 0 when absent.
inline uint64_t yt_presence(const zrn_ytape *t, const zrn_slice &text, int bit) noexcept {
  if (!text.ptr || !text.len) return 0;
  uint64_t offset;
  return uint64_t{yt_in_source(t, text.ptr, text.len, &offset) ? 1u : 2u} << bit;
}

// An anchor id as head bits 32-55 (saturated), with the overflow bit at
// overflow_bit when it needs the trailing word.
inline uint64_t yt_anchor_bits(uint32_t id, int overflow_bit) noexcept {
  if (id <= ZRN_YT_SHORT_MAX) return uint64_t{id} << 32;
  return (uint64_t{ZRN_YT_SHORT_MAX} << 32) | (uint64_t{1} << overflow_bit);
}
inline int yt_put_anchor_id(zrn_ytape *t, uint32_t id) noexcept {
  return id > ZRN_YT_SHORT_MAX ? yt_put(t, id) : 0;
}

// The two recorders that work without the engine take an empty tape and
// leave it empty when they decline, so that another may record on it.
//
// Records a text that is one JSON-shaped flow collection: 0 recorded, 1 not
// such a text. depth_limit is the nesting limit in force.
int ytap_flow_rooted(zrn_ytape *tape, int32_t depth_limit) noexcept;
// Records a block document of the common shapes: 0 recorded (the tape's
// pool then holds its assembled texts), 1 given up. The schema resolves the keys' and values' tags as
// the engine's would.
int ytap_fused_run(zrn_ytape *tape, const zrn_schema *schema, int32_t depth_limit) noexcept;

// The tape's sink: every slot but the simple and JSON flow token slots.
zrn_sink yt_sink(zrn_ytape *tape) noexcept;

// The flow build slot: records a JSON-shaped collection the node store's
// flow builder will take whole, or declines as it would.
int yt_on_flow_build(void *tape, const char *text, uint64_t start, uint64_t size, unsigned line,
                     uint64_t line_start, zrn_slice anchor, zrn_slice tag, unsigned anchor_id, int depth_limit,
                     uint64_t *end) noexcept;
int yt_on_flow_commit(void *tape) noexcept;
void yt_on_flow_rollback(void *tape) noexcept;
