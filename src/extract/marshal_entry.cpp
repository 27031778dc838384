// zarnel_marshal and zarnel_marshal_node: a measuring pass, one allocation of
// the length it found, and a writing pass bounded by that length.
#include <cstdlib>

#include "core/error.h"
#include "doc/document.h"
#include "extract/marshal_walk.h"
#include "extract/schema_input.h"

namespace {

// What a pass writes after the header: one node, the first document (nil
// without one), or an array of the documents.
struct marshal_scope {
  // Borrowed node indices, which must outlive both passes.
  const uint32_t *roots;
  uint32_t root_count;
  bool first_only;
};

// Both instantiations take the same path over the store, which is what makes the measured length
// valid for the writing pass.
template <bool W>
bool run_pass(zrn_marshal_walk *w, const marshal_scope &scope) noexcept {
  zrn_marshal_pass_reset(w);
  // The Marshal format version, 4.8.
  mw_bytes<W>(&w->out, "\x04\x08", 2);
  if (scope.first_only) {
    if (scope.root_count) return zrn_marshal_value<W>(w, scope.roots[0]);
    mw_byte<W>(&w->out, '0');
    return true;
  }
  // The enclosing array is object 0, so the first object inside it is 1; without this step every
  // alias link would point one object too low.
  ++w->object_index;
  mw_byte<W>(&w->out, '[');
  mw_long<W>(&w->out, scope.root_count);
  for (uint32_t i = 0; i < scope.root_count; ++i)
    if (!zrn_marshal_value<W>(w, scope.roots[i])) return false;
  return true;
}

// ZARNEL_ERR_UNSUPPORTED tells the caller that the input was read but has no Marshal form here;
// only the message separates a tagged node from the other causes.
int fault_status(zrn_marshal_fault fault) noexcept {
  switch (fault) {
    case zrn_marshal_fault::nomem:
      return ZARNEL_ERR_NOMEM;
    case zrn_marshal_fault::tagged:
      zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0,
                    "marshal: explicitly tagged node not expressible; fall back to the value walk");
      return ZARNEL_ERR_UNSUPPORTED;
    default:
      zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0,
                    "marshal: merge key, timestamp or forward alias not expressible; fall back to the value walk");
      return ZARNEL_ERR_UNSUPPORTED;
  }
}

// The measuring pass runs with no buffer and only advances out.len. Whatever a document cannot
// express is therefore found before the output is allocated. *out is set only after the second
// pass succeeds with exactly the measured length.
int marshal_scope_of(const zrn_dom *store, bool refuse_tags, const marshal_scope &scope, char **out,
                     size_t *out_len) noexcept {
  zrn_marshal_walk w{};
  w.store = store;
  w.refuse_tags = refuse_tags;
  int status = ZARNEL_OK;
  if (!run_pass<false>(&w, scope)) {
    status = fault_status(w.fault);
  } else {
    const size_t measured = w.out.len;
    w.out.buf = static_cast<char *>(std::malloc(measured ? measured : 1));
    w.out.cap = measured;
    if (!w.out.buf) {
      status = ZARNEL_ERR_NOMEM;
    } else if (!run_pass<true>(&w, scope) || w.out.overflow || w.out.len != measured) {
      // The partly written buffer is freed here, and *out stays null as the entry points left it.
      zrn_error_set(zrn_tls_error(), ZRN_ERR_INTERNAL, 0, 0, 0, "marshal: the written length differs from the measured one");
      std::free(w.out.buf);
      status = ZARNEL_ERR_ABORTED;
    } else {
      *out = w.out.buf;
      *out_len = measured;
    }
  }
  // The anchor table made in the first pass is reused by the second, so it is freed once, here, on
  // every path.
  std::free(w.anchored);
  return status;
}

}  // namespace

extern "C" {

ZARNEL_API int zarnel_marshal(const char *data, size_t len, int schema, int first_only, char **out,
                              size_t *out_len) {
  if (!out || !out_len) return ZARNEL_ERR_ARGUMENT;
  *out = nullptr;
  *out_len = 0;
  if ((first_only != 0 && first_only != 1) || (!data && len)) return ZARNEL_ERR_ARGUMENT;
  zarnel_document *doc = nullptr;
  int status = zrn_extract_parse(data, len, schema == ZARNEL_SCHEMA_COMPAT11, &doc);
  if (status != ZARNEL_OK) return status;
  // Without a document the scope has no roots, so the null store is never read: the result is nil
  // with first_only, else an empty array.
  const zrn_dom *store = doc ? doc->dom : nullptr;
  const marshal_scope scope{store ? store->roots : nullptr, store ? store->root_count : 0, first_only == 1};
  status = marshal_scope_of(store, false, scope, out, out_len);
  // The store belongs to the document, which must therefore live until both passes are done; the
  // output is a separate allocation.
  zarnel_document_free(doc);
  return status;
}

ZARNEL_API int zarnel_marshal_node(const zarnel_node *node, char **out, size_t *out_len) {
  if (!out || !out_len) return ZARNEL_ERR_ARGUMENT;
  *out = nullptr;
  *out_len = 0;
  if (!node || !node->doc) return ZARNEL_ERR_ARGUMENT;
  const zrn_dom *store = zrn_doc_dom(node->doc);
  if (!store) return ZARNEL_ERR_NOMEM;
  if (node->index >= store->node_count) return ZARNEL_ERR_ARGUMENT;
  // The node's own index serves as a one-entry root list, and first_only writes its value without
  // an enclosing array.
  const marshal_scope scope{&node->index, 1, true};
  return marshal_scope_of(store, true, scope, out, out_len);
}

ZARNEL_API void zarnel_marshal_free(char *buffer) {
  std::free(buffer);
}

}  // extern "C"
