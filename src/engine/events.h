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

// A token of a flow collection that a fast path read whole: its text
// text[start, end) (a double-quoted scalar's quotes included; nothing for
// the start and end of a single-pair mapping), where it starts, and whether
// a double-quoted scalar holds escapes still to be undone.
// Token types are the bytes that open their text where there is one, so
// that the JSON walk records the byte it read.
enum : uint8_t {
  ZRN_FT_SEQ_START = '[',
  ZRN_FT_SEQ_END = ']',
  ZRN_FT_MAP_START = '{',
  ZRN_FT_MAP_END = '}',
  ZRN_FT_PAIR_START = '(',  // of a single-pair mapping, empty
  ZRN_FT_PAIR_END = ')',    // empty
  ZRN_FT_PLAIN = '#',       // a plain scalar, or a JSON number or literal
  ZRN_FT_QUOTED = '"',
};

struct zrn_flow_token {
  uint32_t start, end;
  uint32_t line, column;
  uint8_t type;
  uint8_t escaped;
};

// What each type of token becomes: the leading fields of its event, and
// where its value lies in its text: past value_skip bytes and value_trim
// bytes shorter (a token of no scalar holds none).
struct zrn_flow_form {
  uint8_t kind, style, flow, implicit, value_skip, value_trim;
};
struct zrn_flow_form_table {
  zrn_flow_form forms[256];
  constexpr zrn_flow_form_table() : forms{} {
    forms[ZRN_FT_SEQ_START] = {ZARNEL_EVENT_SEQUENCE_START, 0, 1, 0, 0, 1};
    forms[ZRN_FT_SEQ_END] = {ZARNEL_EVENT_SEQUENCE_END, 0, 0, 0, 0, 1};
    forms[ZRN_FT_MAP_START] = {ZARNEL_EVENT_MAPPING_START, 0, 1, 0, 0, 1};
    forms[ZRN_FT_MAP_END] = {ZARNEL_EVENT_MAPPING_END, 0, 0, 0, 0, 1};
    forms[ZRN_FT_PAIR_START] = {ZARNEL_EVENT_MAPPING_START, 0, 1, 0, 0, 0};
    forms[ZRN_FT_PAIR_END] = {ZARNEL_EVENT_MAPPING_END, 0, 0, 0, 0, 0};
    forms[ZRN_FT_PLAIN] = {ZARNEL_EVENT_SCALAR, ZARNEL_STYLE_PLAIN, 0, 1, 0, 0};
    forms[ZRN_FT_QUOTED] = {ZARNEL_EVENT_SCALAR, ZARNEL_STYLE_DOUBLE_QUOTED, 0, 0, 1, 2};
  }
};
inline constexpr zrn_flow_form_table zrn_flow_forms{};


// What a sink reads of the events: the engine works out nothing else.
enum : uint8_t {
  ZRN_NEED_TAG_IDS = 1,          // scalars' tag ids, settled by the schema
  ZRN_NEED_START_POSITIONS = 2,  // start line and column
  ZRN_NEED_END_POSITIONS = 4,    // end line and column
  ZRN_NEED_ALL = 7,
  // One-line pairs whose key is double-quoted without escapes go to
  // on_block_pair too, key_quoted set; without it they come as events.
  ZRN_NEED_QUOTED_PAIRS = 8,
  // Comments go to on_comment; every line then takes the general path,
  // where the engine reads them. Not in ZRN_NEED_ALL: it costs the fast paths.
  ZRN_NEED_COMMENTS = 16,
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
  // The tokens of a flow collection a fast path read whole, for a sink
  // that takes engine events with their ends and settles nothing in them:
  // runs of them without escapes (a string with escapes comes between runs
  // as an event). The opening bracket's token comes first unless it carries
  // properties and went ahead as an event.
  int (*on_flow_tokens)(void *user, const char *text, const zrn_flow_token *tokens, uint32_t count) noexcept;
  // A comment, '#' included, trailing blanks cut, where it starts (1-based),
  // and whether only blanks stand before it on its line; read with
  // ZRN_NEED_COMMENTS alone. The text lives until the run ends.
  int (*on_comment)(void *user, zrn_slice text, uint32_t line, uint32_t column, uint8_t own_line) noexcept;
};
