// Comments and blank lines kept beside the node store: a side table keyed
// by node index, made only by a parse that keeps comments or by a caller
// who sets one, so that other stores carry nothing.
#pragma once

#include <cstdint>

#include "doc/dom.h"
#include "doc/store.h"

// The text of one place of one node, in the store's arena.
struct zrn_comment_entry {
  uint64_t key;  // node << 3 | place: the table is sorted by it
  zrn_span text;
};

struct zrn_comment_table {
  zrn_comment_entry *entries;
  uint32_t count;
  uint32_t cap;
};

constexpr unsigned ZRN_COMMENT_PLACES = 5;  // zarnel_comment_place runs from 1 to this

// The node's text at place, 0 when it has none.
zrn_span dom_comment(const zrn_dom *store, uint32_t node, unsigned place) noexcept;
// Gives the node text at place (span 0 removes it); false when the table cannot grow.
bool dom_comment_set(zrn_dom *store, uint32_t node, unsigned place, zrn_span text) noexcept;
// A node put in the place of another takes over the other's comments at
// the places where it has none of its own.
void dom_comments_carry(zrn_dom *store, uint32_t from, uint32_t to) noexcept;
void dom_comments_free(zrn_dom *store) noexcept;
// The store's table made, when it has none, with room for count entries; false when out of memory.
bool dom_comments_reserve(zrn_dom *store, uint32_t count) noexcept;

// What a parse that keeps comments holds while the engine runs: the lines
// of comments and blank lines not yet placed, and the entries made.
struct zrn_comment_line {
  uint32_t offset;  // of its text in the recorder's buffer; a blank line has none
  uint32_t len;
  uint32_t line;
  uint32_t column;        // of its '#', 0 for a blank line
  uint8_t after_content;  // content stands before it on its line
};

struct zrn_comment_made {
  uint64_t key;     // as zrn_comment_entry's
  uint32_t offset;  // of the text in the recorder's buffer
  uint32_t len;
};

struct zrn_comment_recorder {
  zrn_dom_builder *builder;
  int (*inner)(void *, const zrn_event *) noexcept;  // the builder's own event slot
  char *text;                                        // every comment's text, and the blank lines' breaks
  uint32_t text_len, text_cap;
  zrn_comment_line *pending;  // lines read and not yet placed, in order
  uint32_t pending_count, pending_cap;
  zrn_comment_made *made;
  uint32_t made_count, made_cap;
  uint32_t end_made;   // the entry of the last document end placed, past made_count before one
  uint8_t *line_bits;  // a bit per node: it has its line comment
  uint32_t line_bits_cap;
  uint32_t last_node;        // the node a comment after content belongs to
  uint32_t last_node_line;   // the line that node ends on
  uint32_t last_line;        // the last line known to hold content or a comment
  uint32_t root;             // the current document's root, ZRN_NONE before it has one
  uint32_t last_root;        // the root of the document ended last
  uint32_t end_marker_line;  // the line of that document's "..." marker, 0 without one
  uint32_t seek_line;        // a line of the source the blank-line count reached,
  uint64_t seek_start;       // and the offset of its first byte
  // Per open collection: the column its entries stand at, and whether it is flow.
  uint32_t columns[ZRN_NESTING_MAX + 2];
  uint8_t flow[ZRN_NESTING_MAX + 2];
};

// The builder's sink, generic events only, that also records comments and
// blank lines; each event goes on to inner, an event slot of the builder's.
// The recorder must outlive the run.
zrn_sink zrn_dom_comment_sink(zrn_dom_builder *builder, zrn_comment_recorder *recorder,
                              int (*inner)(void *, const zrn_event *) noexcept) noexcept;
// Moves what the recorder placed into the builder's store; false when out
// of memory. Releases the recorder either way.
bool zrn_comment_recorder_finish(zrn_comment_recorder *recorder) noexcept;
void zrn_comment_recorder_release(zrn_comment_recorder *recorder) noexcept;
