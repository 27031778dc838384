/*
 * Follows descriptor rows and document nodes down together. zrn_schema_emit picks by row type, and
 * emit_sequence and emit_mapping call it again for their children until a scalar or capture row
 * adds a cell. Any result other than 1 is passed straight up and ends the walk. Each step down a
 * row is also a step down the document, so a row that names itself as its child still ends.
 */
#include "extract/schema_walk.h"

#include <cstring>

#include "extract/schema_cells.h"

namespace {

int emit_sequence(zrn_schema_walk *w, const zarnel_descriptor_node &row, uint32_t node) noexcept {
  for (uint32_t item = zrn_node_first(w->store->nodes[node]); item != ZRN_NONE;
       item = w->store->nodes[item].next_sibling) {
    const int r = zrn_schema_emit(w, row.child, item);
    if (r != 1) return r;
  }
  return 1;
}

// The member row that a key's text selects, or ZRN_NONE.
uint32_t member_of(const zrn_schema_walk *w, const zarnel_descriptor_node &row, const char *key, uint32_t len) noexcept {
  // Added in 64 bits, because a child near 2^32 plus member_count could wrap to a small row
  // number.
  const uint64_t end = uint64_t{row.child} + row.member_count;
  const uint32_t last = static_cast<uint32_t>(end < w->row_count ? end : w->row_count);
  // The first row with the name wins. The name is tested for null first, so a nameless row does
  // not match an empty key by its length of 0.
  for (uint32_t m = row.child; m < last; ++m)
    if (w->rows[m].name && w->name_lens[m] == len && std::memcmp(w->rows[m].name, key, len) == 0) return m;
  return ZRN_NONE;
}

int emit_mapping(zrn_schema_walk *w, const zarnel_descriptor_node &row, uint32_t node) noexcept {
  const zrn_node *nodes = w->store->nodes;
  for (uint32_t key = zrn_node_first(nodes[node]); key != ZRN_NONE;) {
    const uint32_t value = nodes[key].next_sibling;
    if (value == ZRN_NONE) break;
    // Only a scalar key has a text to select a row: an alias's name is none.
    const zrn_span text = zrn_node_kind(nodes[key]) == ZARNEL_NODE_SCALAR ? nodes[key].value : 0;
    const uint32_t m = member_of(w, row, zrn_dom_text(w->store, text), zrn_span_len(text));
    if (m != ZRN_NONE) {
      const bool first_only = (w->rows[m].flags & ZARNEL_ROW_FIRST_ONLY) != 0;
      // Mapping node 7 leaves the marker 8, so a repeated key in it is skipped, while mapping node
      // 9 compares with 10 and is taken. The + 1 keeps node 0 apart from a zeroed marker.
      if (!first_only || w->markers[m] != node + 1) {
        const int r = zrn_schema_emit(w, m, value);
        if (r != 1) return r;
        if (first_only) w->markers[m] = node + 1;
      }
    }
    key = nodes[value].next_sibling;
  }
  return 1;
}

}  // namespace

int zrn_schema_emit(zrn_schema_walk *w, uint32_t row_index, uint32_t node) noexcept {
  const zarnel_descriptor_node &row = w->rows[row_index];
  const unsigned kind = zrn_node_kind(w->store->nodes[node]);
  switch (row.row_type) {
    case ZARNEL_ROW_SEQUENCE:
      if (kind != ZARNEL_NODE_SEQUENCE) return 1;
      // Set before the items are walked, so an empty sequence satisfies a required row, while a
      // node of another shape does not.
      w->hits[row_index] = 1;
      return emit_sequence(w, row, node);
    case ZARNEL_ROW_MAPPING:
      if (kind != ZARNEL_NODE_MAPPING) return 1;
      w->hits[row_index] = 1;
      return emit_mapping(w, row, node);
    default:
      return zrn_schema_cell(w, row_index, node);
  }
}
