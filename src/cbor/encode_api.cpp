// Documents as CBOR items and sequences: every document measured first,
// then written into a buffer of exactly the measured size.
#include <cstdlib>

#include "cbor/encoder.h"
#include "core/error.h"
#include "doc/document.h"

namespace {

// One document's encode: the size pass done, its orders and numbers kept for the write pass.
struct measured_doc {
  zrn_cbor_encoder e;
  uint64_t size;
};

[[gnu::cold]] int stream_refused(const zrn_dom *s) noexcept {
  zrn_error_set(zrn_tls_error(), 1, 0, 0, 0, "cbor encode failed (status %d): %s", ZARNEL_ERR_ARGUMENT,
                s->root_count ? "the stream holds several documents; encode them as a sequence"
                              : "the stream holds no document");
  return ZARNEL_ERR_ARGUMENT;
}

// The size pass over every root of doc (only_one: there must be exactly one); a status.
int measure(zarnel_document *doc, unsigned flags, bool only_one, measured_doc *m) noexcept {
  const zrn_dom *s = zrn_doc_dom(doc);
  cbor_encoder_init(&m->e, s, (flags & ZARNEL_CBOR_SORT_KEYS) != 0);
  m->size = 0;
  if (!s) return ZARNEL_ERR_NOMEM;
  if (s->root_count == 0 || (only_one && s->root_count > 1)) return stream_refused(s);
  for (uint32_t r = 0; r < s->root_count; ++r) {
    const uint64_t item = cbor_size_item(&m->e, s->roots[r]);
    if (!item) return m->e.status;
    m->size += item;
  }
  return ZARNEL_OK;
}

// The write pass into out[0, m->size); a status.
int write(measured_doc *m, uint8_t *out) noexcept {
  const zrn_dom *s = m->e.store;
  cbor_out o{out, out + m->size};
  for (uint32_t r = 0; r < s->root_count; ++r)
    if (!cbor_write_item(&m->e, s->roots[r], &o)) return m->e.status;
  if (o.p != o.end) {
    cbor_encode_fail(&m->e, ZARNEL_ERR_ABORTED, "the passes disagree");
    return ZARNEL_ERR_ABORTED;
  }
  return ZARNEL_OK;
}

// The items of docs[0, count), one after the other: their size in *size and,
// when buffer(size) gives room for them, written there; a status.
// A buffer too small is left untouched.
template <typename Buffer>
int encode_docs(zarnel_document *const *docs, size_t count, unsigned flags, bool only_one, Buffer buffer,
                uint64_t *size) noexcept {
  for (size_t i = 0; i < count; ++i)
    if (!docs[i]) return ZARNEL_ERR_ARGUMENT;
  auto *measured = static_cast<measured_doc *>(std::calloc(count, sizeof(measured_doc)));
  if (!measured) return ZARNEL_ERR_NOMEM;
  int status = ZARNEL_OK;
  uint64_t total = 0;
  for (size_t i = 0; i < count && status == ZARNEL_OK; ++i) {
    status = measure(docs[i], flags, only_one, &measured[i]);
    total += measured[i].size;
  }
  *size = total;
  uint8_t *out = status == ZARNEL_OK ? buffer(total) : nullptr;
  for (size_t i = 0; i < count && out && status == ZARNEL_OK; ++i) {
    status = write(&measured[i], out);
    out += measured[i].size;
  }
  for (size_t i = 0; i < count; ++i) cbor_encoder_release(&measured[i].e);
  std::free(measured);
  return status;
}

// The sequence written to a buffer of its own; null on failure.
uint8_t *encode_new(zarnel_document *const *docs, size_t count, unsigned flags, bool only_one,
                    size_t *out_len) noexcept {
  uint8_t *buf = nullptr;
  bool no_memory = false;
  uint64_t size = 0;
  const int status = encode_docs(docs, count, flags, only_one,
                                 [&](uint64_t total) {
                                   buf = static_cast<uint8_t *>(std::malloc(total ? total : 1));
                                   no_memory = buf == nullptr;
                                   return buf;
                                 },
                                 &size);
  if (no_memory) zrn_error_set(zrn_tls_error(), 1, 0, 0, 0, "cbor encode: out of memory");
  if (status != ZARNEL_OK || no_memory) {
    std::free(buf);
    return nullptr;
  }
  if (out_len) *out_len = static_cast<size_t>(size);
  return buf;
}

// The sequence written to the caller's buffer when it holds it all; its size, 0 on failure.
size_t encode_into(zarnel_document *const *docs, size_t count, unsigned flags, bool only_one, uint8_t *buf,
                   size_t cap) noexcept {
  uint64_t size = 0;
  const int status = encode_docs(docs, count, flags, only_one,
                                 [&](uint64_t total) { return buf && cap >= total ? buf : nullptr; }, &size);
  return status == ZARNEL_OK ? static_cast<size_t>(size) : 0;
}

}  // namespace

extern "C" {

ZARNEL_API size_t zarnel_cbor_encode_into(zarnel_document *doc, unsigned flags, uint8_t *buf, size_t cap) {
  return doc ? encode_into(&doc, 1, flags, true, buf, cap) : 0;
}

ZARNEL_API uint8_t *zarnel_cbor_encode(zarnel_document *doc, unsigned flags, size_t *out_len) {
  return doc ? encode_new(&doc, 1, flags, true, out_len) : nullptr;
}

ZARNEL_API size_t zarnel_cbor_encode_sequence_into(zarnel_document *const *docs, size_t count, unsigned flags,
                                                   uint8_t *buf, size_t cap) {
  return docs && count ? encode_into(docs, count, flags, false, buf, cap) : 0;
}

ZARNEL_API uint8_t *zarnel_cbor_encode_sequence(zarnel_document *const *docs, size_t count, unsigned flags,
                                                size_t *out_len) {
  return docs && count ? encode_new(docs, count, flags, false, out_len) : nullptr;
}

}  // extern "C"
