// The walk of a node store along a schema descriptor, writing the cells of
// the caller's columns.
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "vozarezaz.h"

struct zrn_schema_walk {
  const zarnel_document *doc;
  const zrn_dom *store;
  const zarnel_descriptor_node *rows;
  uint32_t row_count;
  zarnel_column *columns;
  uint32_t *name_lens;  // per row: the length of its name
  uint32_t *markers;    // per first-match-only row: the mapping node that used it, + 1
  uint8_t *hits;        // per row: it took a node (a cell, or a collection of its shape)
  int64_t number_row;   // the row a number cell failed in, or -1
  bool full;            // a column ran out of capacity
};

// Walks node with descriptor row: 1 to go on, 0 to stop (a full column), -1
// for a number error (its row noted in number_row). A node whose shape
// differs from its row is skipped and the walk goes on.
int zrn_schema_emit(zrn_schema_walk *walk, uint32_t row, uint32_t node) noexcept;
