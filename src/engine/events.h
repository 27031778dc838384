// The engine's events and the sink that receives them.
#pragma once

#include <cstdint>

#include "vozarezaz.h"

// A run of bytes; length 0 means absent.
struct zrn_slice {
  const char *ptr;
  uint32_t len;
};

struct zrn_event {
  uint32_t kind;      // zarnel_event_kind
  zrn_slice value;    // SCALAR: content after escapes and folding; ALIAS: the name
  zrn_slice anchor;   // without '&'
  zrn_slice tag;      // expanded and %XX-decoded
  uint8_t style;      // SCALAR: zarnel_scalar_style; DOCUMENT_START/END: 1 with a marker line
  uint8_t implicit;   // SCALAR: 1 for plain
  uint8_t flow;       // 1 on the start of a flow collection
  uint8_t multiline;  // SCALAR: quoted with a break, or a flow plain scalar spanning lines
  uint8_t tag_id;     // SCALAR: settled at delivery
  uint8_t in_source;  // 1 when value points into the parsed text
  // Set on DOCUMENT_START alone, unread elsewhere: the document reads by the YAML 1.1 schema.
  uint8_t compat11;
  uint32_t anchor_id;
  uint32_t start_line, start_column;
  uint32_t end_line, end_column;
};

// Argument of the block fast callbacks.
struct zrn_block_value {
  uint8_t in_source;
  zrn_slice value;  // a plain scalar without properties
  // on_block_pair: the key was double-quoted, and its text is the one between the quotes.
  uint8_t key_quoted;
};

// A token of a simple flow collection, one of plain and simple
// double-quoted scalars read in one pass: its tokens are handed to a sink
// all at once where it offers the slot.
enum : uint8_t {
  ZRN_ST_SEQ_START,
  ZRN_ST_SEQ_END,
  ZRN_ST_MAP_START,
  ZRN_ST_MAP_END,
  ZRN_ST_PAIR_START,
  ZRN_ST_PAIR_END,
  ZRN_ST_PLAIN,
  ZRN_ST_QUOTED,
  ZRN_ST_TYPES,
  // No event: the collection goes on in the line starting at the token's start.
  ZRN_ST_LINE = ZRN_ST_TYPES
};

struct zrn_simple_token {
  // A plain scalar's text; a quoted one's opening and closing quotes; the offset of anything else.
  uint32_t start, end;
  uint8_t type;
};

// The leading fields of each token type's event, where its value starts
// past the token's start, and how far its end lies past the token's end.
struct zrn_simple_head {
  int32_t kind, style, flow, implicit;
  uint32_t value_skip, end_past;
};
inline constexpr zrn_simple_head zrn_simple_heads[ZRN_ST_TYPES] = {
    {ZARNEL_EVENT_SEQUENCE_START, 0, 1, 0, 0, 1},
    {ZARNEL_EVENT_SEQUENCE_END, 0, 0, 0, 0, 1},
    {ZARNEL_EVENT_MAPPING_START, 0, 1, 0, 0, 1},
    {ZARNEL_EVENT_MAPPING_END, 0, 0, 0, 0, 1},
    {ZARNEL_EVENT_MAPPING_START, 0, 1, 0, 0, 0},
    {ZARNEL_EVENT_MAPPING_END, 0, 0, 0, 0, 0},
    {ZARNEL_EVENT_SCALAR, ZARNEL_STYLE_PLAIN, 0, 1, 0, 0},
    {ZARNEL_EVENT_SCALAR, ZARNEL_STYLE_DOUBLE_QUOTED, 0, 0, 1, 1},
};

// A token of a JSON-shaped flow collection, as its walk records it.
struct zrn_flow_token;

// What each type of such a token becomes, by the byte that names it: '['
// '{' ']' '}', '"' a string, '#' a number or literal.
struct zrn_json_form {
  uint8_t kind;
  uint8_t style;
  uint8_t flow;
  uint8_t implicit;
  uint8_t quoted;  // the token's text holds its quotes
};
struct zrn_json_form_table {
  zrn_json_form forms[256];
  constexpr void set(char type, zrn_json_form form) { forms[static_cast<unsigned char>(type)] = form; }
  constexpr zrn_json_form_table() : forms{} {
    set('[', {ZARNEL_EVENT_SEQUENCE_START, 0, 1, 0, 0});
    set('{', {ZARNEL_EVENT_MAPPING_START, 0, 1, 0, 0});
    set(']', {ZARNEL_EVENT_SEQUENCE_END, 0, 0, 0, 0});
    set('}', {ZARNEL_EVENT_MAPPING_END, 0, 0, 0, 0});
    set('"', {ZARNEL_EVENT_SCALAR, ZARNEL_STYLE_DOUBLE_QUOTED, 0, 0, 1});
    set('#', {ZARNEL_EVENT_SCALAR, ZARNEL_STYLE_PLAIN, 0, 1, 0});
  }
};
inline constexpr zrn_json_form_table zrn_json_forms{};

// What a sink reads of the events: the engine works out nothing else.
enum : uint8_t {
  ZRN_NEED_TAG_IDS = 1,          // scalars' tag ids, settled by the schema
  ZRN_NEED_START_POSITIONS = 2,  // start line and column
  ZRN_NEED_END_POSITIONS = 4,    // end line and column
  ZRN_NEED_ALL = 7,
  // One-line pairs whose key is double-quoted without escapes go to
  // on_block_pair too, key_quoted set; without it they come as events.
  ZRN_NEED_QUOTED_PAIRS = 8,
};

// Callbacks answer 0 to go on and non-zero to stop; fast slots may be null
// (not offered), and the three flow build slots come together.
struct zrn_sink {
  int (*on_event)(void *user, const zrn_event *event) noexcept;
  void *user;
  // ZRN_NEED_* bits; a sink that states nothing gets everything.
  uint8_t needs = ZRN_NEED_ALL;
  int (*on_flow_build)(void *user, const char *text, uint64_t start, uint64_t size, unsigned line,
                       uint64_t line_start, zrn_slice anchor, zrn_slice tag, unsigned anchor_id,
                       int depth_limit, uint64_t *end) noexcept;
  int (*on_flow_commit)(void *user) noexcept;
  void (*on_flow_rollback)(void *user) noexcept;
  // A one-line "key: value" pair.
  int (*on_block_pair)(void *user, const zrn_slice *key, const zrn_block_value *value, unsigned line,
                       unsigned indent, unsigned value_column) noexcept;
  int (*on_block_open)(void *user, const zrn_slice *key, unsigned line, unsigned indent,
                       uint64_t key_offset) noexcept;
  int (*on_block_item)(void *user, const zrn_block_value *item, const zrn_slice *value) noexcept;
  int (*on_scalar)(void *user, const zrn_slice *value, const zrn_slice *tag, const zrn_slice *anchor,
                   unsigned anchor_id, unsigned tag_id, unsigned style, unsigned implicit, unsigned flow,
                   unsigned in_source) noexcept;
  // Public events built directly, offered by a lean sink that would only
  // convert the engine's records into them and pass them on: the
  // JSON-shaped path writes its events here when nothing is held.
  zarnel_push_callback on_public;
  void *public_user;
  // The tokens of a simple flow collection, for a sink that takes engine
  // events with their ends and settles nothing in them; the opening
  // bracket's comes first unless it carries properties and went ahead as an
  // event. The events they stand for start on line, whose first byte lies
  // at text[line_start], and each ZRN_ST_LINE token moves on a line.
  int (*on_simple_flow)(void *user, const char *text, const zrn_simple_token *tokens, uint32_t count,
                        uint32_t line, uint64_t line_start) noexcept;
  // Tokens of a JSON-shaped flow collection after its opening bracket, a
  // run of them without escapes, each with its start position, for the
  // same kind of sink.
  int (*on_json_flow)(void *user, const char *text, const zrn_flow_token *tokens, uint32_t count) noexcept;
};
