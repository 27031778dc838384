// The YAML event engine: its record and the routines its parts share.
#pragma once

#include <cstdint>

#include "core/alloc.h"
#include "core/error.h"
#include "core/limits.h"
#include "core/nametab.h"
#include "core/pool.h"
#include "engine/chartype.h"
#include "engine/events.h"
#include "engine/finish.h"
#include "engine/line_scan.h"
#include "scalar/schema.h"

// Node contexts: where a node stands.
enum : int {
  ZRN_CTX_LINE = 0,         // at the start of a content line
  ZRN_CTX_ENTRY = 1,        // the value of a block sequence entry, or of an explicit key's ':' line
  ZRN_CTX_VALUE = 2,        // a mapping value on its key's line
  ZRN_CTX_KEY = 3,          // the content of an explicit key
  ZRN_CTX_VALUE_BELOW = 4,  // a mapping value that starts on a later line
};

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

// State of incremental feeding, made by the first step of a feed.
struct zrn_feed;
struct zrn_engine;

// How an engine parses, fixed when it is made.
struct zrn_engine_options {
  const zrn_schema *schema = nullptr;  // resolves plain scalars; null for the core schema
  int32_t depth_limit = 0;             // deepest nesting; 0 for the default, at most ZRN_NESTING_MAX
  uint8_t compat = 0;                  // the older version's rules, beside its schema
  // Each document's schema and rules by its %YAML directive: 1.1 takes the
  // older version's, anything else the core schema; schema and compat are then unread.
  uint8_t schema_by_directive = 0;
  uint8_t breaks_normalized = 0;       // the texts come prepared: NEL, LS and PS are line feeds already
  // The anchor table sized at a run's first anchor from a count of the '&'
  // bytes after it: it spares regrowing.
  uint8_t presize_anchors = 0;
  // The texts passed the printable-set check of preparation, so hold no NUL.
  uint8_t text_checked = 0;
  // Every line through the general node parser, no fast path taken: the
  // reference the fast paths are held to.
  uint8_t general_only = 0;
};

// The options in force and what the run's sink needs, read once per run.
struct zrn_engine_config {
  const zrn_schema *schema;   // resolves plain scalars
  int32_t depth_limit;        // deepest nesting, at most ZRN_NESTING_MAX
  uint8_t compat;             // the older version's rules
  uint8_t schema_by_directive;  // schema and compat follow each document's %YAML directive
  uint8_t breaks_normalized;  // the texts come prepared
  uint8_t presize_anchors;    // the anchor table is sized at the first anchor of each run
  uint8_t text_checked;       // the texts hold no NUL
  uint8_t general_only;       // no fast path is taken: asked for, or the sink reads comments
  uint8_t general_asked;      // the engine's options asked for the general path alone
  uint8_t comments;           // the sink reads comments
  uint8_t tag_ids;            // the sink reads tag ids: scalars' are settled
  uint8_t start_positions;    // the sink reads start positions
  uint8_t end_positions;      // the sink reads end positions
  uint8_t to_public;          // the sink takes public event records, which fast paths then build directly
  // The sink's pair slot for a plain key and for a double-quoted one, or null where it takes none.
  decltype(zrn_sink::on_block_pair) pair_slots[2];
  // How tokens without escapes go to the sink while nothing is held (e_flow_plain_delivery).
  int (*flow_plain)(zrn_engine *e, const zrn_flow_token *tokens, uint32_t count) noexcept;
};

// Where the engine reads.
struct zrn_cursor {
  const char *text;            // the run's text, its breaks normalized
  uint64_t size;               // bytes of text
  uint64_t pos;                // the next byte to read
  uint32_t line;               // 1-based line of pos
  uint64_t line_start_offset;  // the first byte of that line
};

// Facts and class of the line (or line rest) that starts at start.
struct zrn_line_cache {
  uint64_t start;        // offset the cached line (or rest) starts at
  uint32_t line;         // its line number
  uint8_t facts_valid;   // facts and cls describe it
  zrn_line_facts facts;  // what one scan of it found
  zrn_line cls;          // its class, from the facts
};

// What a document's directives and its node properties leave for later.
struct zrn_document_state {
  zrn_tag_handle tag_handles[ZRN_TAG_HANDLES_MAX];  // its %TAG directives
  int32_t tag_count;                                // of tag_handles
  uint8_t yaml_seen;                                // it had a %YAML directive
  uint8_t handle_flag;                              // the last tag used a named handle without a %TAG line
  int64_t prefix_start;                             // where its directives began, -1 before any
  uint8_t doc_content;                              // it has a root node
  zrn_slice pending_anchor;                         // properties read before their node
  zrn_slice pending_tag;
  uint32_t pending_anchor_id;
};

// The lines of the block scalar being read, from the allocator: as many as it has.
struct zrn_scalar_lines {
  zrn_block_line *lines;
  uint32_t count;
  uint32_t cap;
};

// Held-back events of undecided flow entries. Of the open levels, the outer
// ones whose entry grew past the longest key were let go: depth counts the
// inner ones still holding.
struct zrn_held_events {
  zrn_event *events;  // from the allocator
  uint32_t count;
  uint32_t cap;
  int32_t depth;  // levels still holding
  int32_t open;   // levels open
  // One level at block level and one per sequence entry of each flow level
  // the depth limit lets open. Last: written before it is read, it needs no zeroing.
  zrn_hold_level levels[ZRN_NESTING_MAX + 1];
};

struct zrn_engine {
  const zrn_allocator *alloc;  // every allocation of the engine
  zrn_pool *pool;              // texts built while parsing: tags, folded and escaped scalars
  // The text kernels, looked up once: every line asks them for its facts.
  const zrn_text_kernels *kernels;
  zrn_cursor cur;
  zrn_line_cache cache;

  zrn_error error;       // the run's failure, blank while it goes well
  const zrn_sink *sink;  // the run's sink

  zrn_stack_entry stack[ZRN_NESTING_MAX];  // the open block collections
  int32_t depth;                          // of stack

  zrn_nametab anchors;      // the run's anchor names and their ids
  uint32_t anchor_counter;  // never reset during the engine's life
  uint8_t anchors_unsized;  // the run sizes its anchor table at its first anchor

  zrn_document_state doc;

  zrn_flow_token *tokens;  // a JSON-shaped collection's tokens as its walk records them
  uint32_t token_cap;

  char *norm_copy;  // the run's text with its breaks normalized, when it needed a copy
  zrn_engine_config cfg;
  zrn_feed *feed;  // incremental feeding in progress, or null

  uint8_t on_marker_line_flag;  // the node being parsed follows "---" on its line
  uint8_t root_flow;            // the document's root was a flow collection: no content may follow it
  uint8_t floor_check;          // flow content lines must sit deeper than floor_indent
  uint16_t nest_count;          // flow and block levels open, against the depth limit
  uint32_t floor_indent;        // the column of the block holding the flow collection
  uint64_t flow_open;           // the bracket of the flow collection begun in block context

  zrn_scalar_lines scalar;
  zrn_held_events hold;
};

// Null options are the defaults.
zrn_engine *zrn_engine_create(const zrn_allocator *alloc,
                              const zrn_engine_options *options = nullptr) noexcept;
void zrn_engine_destroy(zrn_engine *engine) noexcept;
// One run over a text; its lines are numbered from lines_before + 1.
int engine_run_impl(zrn_engine *engine, const char *text, uint64_t len, const zrn_sink *sink,
                    int stream_start, int stream_end, uint32_t lines_before = 0) noexcept;
// The failure record of the last run, blank when it did not fail.
inline const zrn_error *zrn_engine_failure(const zrn_engine *e) noexcept {
  return &e->error;
}
// Hands over what the last run's texts may lie in besides the caller's
// bytes: the pool of finished texts and the copy with normalized breaks
// (null when it made none). The engine is then fit only to be destroyed.
void zrn_engine_hand_over_texts(zrn_engine *e, zrn_pool **pool, char **copy) noexcept;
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
// A syntax error at offset named by problem, with where its construct began
// ("problem (origin line:column); hint"); hint may be null.
int e_fail_began(zrn_engine *e, unsigned code, uint64_t offset, const char *problem, const char *origin,
                 uint64_t began, const char *hint) noexcept;
// The common mistakes, each failing at pos unless it names another offset:
// a ':' at colon after a value on its key's line that began at value;
int e_fail_value_colon(zrn_engine *e, uint64_t colon, uint64_t value, bool plain) noexcept;
// text after a quoted scalar opened at open (a ':' there too, for a value on its key's line);
int e_fail_after_quoted(zrn_engine *e, uint64_t open, bool value) noexcept;
// text after a flow collection opened at open, in block context;
int e_fail_after_flow(zrn_engine *e, uint64_t open) noexcept;
// an implicit key at key on a continuation line of the plain scalar begun at value;
int e_fail_key_in_plain(zrn_engine *e, uint64_t key, uint64_t value) noexcept;
// an indicator at at that cannot start a plain scalar, in flow or block context;
int e_fail_indicator(zrn_engine *e, uint64_t at, bool in_flow) noexcept;
// a content line at at after the document's root node closed;
int e_fail_second_root(zrn_engine *e, uint64_t at) noexcept;
// a wrong closing bracket, or an entry without a ',' before it, in the collection opened at open.
int e_fail_flow_closer(zrn_engine *e, uint64_t open) noexcept;
int e_fail_flow_comma(zrn_engine *e, uint64_t open) noexcept;
// After a failed parse of the flow collection opened at open: a failure at
// the end of the text or at the block's column becomes the bracket left open,
// when one is. Returns ZRN_FAIL.
int e_flow_failed(zrn_engine *e, uint64_t open) noexcept;
// The small steps below are inline: the parsers take them for nearly every token.
inline unsigned char e_byte_at(const zrn_engine *e, uint64_t i) noexcept {
  return static_cast<unsigned char>(e->cur.text[i]);
}
// The 0-based column of an offset on the current line.
inline uint32_t e_column_of(const zrn_engine *e, uint64_t offset) noexcept {
  return static_cast<uint32_t>(offset - e->cur.line_start_offset);
}
inline bool e_at_eol_from(const zrn_engine *e, uint64_t at) noexcept {
  if (at >= e->cur.size) return true;
  char c = e->cur.text[at];
  if (c == '\n' || c == '\r') return true;
  if (c != '#') return false;
  return at == 0 || zrn_ct(static_cast<unsigned char>(e->cur.text[at - 1]), ZRN_CT_BLANK | ZRN_CT_BREAK);
}
inline bool e_at_eol(const zrn_engine *e) noexcept {
  return e_at_eol_from(e, e->cur.pos);
}
// Moves pos to offset and, at a line break, past it onto the next line.
inline void e_line_done(zrn_engine *e, uint64_t offset) noexcept {
  e->cur.pos = offset;
  if (offset >= e->cur.size) return;
  char c = e->cur.text[offset];
  if (c != '\n' && c != '\r') return;
  e->cur.pos = offset + ((c == '\r' && offset + 1 < e->cur.size && e->cur.text[offset + 1] == '\n') ? 2 : 1);
  e->cur.line++;
  e->cur.line_start_offset = e->cur.pos;
}
inline void e_skip_blanks(zrn_engine *e) noexcept {
  while (e->cur.pos < e->cur.size && zrn_is_blank(static_cast<unsigned char>(e->cur.text[e->cur.pos])))
    e->cur.pos++;
}
// Moves pos to the end of its line, over a comment at most, which goes to
// the sink when it reads comments; ZRN_STOP when the sink stops.
inline int e_skip_to_eol(zrn_engine *e) noexcept;
// Delivers the comment that starts at from's first non-blank byte, when
// one starts there and the sink reads comments; ZRN_STOP when it stops.
int e_comment_slow(zrn_engine *e, uint64_t from, uint64_t end) noexcept;
inline int e_comment(zrn_engine *e, uint64_t from, uint64_t end) noexcept {
  return e->cfg.comments ? e_comment_slow(e, from, end) : ZRN_OK;
}
// The same for the comment of a line of words that hold no " #" (a directive,
// a document end marker), when it has one.
int e_comment_after_words(zrn_engine *e, uint64_t start, uint64_t end) noexcept;
inline int e_skip_to_eol(zrn_engine *e) noexcept {
  const uint64_t from = e->cur.pos;
  while (e->cur.pos < e->cur.size && !zrn_is_break(static_cast<unsigned char>(e->cur.text[e->cur.pos])))
    e->cur.pos++;
  return e_comment(e, from, e->cur.pos);
}
// Scans the line (or line rest) at pos into the cache.
void e_line_info_fill(zrn_engine *e) noexcept;
// Facts and class of the line (or line rest) starting at pos, cached. Inline:
// the driver asks again for nearly every line a scalar already looked at.
inline const zrn_line *e_line_info_here(zrn_engine *e) noexcept {
  if (!e->cache.facts_valid || e->cache.start != e->cur.pos) e_line_info_fill(e);
  return &e->cache.cls;
}
// The cache holds the current line from its start, and at is the line's
// first non-space byte: only then may a fast path read the line whole.
inline bool e_line_cached_at(const zrn_engine *e, uint64_t at) noexcept {
  // The first non-space byte first: it turns most lines away.
  return e->cache.facts_valid && e->cache.facts.first_nonspace == at &&
         e->cache.start == e->cur.line_start_offset;
}
// text[from, to] lies within the cached line (rest), before its end: what
// the cache says of that line holds for it, and it holds no break.
inline bool e_line_cache_covers(const zrn_engine *e, uint64_t from, uint64_t to) noexcept {
  return e->cache.facts_valid && e->cache.start <= from && to < e->cache.facts.line_end;
}
// Facts and class of a line starting at offset, not cached.
void e_line_at(const zrn_engine *e, uint64_t offset, zrn_line_facts *facts, zrn_line *cls) noexcept;
// Position of a byte offset, walking lines back or forward when it is not on the current line.
void e_position_slow(const zrn_engine *e, uint64_t offset, uint32_t *line, uint32_t *column) noexcept;
inline void e_position(const zrn_engine *e, uint64_t offset, uint32_t *line, uint32_t *column) noexcept {
  // Most positions lie on the current line, whose end the line cache knows.
  if (offset >= e->cur.line_start_offset && e->cache.facts_valid && e->cache.line == e->cur.line &&
      offset <= e->cache.facts.line_end) {
    *line = e->cur.line;
    *column = static_cast<uint32_t>(offset - e->cur.line_start_offset + 1);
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
  if (e->hold.depth > 0 || !s || (ev->kind == ZARNEL_EVENT_SCALAR && (e->cfg.tag_ids || s->on_scalar)))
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
inline void e_event_clear(zrn_event *ev, uint32_t kind) noexcept {
  // Field by field: zeroing the whole record at once costs a slow string store per event.
  ev->kind = kind;
  ev->value = ev->anchor = ev->tag = zrn_slice{nullptr, 0};
  ev->style = ev->implicit = ev->flow = ev->multiline = ev->tag_id = ev->in_source = 0;
  ev->anchor_id = 0;
  ev->end_line = ev->end_column = 0;
}
inline void e_event_init(const zrn_engine *e, zrn_event *ev, uint32_t kind, uint64_t start,
                         uint64_t end) noexcept {
  e_event_clear(ev, kind);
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
// The same for an event within one earlier line, which starts at line_start:
// positioned from there, where finding that line again would walk back over
// every byte read since (a key after its multi-line value).
inline void e_event_init_on(const zrn_engine *e, zrn_event *ev, uint32_t kind, uint64_t start, uint64_t end,
                            uint32_t line, uint64_t line_start) noexcept {
  e_event_clear(ev, kind);
  const bool starts = e->cfg.start_positions, ends = starts && e->cfg.end_positions;
  ev->start_line = starts ? line : 0;
  ev->start_column = starts ? static_cast<uint32_t>(start - line_start + 1) : 0;
  if (!ends) return;
  ev->end_line = line;
  ev->end_column = static_cast<uint32_t>(end - line_start + 1);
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
// A "key: ..." or "- ..." line at the column of the open mapping or
// sequence, with no properties pending, read without the general node
// parser, and the content lines after it while each is such a line of the
// collection it returns to, the collections it ends closed first:
// ZRN_QUICK_DONE with the engine on the next line, 1 parsed up to e->cur.pos, 0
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
  if (e->cur.pos < e->cur.size) {
    char c = e->cur.text[e->cur.pos];
    if (c != '&' && c != '!' && c != ' ' && c != '\t') return ZRN_OK;
  }
  return e_props_read(e, anchor, tag);
}
zrn_slice e_resolve_tag_raw(zrn_engine *e, const char *tag, unsigned len, int *failed) noexcept;
int e_alias(zrn_engine *e, zrn_event *event) noexcept;
int e_new_anchor(zrn_engine *e, zrn_slice anchor, uint32_t *id) noexcept;
int e_directive(zrn_engine *e, const zrn_line *cls) noexcept;
// The schema and rules of the YAML 1.1 or the core schema, for the document to come.
void e_version_rules(zrn_engine *e, bool yaml11) noexcept;
void e_document_reset(zrn_engine *e) noexcept;

// MARK: scalars

int e_quoted_floor(zrn_engine *e, zrn_event *event, int64_t floor, int in_collection) noexcept;
int e_block_scalar(zrn_engine *e, zrn_event *event, int64_t floor) noexcept;
int e_plain_multiline(zrn_engine *e, uint64_t first_run, unsigned stop, int64_t floor, zrn_event *event,
                      int at_root) noexcept;
int e_record_line(zrn_engine *e, const char *text, uint32_t len, uint32_t breaks,
                  uint32_t more_indented) noexcept;
