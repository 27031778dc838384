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
  uint32_t anchor_id;
  uint32_t start_line, start_column;
  uint32_t end_line, end_column;
};

// Argument of the block fast callbacks.
struct zrn_block_value {
  uint8_t kind;  // 2 plain scalar, 3 alias, 4 plain scalar with an anchor
  uint8_t in_source;
  zrn_slice value;
  zrn_slice anchor;
  uint32_t anchor_id;
};

// Callbacks answer 0 to go on and non-zero to stop; fast slots may be null
// (not offered), and the three flow slots come together.
struct zrn_sink {
  int (*on_event)(void *user, const zrn_event *event) noexcept;
  void *user;
  int (*on_flow_build)(void *user, const char *text, uint64_t start, uint64_t size, unsigned line,
                       uint64_t line_start, zrn_slice anchor, zrn_slice tag, unsigned anchor_id,
                       int depth_limit, uint64_t *end) noexcept;
  int (*on_flow_commit)(void *user) noexcept;
  void (*on_flow_rollback)(void *user) noexcept;
  int (*on_block_pair)(void *user, const zrn_slice *key, const zrn_block_value *value, unsigned line,
                       unsigned indent, unsigned value_column) noexcept;
  // on_block_pair for a key that was double-quoted without escapes on its
  // line: key is the text between the quotes.
  int (*on_block_quoted_pair)(void *user, const zrn_slice *key, const zrn_block_value *value, unsigned line,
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
};
