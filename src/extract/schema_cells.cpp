/*
 * Turns one node into one cell at the end of a row's column. zrn_schema_cell first checks for
 * room, then finds the node's text and its place in the caller's input, and lets the row type and
 * column type choose the reader whose result put copies in. A number that cannot be read goes
 * through number_error, which notes the row in the shared walk and returns -1 to end it. The row's
 * hit byte is set last, so it stands for a cell that was really added.
 */
#include "extract/schema_cells.h"

#include <cstring>

#include "core/error.h"
#include "extract/schema_input.h"
#include "extract/schema_value.h"

namespace {

// Why a number cell refused its text.
enum class number_fault { none, not_a_number, out_of_range };

// An integer by the document's schema, else a JSON number truncated toward zero.
number_fault read_int(const zrn_dom *s, uint32_t node, const char *text, uint32_t len, int64_t *out) noexcept {
  if (len == 0) return number_fault::not_a_number;
  // The schema's reading wins over the JSON one, so digits that both accept get the value the
  // document's schema gives them.
  if (zrn_scalar_int(s, node, text, len, out) == 0) return number_fault::none;
  size_t pos = 0;
  uint32_t kind = 0;
  double d = 0;
  // The scan may stop before the end of the text: if it ends at pos 3 in a text of four bytes, the
  // whole text is refused.
  if (!zrn_json_number_scan(text, len, &pos, &kind, out, &d) || pos != len) return number_fault::not_a_number;
  if (kind == ZRN_JSON_NUM_INT) return number_fault::none;
  // 2.9 gives 2 and -2.9 gives -2, while 1e19 lies beyond 2^63 and comes back as out_of_range.
  return zrn_double_to_int(d, out) ? number_fault::none : number_fault::out_of_range;
}

// A JSON number, else an integer by the document's schema.
number_fault read_double(const zrn_dom *s, uint32_t node, const char *text, uint32_t len, double *out) noexcept {
  if (len == 0) return number_fault::not_a_number;
  size_t pos = 0;
  uint32_t kind = 0;
  int64_t i = 0;
  if (zrn_json_number_scan(text, len, &pos, &kind, &i, out) && pos == len) {
    // For an integer the scan's value is taken from i, so it has to be converted into out here;
    // beyond 2^53 that can round.
    if (kind == ZRN_JSON_NUM_INT) *out = static_cast<double>(i);
    return number_fault::none;
  }
  if (zrn_scalar_int(s, node, text, len, &i) != 0) return number_fault::not_a_number;
  *out = static_cast<double>(i);
  return number_fault::none;
}

// A text that is neither a true word nor a non-zero integer gives 0, so a bool cell has no error
// path. The uint8_t return type also sets the cell's size in put.
uint8_t read_bool(const zrn_dom *s, uint32_t node, const char *text, uint32_t len) noexcept {
  int64_t i = 0;
  return zrn_num_bool_ci(text, len) || (zrn_scalar_int(s, node, text, len, &i) == 0 && i != 0);
}

// The value walk's record of a node, with its text placed in the input.
zarnel_value value_cell(const zrn_schema_walk *w, uint32_t node, uint32_t offset, uint32_t len) noexcept {
  const zrn_node &n = w->store->nodes[node];
  zarnel_value v{};
  switch (zrn_node_kind(n)) {
    case ZARNEL_NODE_SEQUENCE:
      // A collection is recorded by its start alone: its text fields stay 0 and its children are
      // not walked.
      v.kind = ZARNEL_VALUE_SEQ_START;
      return v;
    case ZARNEL_NODE_MAPPING:
      v.kind = ZARNEL_VALUE_MAP_START;
      return v;
    case ZARNEL_NODE_ALIAS:
      v.kind = ZARNEL_VALUE_ALIAS;
      break;
    default:
      v = zrn_scalar_record(w->store, node);
  }
  v.str_off = offset;
  v.str_len = len;
  return v;
}

int number_error(zrn_schema_walk *w, uint32_t row, number_fault fault) noexcept {
  // walk_status tests this field, so it must be set along with the -1 that unwinds the walk.
  w->number_row = row;
  zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, row,
                fault == number_fault::out_of_range ? "node %u: value does not fit a 64-bit integer"
                                                    : "node %u: value is not a number",
                row);
  return -1;
}

// The cell type sets the stride: the third int64_t lands at byte 16. There is no bounds check
// here, so the caller must have compared used with capacity first.
template <class Cell>
void put(zarnel_column &c, const Cell &cell) noexcept {
  std::memcpy(static_cast<char *>(c.cells) + sizeof(Cell) * c.used++, &cell, sizeof(Cell));
}

}  // namespace

int zrn_schema_cell(zrn_schema_walk *w, uint32_t row_index, uint32_t node) noexcept {
  const zarnel_descriptor_node &row = w->rows[row_index];
  zarnel_column &column = w->columns[row_index];
  const bool counting = row.row_type == ZARNEL_ROW_SCALAR && row.column_type == ZARNEL_CELL_COUNT;
  if (column.used == column.capacity) {
    w->full = true;
    return counting ? 1 : 0;
  }
  const zrn_span span = zrn_node_text(w->store->nodes[node]);
  const char *text = zrn_dom_text(w->store, span);
  const uint32_t len = zrn_span_len(span);
  const uint32_t offset = len ? zrn_extract_input_offset(w->doc, span) : 0;
  if (row.row_type == ZARNEL_ROW_CAPTURE) {
    put(column, zarnel_capture_cell{offset, len, offset, 0});
  } else {
    switch (row.column_type) {
      case ZARNEL_CELL_TEXT:
        put(column, zarnel_text_cell{offset, len, 0});
        break;
      case ZARNEL_CELL_INT: {
        int64_t i = 0;
        const number_fault f = read_int(w->store, node, text, len, &i);
        // Returning before put leaves used and the hit byte as they were.
        if (f != number_fault::none) return number_error(w, row_index, f);
        put(column, i);
        break;
      }
      case ZARNEL_CELL_DOUBLE: {
        double d = 0;
        const number_fault f = read_double(w->store, node, text, len, &d);
        if (f != number_fault::none) return number_error(w, row_index, f);
        put(column, d);
        break;
      }
      case ZARNEL_CELL_BOOL:
        put(column, read_bool(w->store, node, text, len));
        break;
      case ZARNEL_CELL_COUNT:
        // Nothing is written, which is why check_rows lets a counting column have no cells.
        ++column.used;
        break;
      default:
        put(column, value_cell(w, node, offset, len));
    }
  }
  w->hits[row_index] = 1;
  return 1;
}
