// zarnel_parse_json: strict JSON into a document by the tape when the text
// is a container the one-pass tape builder records, else by the direct builder.
#include "core/error.h"
#include "core/limits.h"
#include "doc/json_document.h"
#include "doc/json_store.h"
#include "json/json_lex.h"
#include "json/json_tape.h"
#include "text/kernels.h"

zarnel_document *zrn_json_tape_document(const zrn_allocator *alloc, const char *data, size_t len) noexcept {
  const auto *p = reinterpret_cast<const unsigned char *>(data);
  const size_t root = js_skip_ws(p, len, 0);
  if (root == len || (p[root] != '[' && p[root] != '{')) return nullptr;
  auto *tape = static_cast<zarnel_tape *>(zrn_alloc(alloc, sizeof(zarnel_tape)));
  if (!tape) return nullptr;
  const zrn_text_kernels *k = zrn_text_active();
  // Strings are taken whatever bytes of 0x20 and above they hold, and the
  // text's UTF-8 is checked whole: texts with non-ASCII strings keep the one pass.
  const int built = zrn_tape_walk_lenient_fused(k, data, len, root, tape, true, false, false);
  zarnel_document *doc = nullptr;
  if (built == ZRN_TAPE_BUILT && (!k->gate_scan(data, len) || k->utf8_fault(data, len, 0) < 0))
    doc = zrn_document_wrap(nullptr, alloc);
  if (!doc) {
    zrn_tape_release(tape);
    zrn_release(alloc, tape);
    return nullptr;
  }
  doc->json_tape = tape;
  doc->input = data;
  return doc;
}

zarnel_document *zrn_json_direct_document(const zrn_allocator *alloc, const char *data, size_t len,
                                          int *status) noexcept {
  zrn_dom *store = nullptr;
  *status = zrn_json_store(data, len, alloc, &store);
  if (*status != ZARNEL_OK) return nullptr;
  zarnel_document *doc = zrn_document_wrap(store, alloc);
  if (!doc) {
    zrn_dom_destroy(store);
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
    *status = ZARNEL_ERR_NOMEM;
    return nullptr;
  }
  doc->input = data;
  return doc;
}

extern "C" {

ZARNEL_API zarnel_document *zarnel_parse_json(const char *data, size_t len, int *status) {
  int ignored;
  if (!status) status = &ignored;
  if (!data && len) {
    *status = ZARNEL_ERR_ARGUMENT;
    return nullptr;
  }
  if ((*status = zrn_check_text_length(len)) != ZARNEL_OK) return nullptr;
  if (zarnel_document *doc = data ? zrn_json_tape_document(&zrn_system_allocator, data, len) : nullptr) {
    *status = ZARNEL_OK;
    return doc;
  }
  return zrn_json_direct_document(&zrn_system_allocator, data ? data : "", len, status);
}

}  // extern "C"
