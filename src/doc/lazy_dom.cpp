// The node store of a document that holds a tape, built on first use.
#include "core/error.h"
#include "doc/document.h"
#include "doc/dom_ytape.h"
#include "doc/parse.h"
#include "doc/tape_dom.h"
#include "json/json_tape.h"

namespace {

// Builds the store from the document's tape; on failure the thread's record
// says why and the tape stays for a later call.
zrn_dom *materialize(zarnel_document *doc) noexcept {
  const zrn_ytape *tape = doc->tape;
  const zrn_schema *schema = doc->compat11 ? &k_compat11 : &k_core12;
  // The builder's levels take some 9 KB that only this step needs: on the stack.
  zrn_dom_builder builder;
  if (zrn_parse_builder_init(&builder, doc->alloc, schema, doc->schema_by_directive != 0, tape->source,
                             tape->source_len) < 0) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, "out of memory while building the nodes of a document");
    return nullptr;
  }
  dom_child_cache_drop(&builder.store);
  if (dom_from_ytape(&builder, tape) < 0) {
    const uint32_t code = builder.failure ? builder.failure : static_cast<uint32_t>(ZRN_ERR_INTERNAL);
    zrn_dom_builder_abandon(&builder);
    zrn_error_set(zrn_tls_error(), code, 0, 0, 0, "%s while building the nodes of a document",
                  zrn_error_messages[code]);
    return nullptr;
  }
  zrn_dom *store = zrn_parse_builder_settle(&builder);
  if (!store) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, "out of memory while building the nodes of a document");
    return nullptr;
  }
  // The store refers only to the source and its own arena from here on.
  zrn_doc_drop_tape(doc);
  return store;
}

// Builds the store from the document's JSON tape, which a successful parse
// recorded: only memory can fail it. The store refers to the caller's text.
zrn_dom *materialize_json(zarnel_document *doc) noexcept {
  zrn_dom *store = zrn_dom_from_tape(doc->json_tape, doc->alloc);
  if (!store) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, "out of memory while building the nodes of a document");
    return nullptr;
  }
  zrn_doc_drop_tape(doc);
  return store;
}

}  // namespace

void zrn_doc_drop_tape(zarnel_document *doc) noexcept {
  if (doc->tape) ytap_free(doc->tape);
  zrn_release(doc->alloc, doc->tape);
  zrn_pool_destroy(doc->tape_pool);
  zrn_release(doc->alloc, doc->tape_text);
  doc->tape = nullptr;
  doc->tape_pool = nullptr;
  doc->tape_text = nullptr;
  if (doc->json_tape) zrn_tape_release(doc->json_tape);
  zrn_release(doc->alloc, doc->json_tape);
  doc->json_tape = nullptr;
}

zrn_dom *zrn_doc_dom(zarnel_document *doc) noexcept {
  if (!doc) return nullptr;
  pthread_mutex_lock(&doc->lock);
  if (!doc->dom && doc->tape) doc->dom = materialize(doc);
  if (!doc->dom && doc->json_tape) doc->dom = materialize_json(doc);
  zrn_dom *store = doc->dom;
  pthread_mutex_unlock(&doc->lock);
  return store;
}
