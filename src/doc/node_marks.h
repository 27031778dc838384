// Where parsed nodes start in the text: recorded beside the node array by a
// builder sink that asks the engine for start positions, and read back by
// zarnel_node_mark and by the passes that report a node's position.
#pragma once

#include <cstdint>

#include "doc/dom.h"

// The builder's sink, generic events only, that records where each node
// starts; it costs the engine its positions, so it is used only when asked.
zrn_sink zrn_dom_marking_sink(zrn_dom_builder *builder) noexcept;

// Gives node the mark of from (a copy made after the parse); false when the
// marks cannot grow. Stores without marks need nothing.
bool dom_mark_copy(zrn_dom *store, uint32_t node, uint32_t from) noexcept;

// Line and column of node, 0 when the store holds no mark for it.
uint32_t dom_mark_line(const zrn_dom *store, uint32_t node) noexcept;
uint32_t dom_mark_column(const zrn_dom *store, uint32_t node) noexcept;

// Records in the thread's error a fault found after the parse at node's mark.
void dom_report_at(const zrn_dom *store, uint32_t node, const char *format, const char *detail) noexcept;

// Forgets the marks (kept for reporting only).
void dom_marks_drop(zrn_dom *store) noexcept;
