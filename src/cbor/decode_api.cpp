// CBOR items and sequences into documents.
#include "cbor/decoder.h"
#include "cbor/dom_sink.h"
#include "core/error.h"
#include "doc/document.h"

namespace {

void set_status(int *status, int value) noexcept {
  if (status) *status = value;
}

// A builder over an empty store whose source is data[0, len), for one item
// that ends where *end_pos will say, or at len when end_pos is null.
int builder_over(zrn_dom_builder *b, const char *data, uint64_t len, const size_t *end_pos) noexcept {
  if (zrn_dom_builder_init(b, &zrn_system_allocator) < 0) return -1;
  zrn_dom *s = &b->store;
  s->source = data;
  s->source_len = len;
  s->input_len = len;  // the growth budgets follow the input's size
  // An item that fills the buffer (end_pos null) is as large as it: every
  // item takes a byte or more, and number texts are longer than their
  // items. An item of a sequence may be any part of what is left.
  if (!end_pos) zrn_dom_reserve(s, len / 4 + 16, len + 256);
  return 0;
}

// The document of a built store; null (store released) when out of memory.
zarnel_document *document_of(zrn_dom_builder *b, const char *input) noexcept {
  // The budget bounded the decode; later edits are the caller's to size.
  b->store.input_len = 0;
  zrn_dom_trim(&b->store);
  zrn_dom *store = zrn_dom_builder_finish(b);
  if (!store) return nullptr;
  zarnel_document *doc = zrn_document_wrap(store, &zrn_system_allocator);
  if (!doc) {
    zrn_dom_destroy(store);
    return nullptr;
  }
  doc->input = input;
  return doc;
}

// Decodes the item at data[0, len) into a document; null with *status set.
zarnel_document *decode_one(const char *data, uint64_t len, int strict, size_t *end_pos, int *status) noexcept {
  zrn_dom_builder builder;
  if (builder_over(&builder, data, len, end_pos) < 0) {
    *status = ZARNEL_ERR_NOMEM;
    return nullptr;
  }
  const zrn_cbor_sink sink = cbor_dom_sink(&builder);
  *status = zrn_cbor_decode_limited(data, len, strict, end_pos, &sink, ZRN_NESTING_MAX);
  if (*status != ZARNEL_OK) {
    zrn_dom_builder_abandon(&builder);
    return nullptr;
  }
  zarnel_document *doc = document_of(&builder, data);
  if (!doc) *status = ZARNEL_ERR_NOMEM;
  return doc;
}

[[gnu::cold]] int bad_argument(const char *message) noexcept {
  zrn_error_set(zrn_tls_error(), 1, 0, 0, 0, "%s", message);
  return ZARNEL_ERR_ARGUMENT;
}

}  // namespace

extern "C" {

ZARNEL_API zarnel_document *zarnel_cbor_decode(const char *data, size_t len, int strict, int *status) {
  int st;
  zarnel_document *doc = decode_one(data, len, strict, nullptr, &st);
  set_status(status, st);
  return doc;
}

ZARNEL_API size_t zarnel_cbor_decode_sequence(const char *data, size_t len, int strict,
                                              zarnel_cbor_item_callback callback, void *user, int *status) {
  if (!callback || (!data && len) || strict < 0 || strict > 1) {
    set_status(status, bad_argument("cbor decode sequence: a callback, data and strict 0 or 1 are required"));
    return 0;
  }
  if (const int st = zrn_check_text_length(len); st != ZARNEL_OK) {
    set_status(status, st);
    return 0;
  }
  size_t offset = 0, count = 0;
  while (offset < len) {
    size_t used = 0;
    int st;
    zarnel_document *doc = decode_one(data + offset, len - offset, strict, &used, &st);
    if (!doc) {
      zrn_error_set(zrn_tls_error(), 1, 0, 0, offset, "CBOR sequence item %zu at byte %zu is not well-formed",
                    count, offset);
      set_status(status, st == ZARNEL_ERR_NOMEM ? ZARNEL_ERR_NOMEM : ZARNEL_ERR_PARSE);
      return count;
    }
    if (callback(user, doc, count) != 0) break;
    offset += used;
    ++count;
  }
  set_status(status, ZARNEL_OK);
  return count;
}

}  // extern "C"
