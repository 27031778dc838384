#include "extract/schema_input.h"

#include "core/alloc.h"
#include "doc/parse.h"
#include "extract/json_input.h"
#include "text/prepare.h"

namespace {

// A document of strict JSON text, built by the JSON reader: the nodes the
// parse would build, in less time. Null when the text is no strict JSON
// (the parse then reads it, and says why if it fails).
zarnel_document *json_document(const char *text, uint64_t len, bool compat11) noexcept {
  int status = ZARNEL_OK;
  zrn_dom *store = zrn_extract_json_store(text, len, true, &status);
  if (!store) return nullptr;
  // Readers that depend on the schema (YAML 1.1 floats) read as the parse would.
  if (compat11) store->schema = &k_compat11;
  zarnel_document *doc = zrn_document_wrap(store, &zrn_system_allocator);
  if (!doc) zrn_dom_destroy(store);
  return doc;
}

}  // namespace

int zrn_extract_parse(const char *data, size_t len, bool compat11, zarnel_document **out) noexcept {
  *out = nullptr;
  zrn_prepared in{data ? data : "", len, nullptr, 0};
  int status = zrn_prepare_input(&zrn_system_allocator, in.text, len, &in);
  if (status != ZARNEL_OK) return status;
  zarnel_document *doc = zrn_extract_looks_like_json(in.text, in.len) ? json_document(in.text, in.len, compat11) : nullptr;
  if (!doc) {
    zarnel_parse_options options{};
    options.schema = compat11 ? ZARNEL_SCHEMA_COMPAT11 : ZARNEL_SCHEMA_CORE12;
    doc = zrn_parse_impl(&zrn_system_allocator, in.text, in.len, &options, true, &status, zrn_parse_mode::direct);
    if (!doc) {
      zrn_release(&zrn_system_allocator, in.owned);
      return status;
    }
  }
  doc->compat11 = compat11;
  doc->owned_input = in.owned;
  doc->owned_input_len = in.owned_len;
  doc->input = data;
  *out = doc;
  return ZARNEL_OK;
}

uint32_t zrn_extract_input_offset(const zarnel_document *doc, zrn_span span) noexcept {
  const zrn_dom *store = doc->dom;
  if (doc->owned_input || zrn_span_in_arena(span) || !store->source || !doc->input) return ZARNEL_CELL_NO_OFFSET;
  const uint64_t at = static_cast<uint64_t>(store->source - doc->input) + zrn_span_offset(span);
  return at < ZARNEL_CELL_NO_OFFSET ? static_cast<uint32_t>(at) : ZARNEL_CELL_NO_OFFSET;
}
