#include "extract/schema_input.h"

#include "core/alloc.h"
#include "doc/parse.h"

int zrn_extract_parse(const char *data, size_t len, bool compat11, zarnel_document **out) noexcept {
  zarnel_parse_options options{};
  options.schema = compat11 ? ZARNEL_SCHEMA_COMPAT11 : ZARNEL_SCHEMA_CORE12;
  int status = ZARNEL_OK;
  *out = zrn_parse_impl(&zrn_system_allocator, data, len, &options, false, &status, zrn_parse_mode::direct);
  return status;
}

uint32_t zrn_extract_input_offset(const zarnel_document *doc, zrn_span span) noexcept {
  const zrn_dom *store = doc->dom;
  if (doc->owned_input || zrn_span_in_arena(span) || !store->source || !doc->input) return ZARNEL_CELL_NO_OFFSET;
  const uint64_t at = static_cast<uint64_t>(store->source - doc->input) + zrn_span_offset(span);
  return at < ZARNEL_CELL_NO_OFFSET ? static_cast<uint32_t>(at) : ZARNEL_CELL_NO_OFFSET;
}
