// Flow collections: the general parser, its JSON-shaped and simple paths, and the held-back events.
#pragma once

#include <cstdint>

#include "engine/engine.h"

// Content lines of a flow collection in a block must sit deeper than the
// block's column indent; the root's and compatibility mode's are not checked.
inline void e_flow_floor(zrn_engine *e, uint32_t indent) noexcept {
  e->floor_indent = indent;
  e->floor_check = e->depth > 0 && !e->cfg.compat;
}

// The levels a flow collection may nest: the limit counts from the
// document's root, and the block collections around it take their share.
inline int32_t e_flow_depth_limit(const zrn_engine *e) noexcept {
  return e->cfg.depth_limit - e->depth;
}

// Where a flow collection stands in a block, which decides the fast paths
// offered it and their order (e_flow_fast states them); the general flow
// parser takes what they decline.
enum e_flow_place : uint8_t {
  E_FLOW_HELD,         // its events are held back, as it may be a key: no fast path
  E_FLOW_MAYBE_KEY,    // a node that a ':' after it would make a key: the JSON-shaped path
  E_FLOW_VALUE,        // a value with properties or below its key: JSON-shaped, then simple
  E_FLOW_ON_KEY_LINE,  // a value on its key's line: simple, then JSON-shaped
};

// The JSON-shaped path, pos at '[' or '{': 1 when the collection was taken
// (built by the sink or delivered from the JSON walker; pos past it and the
// blanks after it), 0 when it is left to the general parser, -1 or -2.
int e_flow_json(zrn_engine *e, zrn_slice anchor, zrn_slice tag, uint32_t anchor_id) noexcept;

// Flow collections of plain and simple double-quoted scalars, pos at '['
// or '{', for a sink that settles nothing in the events (or takes public
// records) while nothing is held: 1 when taken
// (pos past the closing bracket, the engine on its line), 0 when left to the
// general parser, or ZRN_STOP.
int e_flow_simple(zrn_engine *e, zrn_slice anchor, zrn_slice tag, uint32_t anchor_id) noexcept;

// The fast paths of place in their order, pos at '[' or '{': 1 when one
// took the collection (pos past it), 0 when all declined, or a failure.
// Inline: each caller's place is a constant, and its order compiles to two calls.
inline int e_flow_fast(zrn_engine *e, e_flow_place place, zrn_slice anchor, zrn_slice tag,
                       uint32_t anchor_id) noexcept {
  int r;
  switch (place) {
    case E_FLOW_HELD:
      return 0;
    case E_FLOW_MAYBE_KEY:
      // The simple path delivers as it reads: it cannot wait to learn that a ':' makes a key.
      return e_flow_json(e, anchor, tag, anchor_id);
    case E_FLOW_VALUE:
      r = e_flow_json(e, anchor, tag, anchor_id);
      return r != 0 ? r : e_flow_simple(e, anchor, tag, anchor_id);
    case E_FLOW_ON_KEY_LINE:
      // Most values on a key's line are simple collections: their path goes first.
      r = e_flow_simple(e, anchor, tag, anchor_id);
      return r != 0 ? r : e_flow_json(e, anchor, tag, anchor_id);
  }
  return 0;
}

// The collection at pos ('[' or '{') through the fast paths of place, else
// the general flow parser: delivered, pos past it and the blanks after it.
// One function per place, so that none tests the place at run time.
template <e_flow_place Place>
int e_flow_node(zrn_engine *e, zrn_slice anchor, zrn_slice tag, uint32_t anchor_id) noexcept;

// A flow collection without properties as the value on its key's line, the
// key at column indent of an open mapping, pos at '[' or '{': delivered as
// the general node parser would, with nothing after it on the line.
int e_flow_value(zrn_engine *e, uint32_t indent) noexcept;

// MARK: delivery

// Makes *ev an event of kind from start to end, both on the current line,
// every other field empty; a sink that reads no end positions finds them 0.
inline void e_event_here(const zrn_engine *e, zrn_event *ev, uint32_t kind, uint64_t start,
                         uint64_t end) noexcept {
  e_event_clear(ev, kind);
  ev->start_line = e->cur.line;
  ev->start_column = static_cast<uint32_t>(start - e->cur.line_start_offset + 1);
  ev->end_line = e->cfg.end_positions ? e->cur.line : 0;
  ev->end_column = e->cfg.end_positions ? static_cast<uint32_t>(end - e->cur.line_start_offset + 1) : 0;
}

// Delivers the start or end of a collection or of a single-pair mapping,
// start and end on the engine's current line: to a sink of public records built as
// one while nothing is held, else as an engine event. ZRN_STOP when stopped.
int e_flow_mark(zrn_engine *e, uint32_t kind, uint64_t start, uint64_t end, uint8_t flow, zrn_slice anchor,
                zrn_slice tag, uint32_t anchor_id) noexcept;

// Delivers an event of the general flow parser: as a public record while
// nothing is held and the sink takes them, else through the engine.
int e_flow_event(zrn_engine *e, zrn_event *ev) noexcept;

// The delivery of tokens without escapes while nothing is held, fixed for a
// run by what the sink takes: public records, runs of tokens, or engine
// events; null for a sink that needs the engine's own delivery (tag ids,
// scalar slot), whose collections the simple path leaves to the general one.
using zrn_flow_plain_fn = int (*)(zrn_engine *e, const zrn_flow_token *tokens, uint32_t count) noexcept;
zrn_flow_plain_fn e_flow_plain_delivery(const zrn_engine_config *cfg, const zrn_sink *sink) noexcept;

// Delivers the tokens a fast path read, in the form the sink takes: public
// records, runs of tokens, engine events, or through the engine's delivery
// while events are held or the sink needs tags settled. ZRN_FAIL for an
// escape that cannot be undone, ZRN_STOP when stopped. escapes: whether any
// token may hold escapes.
int e_flow_tokens(zrn_engine *e, const zrn_flow_token *tokens, uint32_t count, bool escapes) noexcept;

// Checks a line inside a flow collection, pos at its start: no document
// marker, and content indented past the enclosing block when that is checked.
int e_flow_line_ok(zrn_engine *e) noexcept;

// Held-back events, in nested levels. e_hold_begin opens a level for an
// entry starting at pos that may turn out a key; e_hold_insert puts an event
// in front of the innermost level's events, and e_hold_first gives the first
// of them, both only while that level holds; e_hold_end closes the level and,
// when no outer one holds, hands every held event to the sink. Past the
// longest key from its start an entry can be no key: its level lets its
// events go and delivers the later ones as they come. Results are ZRN_STOP
// on a failed allocation or a stopping sink.
void e_hold_begin(zrn_engine *e) noexcept;
int e_hold_insert(zrn_engine *e, const zrn_event *ev) noexcept;
zrn_event *e_hold_first(zrn_engine *e) noexcept;
int e_hold_end(zrn_engine *e) noexcept;
// Closes the innermost level when nothing was held in it. Inline: every
// scalar entry of a sequence opens a level and drops it.
inline void e_hold_drop(zrn_engine *e) noexcept {
  --e->hold.open;
  if (e->hold.depth > 0) --e->hold.depth;
}
