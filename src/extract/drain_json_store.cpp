// Strict JSON into a node store, through the JSON tape: the tape's store has
// the nodes the direct JSON builder writes for the same text.
#include "extract/drain_json_store.h"

#include "core/error.h"
#include "doc/tape_dom.h"

zrn_dom *zrn_extract_json_store(const char *text, size_t len, bool quiet, int *status) noexcept {
  zarnel_tape tape{};
  zrn_error before;
  if (quiet) before = *zrn_tls_error();
  *status = zarnel_parse_json_tape(text, len, &tape);
  if (*status != ZARNEL_OK) {
    if (quiet && (*status == ZARNEL_ERR_PARSE || *status == ZARNEL_ERR_ENCODING)) *zrn_tls_error() = before;
    return nullptr;
  }
  zrn_dom *store = zrn_dom_from_tape(&tape, &zrn_system_allocator);
  zarnel_tape_free(&tape);
  if (!store) {
    // A tape of strict JSON always has a store: only memory can be missing.
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
    *status = ZARNEL_ERR_NOMEM;
  }
  return store;
}
