/*
 * Turns the caller's input into UTF-8 text ready to parse, allocating only when the bytes have to
 * change. The byte-order mark picks the path: UTF-8 is checked in place in the caller's buffer,
 * while other encodings are converted into an allocated one. Either path may then swap in a
 * further copy with its line breaks replaced. The result is built in a local and reaches the
 * caller only on success.
 */
#include "text/prepare.h"

#include <cstddef>

#include "core/error.h"
#include "core/limits.h"
#include "text/byte_order_mark.h"
#include "text/kernels.h"
#include "text/normalize.h"
#include "text/prepare_faults.h"
#include "text/prepare_units.h"
#include "text/transcode.h"
#include "text/utf8_validate.h"

namespace {

// Replaces NEL, LS and PS in p's text; a copy, when one is made, takes the
// place of p's owned buffer.
int normalize_into(const zrn_allocator *alloc, zrn_prepared *p) noexcept {
  char *copy = nullptr;
  uint64_t copy_len = 0;
  int rc = zrn_engine_normalize_breaks(alloc, p->text, p->len, &copy, &copy_len);
  if (rc == ZRN_NORM_NOMEM) return zrn_prep_nomem();
  if (rc == ZRN_NORM_COPIED) {
    // p->text may point into this buffer, so it can go only now that the copy is complete.
    zrn_release(alloc, p->owned);
    *p = {copy, copy_len, copy, copy_len};
  }
  return ZARNEL_OK;
}

int prepare_transcoded(const zrn_allocator *alloc, int encoding, const char *body, size_t len,
                       zrn_prepared *p) noexcept {
  char *utf8 = nullptr;
  uint64_t utf8_len = 0;
  zrn_text_cursor at;
  if (int st = zrn_prepare_units(alloc, encoding, body, len, 0, &at, &utf8, &utf8_len); st != ZARNEL_OK)
    return st;
  if (!utf8) {  // nothing after the mark
    *p = {body, 0, nullptr, 0};
    return ZARNEL_OK;
  }
  *p = {utf8, utf8_len, utf8, utf8_len};
  int st = normalize_into(alloc, p);
  // A failed normalization leaves p untouched, so utf8 has not been released yet and is still ours
  // to free.
  if (st != ZARNEL_OK) zrn_release(alloc, utf8);
  return st;
}

int prepare_utf8(const zrn_allocator *alloc, const char *body, size_t len, zrn_prepared *p) noexcept {
  *p = {body, len, nullptr, 0};
  // Printable ASCII with tab, LF and CR needs no check and holds no NEL, LS or PS.
  if (!zrn_text_active()->gate_scan(body, len)) return ZARNEL_OK;
  uint64_t fault = 0;
  if (!zrn_utf8_validate(body, len, &fault, 1)) {
    zrn_text_cursor at;
    // fault counts from body, past the mark; walking the bytes before it gives the line and column
    // to report.
    zrn_cursor_advance(&at, body, fault);
    return zrn_prep_not_printable(at, false);
  }
  return normalize_into(alloc, p);
}

}  // namespace

int zrn_prepare_input(const zrn_allocator *alloc, const char *data, uint64_t len,
                      zrn_prepared *out) noexcept {
  // Cleared before any check, so a failing call leaves no stale pointers for the caller to
  // release.
  if (out) *out = {};
  if (!alloc || !out || (!data && len)) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0, "null argument to input preparation");
    return ZARNEL_ERR_ARGUMENT;
  }
  if (int st = zrn_check_text_length(len); st != ZARNEL_OK) return st;
  const size_t n = static_cast<size_t>(len);
  const zrn_byte_order_mark &mark = zrn_detect_mark(data, n);
  const char *body = data + mark.length;
  zrn_prepared p{};
  int st = mark.encoding == ZRN_ENC_UTF8
               ? prepare_utf8(alloc, body, n - mark.length, &p)
               : prepare_transcoded(alloc, mark.encoding, body, n - mark.length, &p);
  if (st == ZARNEL_OK) *out = p;
  return st;
}
