// Documents as CBOR items and sequences: measured, then written into a
// buffer of exactly the measured size.
#include <cstdlib>

#include "cbor/encoder.h"
#include "core/error.h"
#include "doc/document.h"

namespace {

// The roots [first, end) of a document's store, measured into *size and,
// when buf has room for them, written: a status.
int encode_roots(zarnel_document *doc, unsigned flags, bool only_one, uint8_t *buf, uint64_t cap, uint64_t *size,
                 bool *written) noexcept {
  *written = false;
  const zrn_dom *s = zrn_doc_dom(doc);
  if (!s) return ZARNEL_ERR_NOMEM;
  if (s->root_count == 0 || (only_one && s->root_count > 1)) {
    zrn_error_set(zrn_tls_error(), 1, 0, 0, 0, "cbor encode failed (status %d): %s", ZARNEL_ERR_ARGUMENT,
                  s->root_count ? "the stream holds several documents; encode them as a sequence"
                                : "the stream holds no document");
    return ZARNEL_ERR_ARGUMENT;
  }
  zrn_cbor_encoder e;
  cbor_encoder_init(&e, s, (flags & ZARNEL_CBOR_SORT_KEYS) != 0);
  uint64_t total = 0;
  for (uint32_t r = 0; r < s->root_count && e.status == 0; ++r) total += cbor_size_item(&e, s->roots[r]);
  if (e.status == 0 && buf && cap >= total) {
    cbor_out out{buf, buf + total};
    for (uint32_t r = 0; r < s->root_count && e.status == 0; ++r) cbor_write_item(&e, s->roots[r], &out);
    if (e.status == 0 && out.p != out.end) cbor_encode_fail(&e, ZARNEL_ERR_ABORTED, "the passes disagree");
    *written = e.status == 0;
  }
  cbor_encoder_release(&e);
  *size = total;
  return e.status;
}

// The items of docs[0, count) one after the other, as encode_roots.
int encode_all(zarnel_document *const *docs, size_t count, unsigned flags, bool only_one, uint8_t *buf, uint64_t cap,
               uint64_t *size) noexcept {
  // Measured whole before anything is written, so that a short buffer stays untouched.
  uint64_t total = 0;
  bool written;
  for (size_t i = 0; i < count; ++i) {
    if (!docs[i]) return ZARNEL_ERR_ARGUMENT;
    uint64_t one;
    if (const int st = encode_roots(docs[i], flags, only_one, nullptr, 0, &one, &written); st) return st;
    total += one;
  }
  *size = total;
  if (!buf || cap < total) return ZARNEL_OK;
  uint64_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    uint64_t one;
    if (const int st = encode_roots(docs[i], flags, only_one, buf + at, total - at, &one, &written); st) return st;
    if (!written) return ZARNEL_ERR_ABORTED;
    at += one;
  }
  return at == total ? ZARNEL_OK : ZARNEL_ERR_ABORTED;
}

uint8_t *encode_new(zarnel_document *const *docs, size_t count, unsigned flags, bool only_one,
                    size_t *out_len) noexcept {
  uint64_t size = 0;
  if (encode_all(docs, count, flags, only_one, nullptr, 0, &size) != ZARNEL_OK) return nullptr;
  auto *buf = static_cast<uint8_t *>(std::malloc(size ? size : 1));
  if (!buf) {
    zrn_error_set(zrn_tls_error(), 1, 0, 0, 0, "cbor encode: out of memory");
    return nullptr;
  }
  uint64_t written = 0;
  if (encode_all(docs, count, flags, only_one, buf, size, &written) != ZARNEL_OK || written != size) {
    std::free(buf);
    return nullptr;
  }
  if (out_len) *out_len = static_cast<size_t>(size);
  return buf;
}

}  // namespace

extern "C" {

ZARNEL_API size_t zarnel_cbor_encode_into(zarnel_document *doc, unsigned flags, uint8_t *buf, size_t cap) {
  if (!doc) return 0;
  uint64_t size = 0;
  return encode_all(&doc, 1, flags, true, buf, cap, &size) == ZARNEL_OK ? static_cast<size_t>(size) : 0;
}

ZARNEL_API uint8_t *zarnel_cbor_encode(zarnel_document *doc, unsigned flags, size_t *out_len) {
  if (!doc) return nullptr;
  return encode_new(&doc, 1, flags, true, out_len);
}

ZARNEL_API size_t zarnel_cbor_encode_sequence_into(zarnel_document *const *docs, size_t count, unsigned flags,
                                                   uint8_t *buf, size_t cap) {
  if (!docs || count == 0) return 0;
  uint64_t size = 0;
  return encode_all(docs, count, flags, false, buf, cap, &size) == ZARNEL_OK ? static_cast<size_t>(size) : 0;
}

ZARNEL_API uint8_t *zarnel_cbor_encode_sequence(zarnel_document *const *docs, size_t count, unsigned flags,
                                                size_t *out_len) {
  if (!docs || count == 0) return nullptr;
  return encode_new(docs, count, flags, false, out_len);
}

}  // extern "C"
