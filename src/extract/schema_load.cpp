// zarnel_schema_load: the argument and descriptor checks, the parse, the
// walk of the first document and the status it comes to.
#include <cstdlib>
#include <cstring>

#include "core/error.h"
#include "extract/schema_input.h"
#include "extract/schema_walk.h"

namespace {

int descriptor_fault(const char *format, unsigned row) noexcept {
  // The row number serves both as the error's value and as the format's argument, so a format
  // passed here needs exactly one %u.
  zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, row, format, row);
  return ZARNEL_ERR_ARGUMENT;
}

// ZARNEL_OK, or ZARNEL_ERR_ARGUMENT for the first row the walk could not follow.
int check_rows(const zarnel_descriptor_node *rows, size_t count, const zarnel_column *columns) noexcept {
  for (size_t i = 0; i < count; ++i) {
    const zarnel_descriptor_node &r = rows[i];
    const auto row = static_cast<unsigned>(i);
    if (r.reserved != 0) return descriptor_fault("descriptor node %u: reserved field is not 0", row);
    // The bound relies on ZARNEL_ROW_CAPTURE being the highest row type; one added above it is
    // refused until this line changes.
    if (r.row_type > ZARNEL_ROW_CAPTURE) return descriptor_fault("descriptor node %u: unknown row type", row);
    if (r.row_type == ZARNEL_ROW_SCALAR && r.column_type > ZARNEL_CELL_VALUE)
      return descriptor_fault("descriptor node %u: unknown column type", row);
    // emit_sequence uses child as an index without a check of its own. A mapping's member range
    // needs no test here because member_of cuts it off at the row count.
    if (r.row_type == ZARNEL_ROW_SEQUENCE && r.child >= count)
      return descriptor_fault("descriptor node %u: item row out of range", row);
    const bool has_cells = r.row_type == ZARNEL_ROW_CAPTURE ||
                           (r.row_type == ZARNEL_ROW_SCALAR && r.column_type != ZARNEL_CELL_COUNT);
    // With capacity 0 the walk finds the column full before it writes, so null cells are allowed
    // then.
    if (has_cells && columns[i].capacity && !columns[i].cells)
      return descriptor_fault("descriptor node %u: column without cells", row);
  }
  return ZARNEL_OK;
}

// The status the walk's outcome comes to, in order: a number error, a
// missing required row, a full column.
int walk_status(const zrn_schema_walk &w) noexcept {
  // number_error has already set the message. This test comes first because the walk stopped at
  // that number, and required rows it had not reached would otherwise be reported as missing.
  if (w.number_row >= 0) return ZARNEL_ERR_PARSE;
  for (uint32_t i = 0; i < w.row_count; ++i)
    if ((w.rows[i].flags & ZARNEL_ROW_REQUIRED) && w.rows[i].name && !w.hits[i]) {
      zrn_error_set(zrn_tls_error(), ZRN_ERR_REQUIRED, 0, 0, i, "required descriptor node %u missing", i);
      return ZARNEL_ERR_MISSING;
    }
  if (w.full) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, "output column capacity exceeded");
    return ZARNEL_ERR_NOMEM;
  }
  return ZARNEL_OK;
}

// Matches row 0 with the first document's root. The block is zeroed, and both a marker and a hit
// byte of 0 mean that nothing was taken yet.
int load(const zarnel_document *doc, const zarnel_descriptor_node *rows, uint32_t count,
         zarnel_column *columns) noexcept {
  // One block: name lengths, markers, then the hit bytes.
  void *block = std::calloc(count, 2 * sizeof(uint32_t) + 1);
  if (!block) return ZARNEL_ERR_NOMEM;
  zrn_schema_walk w{};
  w.doc = doc;
  w.store = doc->dom;
  w.rows = rows;
  w.row_count = count;
  w.columns = columns;
  // The 32-bit arrays come before the bytes to stay aligned. With 3 rows the block has 27 bytes:
  // lengths at 0, markers at 12, hits at 24.
  w.name_lens = static_cast<uint32_t *>(block);
  w.markers = w.name_lens + count;
  w.hits = reinterpret_cast<uint8_t *>(w.markers + count);
  w.number_row = -1;
  for (uint32_t i = 0; i < count; ++i)
    if (rows[i].name) w.name_lens[i] = static_cast<uint32_t>(std::strlen(rows[i].name));
  // The result can be dropped because number_row, full and the hit bytes hold all that walk_status
  // needs.
  zrn_schema_emit(&w, 0, w.store->roots[0]);
  const int status = walk_status(w);
  std::free(block);
  return status;
}

}  // namespace

extern "C" {

ZARNEL_API int zarnel_schema_load(const char *data, size_t len, int schema, const zarnel_descriptor_node *nodes,
                                  size_t node_count, uint32_t abi, zarnel_column *columns) {
  // The count must stay below ZRN_NONE, since rows are indexed in 32 bits and member_of returns
  // that value for no match.
  if (!columns || !nodes || node_count == 0 || node_count >= ZRN_NONE || (!data && len))
    return ZARNEL_ERR_ARGUMENT;
  // The ABI is compared before any row is read, because check_rows already depends on the layout
  // of the descriptor.
  if (abi != ZARNEL_DESCRIPTOR_ABI) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, abi, "descriptor ABI %u != %u (recompile the descriptor)",
                  abi, ZARNEL_DESCRIPTOR_ABI);
    return ZARNEL_ERR_ARGUMENT;
  }
  int status = check_rows(nodes, node_count, columns);
  if (status != ZARNEL_OK) return status;
  // Reset before the parse, so a text that fails to parse leaves every column with no used cells
  // instead of an earlier load's count.
  for (size_t i = 0; i < node_count; ++i) columns[i].used = 0;
  zarnel_document *doc = nullptr;
  status = zrn_extract_parse(data, len, schema == ZARNEL_SCHEMA_COMPAT11, &doc);
  if (status != ZARNEL_OK) return status;
  // load reads roots[0] without a test, so a document with no root has to end here.
  if (!doc || !doc->dom || doc->dom->root_count == 0) {
    zarnel_document_free(doc);
    zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0, "schema load: the text holds no document");
    return ZARNEL_ERR_PARSE;
  }
  status = load(doc, nodes, static_cast<uint32_t>(node_count), columns);
  // The cells keep offsets and numbers, not pointers into the document, so they outlast it.
  zarnel_document_free(doc);
  return status;
}

}  // extern "C"
