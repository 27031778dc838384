// Strict JSON into a node store through the direct JSON builder, with the
// error record kept for callers that read a refused text another way.
#include "extract/json_input.h"

#include "core/error.h"
#include "doc/json_store.h"
#include "json/json_lex.h"

zrn_dom *zrn_extract_json_store(const char *text, size_t len, bool quiet, int *status) noexcept {
  zrn_error before;
  if (quiet) before = *zrn_tls_error();
  zrn_dom *store = nullptr;
  *status = zrn_json_store(text, len, &zrn_system_allocator, &store);
  if (*status != ZARNEL_OK && quiet && (*status == ZARNEL_ERR_PARSE || *status == ZARNEL_ERR_ENCODING))
    *zrn_tls_error() = before;
  return store;
}

bool zrn_extract_looks_like_json(const char *text, size_t len) noexcept {
  const size_t root = js_skip_ws(reinterpret_cast<const unsigned char *>(text), len, 0);
  return root < len && (text[root] == '[' || text[root] == '{');
}
