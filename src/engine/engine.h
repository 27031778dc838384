// The YAML event engine: its record and the routines its parts share.
#pragma once

#include <cstdint>

#include "core/alloc.h"
#include "core/error.h"
#include "core/nametab.h"
#include "core/pool.h"
#include "doc/schema.h"
#include "engine/chartype.h"
#include "engine/events.h"
#include "engine/finish.h"
#include "engine/line_scan.h"

// Node contexts: where a node stands.
enum : int {
  ZRN_CTX_LINE = 0,         // at the start of a content line
  ZRN_CTX_ENTRY = 1,        // the value of a block sequence entry, or of an explicit key's ':' line
  ZRN_CTX_VALUE = 2,        // a mapping value on its key's line
  ZRN_CTX_KEY = 3,          // the content of an explicit key
  ZRN_CTX_VALUE_BELOW = 4,  // a mapping value that starts on a later line
};

constexpr int ZRN_STACK_SIZE = 1000;
constexpr int ZRN_DEPTH_DEFAULT = 1000;
constexpr int ZRN_TAG_HANDLES_MAX = 8;
constexpr uint32_t ZRN_KEY_LENGTH_MAX = 1024;

// Results of the node parsers.
enum : int { ZRN_OK = 0, ZRN_FAIL = -1, ZRN_STOP = -2 };

struct zrn_stack_entry {
  uint32_t indent;  // column of the entries; wider than a line can wrap
  uint8_t is_map;
  uint8_t on_marker_line;
  // A mapping whose explicit key ("? key") was delivered and whose value has
  // not come yet: the next ':' line gives it, anything else leaves it empty.
  uint8_t value_owed;
};

struct zrn_tag_handle {
  zrn_slice handle;
  zrn_slice prefix;
};

// A level of held-back events: a flow entry from start that may still be an
// implicit key, whose events sit in the buffer from index mark on.
struct zrn_hold_level {
  uint64_t start;
  uint32_t mark;
};

// A token of a JSON-shaped collection, recorded while the walker accepts it.
struct zrn_flow_token {
  uint32_t start, end;  // a string's quotes included
  uint32_t line, column;
  uint8_t type;  // '[' '{' ']' '}', '"' a string, '#' a number or literal
  uint8_t escaped;
};

// State of incremental feeding, made by the first step of a feed.
struct zrn_feed;

// How an engine parses, fixed when it is made.
struct zrn_engine_options {
  const zrn_schema *schema = nullptr;  // resolves plain scalars; null for the core schema
  int32_t depth_limit = 0;             // deepest nesting; 0 for the default, at most ZRN_STACK_SIZE
  uint8_t compat = 0;                  // the older version's rules, beside its schema
  uint8_t breaks_normalized = 0;       // the texts come prepared: NEL, LS and PS are line feeds already
  // The anchor table sized from a count of '&' before each run: it spares
  // regrowing, and counting one byte costs less than the statistics pass.
  uint8_t presize_anchors = 0;
  // Every line through the general node parser, no fast path taken: the
  // reference the fast paths are held to.
  uint8_t general_only = 0;
};

// The options in force and what the run's sink needs, read once per run.
struct zrn_engine_config {
  const zrn_schema *schema;
  int32_t depth_limit;
  uint8_t compat;
  uint8_t breaks_normalized;
  uint8_t presize_anchors;
  uint8_t general_only;
  uint8_t tag_ids;          // the sink reads tag ids: scalars' are settled
  uint8_t start_positions;  // the sink reads start positions
  uint8_t end_positions;    // the sink reads end positions
  uint8_t to_public;        // the sink takes public event records, which fast paths then build directly
};

struct zrn_engine {
  const zrn_allocator *alloc;
  zrn_pool *pool;
  // The text kernels, looked up once: every line asks them for its facts.
  const zrn_text_kernels *kernels;
  const char *text;
  uint64_t size;
  uint64_t pos;
  uint32_t line;
  uint64_t line_start_offset;

  // Facts, class and shape of the line (or line rest) that starts at cache_start.
  uint64_t cache_start;
  uint32_t cache_line;
  uint8_t facts_valid;
  uint8_t shape_valid;
  zrn_line_facts facts;
  zrn_line cls;
  zrn_line_shape shape;

  zrn_error error;
  const zrn_sink *sink;

  zrn_stack_entry stack[ZRN_STACK_SIZE];
  int32_t depth;

  zrn_nametab anchors;
  uint32_t anchor_counter;  // never reset during the engine's life

  zrn_tag_handle tag_handles[ZRN_TAG_HANDLES_MAX];
  int32_t tag_count;
  uint8_t yaml_seen;
  uint8_t handle_flag;
  int64_t prefix_start;
  uint8_t doc_content;

  zrn_slice pending_anchor;
  zrn_slice pending_tag;
  uint32_t pending_anchor_id;

  // Held-back events of undecided flow entries. Of the hold_open levels,
  // the outer ones whose entry grew past the longest key were let go:
  // hold_depth counts the inner ones still holding.
  zrn_event *held;
  uint32_t held_count;
  uint32_t held_cap;
  int32_t hold_depth;
  int32_t hold_open;

  zrn_flow_token *tokens;
  uint32_t token_cap;

  char *norm_copy;
  zrn_engine_config cfg;
  zrn_feed *feed;

  uint8_t on_marker_line_flag;
  uint8_t root_flow;
  uint8_t floor_check;
  uint16_t nest_count;
  uint32_t floor_indent;

  // The lines of the scalar being read, from the allocator: as many as it has.
  zrn_block_line *lines;
  uint32_t line_count;
  uint32_t line_cap;

  // One level at block level and one per sequence entry of each flow level
  // the depth limit lets open.
  zrn_hold_level hold_levels[ZRN_STACK_SIZE + 1];
};

// Null options are the defaults.
zrn_engine *zrn_engine_create(const zrn_allocator *alloc, const zrn_engine_options *options = nullptr) noexcept;
void zrn_engine_destroy(zrn_engine *engine) noexcept;
// One run over a text; its lines are numbered from lines_before + 1.
int engine_run_impl(zrn_engine *engine, const char *text, uint64_t len, const zrn_sink *sink,
                    int stream_start, int stream_end, uint32_t lines_before = 0) noexcept;
// The failure record of the last run, blank when it did not fail.
inline const zrn_error *zrn_engine_failure(const zrn_engine *e) noexcept {
  return &e->error;
}
// Feeds the next piece of a text: complete documents are delivered as soon
// as the next one starts, the rest with the final piece; a failure comes
// with the final piece. Events and results are those of one run over the
// whole text, wherever it was split, for a sink that offers on_event alone;
// -1 also when the feed's memory cannot be had.
int zrn_engine_step(zrn_engine *engine, const char *chunk, uint64_t len, int final,
                    const zrn_sink *sink) noexcept;
// Drops a feed in progress.
void zrn_engine_feed_free(zrn_engine *engine) noexcept;

// MARK: shared routines

int e_fail(zrn_engine *e, unsigned code, uint64_t offset) noexcept;
int e_fail_message(zrn_engine *e, unsigned code, uint64_t offset, const char *message) noexcept;
// The small steps below are inline: the parsers take them for nearly every token.
inline bool e_at_eol_from(const zrn_engine *e, uint64_t at) noexcept {
  if (at >= e->size) return true;
  char c = e->text[at];
  if (c == '\n' || c == '\r') return true;
  if (c != '#') return false;
  return at == 0 || zrn_ct(static_cast<unsigned char>(e->text[at - 1]), ZRN_CT_BLANK | ZRN_CT_BREAK);
}
inline bool e_at_eol(const zrn_engine *e) noexcept {
  return e_at_eol_from(e, e->pos);
}
// Moves pos to offset and, at a line break, past it onto the next line.
inline void e_line_done(zrn_engine *e, uint64_t offset) noexcept {
  e->pos = offset;
  if (offset >= e->size) return;
  char c = e->text[offset];
  if (c != '\n' && c != '\r') return;
  e->pos = offset + ((c == '\r' && offset + 1 < e->size && e->text[offset + 1] == '\n') ? 2 : 1);
  e->line++;
  e->line_start_offset = e->pos;
}
inline void e_skip_blanks(zrn_engine *e) noexcept {
  while (e->pos < e->size && zrn_is_blank(static_cast<unsigned char>(e->text[e->pos]))) e->pos++;
}
void e_skip_to_eol(zrn_engine *e) noexcept;
// Scans the line (or line rest) at pos, or the shape of the cached line, into the cache.
void e_line_info_fill(zrn_engine *e) noexcept;
void e_shape_fill(zrn_engine *e) noexcept;
// Facts and class of the line (or line rest) starting at pos, cached. Inline:
// the driver asks again for nearly every line a scalar already looked at.
inline const zrn_line *e_line_info_here(zrn_engine *e) noexcept {
  if (!e->facts_valid || e->cache_start != e->pos) e_line_info_fill(e);
  return &e->cls;
}
// Shape of the cached line (the one e_line_info_here last classified).
inline const zrn_line_shape *e_shape_here(zrn_engine *e) noexcept {
  if (!e->shape_valid) e_shape_fill(e);
  return &e->shape;
}
// Facts and class of a line starting at offset, not cached.
void e_line_at(const zrn_engine *e, uint64_t offset, zrn_line_facts *facts, zrn_line *cls) noexcept;
// Position of a byte offset, walking lines back or forward when it is not on the current line.
void e_position_slow(const zrn_engine *e, uint64_t offset, uint32_t *line, uint32_t *column) noexcept;
inline void e_position(const zrn_engine *e, uint64_t offset, uint32_t *line, uint32_t *column) noexcept {
  // Most positions lie on the current line, whose end the line cache knows.
  if (offset >= e->line_start_offset && e->facts_valid && e->cache_line == e->line &&
      offset <= e->facts.line_end) {
    *line = e->line;
    *column = static_cast<uint32_t>(offset - e->line_start_offset + 1);
    return;
  }
  e_position_slow(e, offset, line, column);
}
int e_close_to(zrn_engine *e, int target) noexcept;
// The same with the ends placed at offset, the first byte past pos's blanks.
int e_close_at(zrn_engine *e, int target, uint64_t at) noexcept;
// The end position of an event, unless the sink never reads it.
inline void e_set_end(const zrn_engine *e, zrn_event *ev, uint64_t offset) noexcept {
  if (!e->cfg.end_positions) return;
  e_position(e, offset, &ev->end_line, &ev->end_column);
}

// MARK: delivery

// Delivers an event: its tag id settled unless the sink reads none, held back
// while a flow entry is undecided, else to the sink.
int e_emit_settled(zrn_engine *e, zrn_event *ev) noexcept;
// Inline for an event without a tag id to settle (all but scalars, and every
// event for a sink that reads none), with nothing held: the way of most events.
inline int emit_now(zrn_engine *e, zrn_event *ev) noexcept {
  const zrn_sink *s = e->sink;
  if (e->hold_depth > 0 || !s ||
      (ev->kind == ZARNEL_EVENT_SCALAR && (e->cfg.tag_ids || s->on_scalar)))
    return e_emit_settled(e, ev);
  ev->tag_id = 0;
  return s->on_event(s->user, ev) ? ZRN_STOP : ZRN_OK;
}
int e_emit_simple(zrn_engine *e, uint32_t kind, uint8_t style, uint64_t start, uint64_t end) noexcept;
// An empty scalar at offset: style 1 for a missing key or value, 0 for a node with no text at all.
// e_empty_event builds it in *ev without delivering it.
void e_empty_event(const zrn_engine *e, zrn_event *ev, uint8_t style, uint64_t offset, zrn_slice anchor,
                   zrn_slice tag, uint32_t anchor_id) noexcept;
int e_emit_empty(zrn_engine *e, uint8_t style, uint64_t offset, zrn_slice anchor, zrn_slice tag,
                 uint32_t anchor_id) noexcept;
// Delivers the empty value the innermost mapping owes.
int e_emit_owed_value(zrn_engine *e) noexcept;
// The same if it owes one. Inline: asked at every close, and seldom owed.
inline int e_flush_q_value(zrn_engine *e) noexcept {
  if (e->depth == 0 || !e->stack[e->depth - 1].value_owed) return ZRN_OK;
  return e_emit_owed_value(e);
}
// Makes *ev an event of kind from start to end, every other field empty, in
// place: a record built aside and copied costs a second pass over it.
inline void e_event_init(const zrn_engine *e, zrn_event *ev, uint32_t kind, uint64_t start,
                         uint64_t end) noexcept {
  // Field by field: zeroing the whole record at once costs a slow string store per event.
  ev->kind = kind;
  ev->value = ev->anchor = ev->tag = zrn_slice{nullptr, 0};
  ev->style = ev->implicit = ev->flow = ev->multiline = ev->tag_id = ev->in_source = 0;
  ev->anchor_id = 0;
  ev->end_line = ev->end_column = 0;
  if (!e->cfg.start_positions) {
    ev->start_line = ev->start_column = 0;
    return;
  }
  e_position(e, start, &ev->start_line, &ev->start_column);
  if (!e->cfg.end_positions) return;
  // Most events start and end at one offset: collection starts and ends, empty nodes.
  if (end == start) {
    ev->end_line = ev->start_line;
    ev->end_column = ev->start_column;
    return;
  }
  e_position(e, end, &ev->end_line, &ev->end_column);
}
// An event of kind from start to end, every other field empty. Inline: every event starts here.
inline zrn_event e_event_at(const zrn_engine *e, uint32_t kind, uint64_t start, uint64_t end) noexcept {
  zrn_event ev;
  e_event_init(e, &ev, kind, start, end);
  return ev;
}

// MARK: block structure

int e_node(zrn_engine *e, int context, int64_t parent_indent) noexcept;
int e_parse_value(zrn_engine *e, int context, int64_t indent) noexcept;
// The value of an indicator ending at indicator_end with nothing after it on
// its line, parsed from pos, the start of the next line.
int e_value_below(zrn_engine *e, int context, int64_t indent, uint64_t indicator_end) noexcept;
int e_open_map(zrn_engine *e, uint32_t column, uint64_t start_offset, zrn_slice anchor, zrn_slice tag,
               uint32_t anchor_id, int silent) noexcept;
int e_open_seq(zrn_engine *e, uint32_t column, uint64_t start_offset, zrn_slice anchor, zrn_slice tag,
               uint32_t anchor_id) noexcept;
int e_classified(zrn_engine *e) noexcept;
// A "key: ..." or "- ..." line at the column of the open mapping or
// sequence, with no properties pending, read without the general node
// parser, and the content lines after it while each is such a line of the
// collection it returns to, the collections it ends closed first:
// ZRN_QUICK_DONE with the engine on the next line, 1 parsed up to e->pos, 0
// left to the general path (nothing moved), or a failure.
constexpr int ZRN_QUICK_DONE = 2;
int e_quick_line(zrn_engine *e, uint64_t first) noexcept;
// The same for the first line of a collection opened below a value's
// indicator, deeper than its parent: opens the collection too.
int e_quick_open(zrn_engine *e, uint64_t first) noexcept;
bool e_colon_at(const zrn_engine *e, uint64_t offset) noexcept;
int e_key_too_long(zrn_engine *e, uint64_t key_start) noexcept;
inline int e_simple_key_ok(zrn_engine *e, uint64_t key_start, uint64_t key_end) noexcept {
  return key_end - key_start <= ZRN_KEY_LENGTH_MAX ? ZRN_OK : e_key_too_long(e, key_start);
}
int e_nest_enter(zrn_engine *e) noexcept;
inline void e_nest_leave(zrn_engine *e) noexcept {
  --e->nest_count;
}

// MARK: properties, aliases, directives

int e_props_read(zrn_engine *e, zrn_slice *anchor, zrn_slice *tag) noexcept;
// Properties of a node at pos, and the blanks after them. Inline: most nodes
// have none, and their first byte tells.
inline int e_props(zrn_engine *e, zrn_slice *anchor, zrn_slice *tag) noexcept {
  if (e->pos < e->size) {
    char c = e->text[e->pos];
    if (c != '&' && c != '!' && c != ' ' && c != '\t') return ZRN_OK;
  }
  return e_props_read(e, anchor, tag);
}
zrn_slice e_resolve_tag_raw(zrn_engine *e, const char *tag, unsigned len, int *failed) noexcept;
int e_alias(zrn_engine *e, zrn_event *event) noexcept;
int e_new_anchor(zrn_engine *e, zrn_slice anchor, uint32_t *id) noexcept;
int e_directive(zrn_engine *e, const zrn_line *cls) noexcept;
void e_document_reset(zrn_engine *e) noexcept;

// MARK: scalars

int e_quoted_floor(zrn_engine *e, zrn_event *event, int64_t floor, int in_collection) noexcept;
int e_block_scalar(zrn_engine *e, zrn_event *event, int64_t floor) noexcept;
int e_plain_multiline(zrn_engine *e, uint64_t first_run, unsigned stop, int64_t floor, zrn_event *event,
                      int at_root) noexcept;
int e_record_line(zrn_engine *e, const char *text, uint32_t len, uint32_t breaks,
                  uint32_t more_indented) noexcept;
