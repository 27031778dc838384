#include "text/prepare_units.h"

#include "core/limits.h"
#include "text/prepare_faults.h"
#include "text/transcode.h"
#include "text/utf8_validate.h"
#include "vozarezaz.h"

namespace {

uint64_t unit_size(int encoding) noexcept {
  return encoding == ZRN_ENC_UTF16LE || encoding == ZRN_ENC_UTF16BE ? 2 : 4;
}

// Fails when utf8[0, len) holds a character that is not printable; else moves at over it.
int check_printable(const char *utf8, uint64_t len, zrn_text_cursor *at) noexcept {
  uint64_t fault = 0;
  if (!zrn_utf8_validate(utf8, len, &fault, 1)) {
    zrn_cursor_advance(at, utf8, fault);
    return zrn_prep_not_printable(*at, true);
  }
  zrn_cursor_advance(at, utf8, len);
  return ZARNEL_OK;
}

// The transcoder found a fault in units[0, n). A trailing part of a unit is
// found before anything else, so the whole units are read again for an
// earlier fault. The text before the fault is checked too: a character there
// that is not printable comes first.
int fail_ill_formed(const zrn_allocator *alloc, int encoding, const char *units, uint64_t n, uint64_t fault,
                    uint64_t units_before, zrn_text_cursor *at) noexcept {
  const uint64_t unit = unit_size(encoding);
  char *utf8 = nullptr;
  uint64_t utf8_len = 0, earlier = 0;
  if (n % unit && fault == n - n % unit) {
    int rc = zrn_transcode_to_utf8(alloc, encoding, units, fault, &utf8, &utf8_len, &earlier);
    if (rc == ZRN_TRANSCODE_NOMEM) return zrn_prep_nomem();
    zrn_release(alloc, utf8);
    if (rc != ZRN_TRANSCODE_OK) fault = earlier;
  }
  // The longest run of whole code points before the fault: a high surrogate
  // may stand just before it.
  for (uint64_t end = fault - fault % unit;; end = earlier) {
    int rc = zrn_transcode_to_utf8(alloc, encoding, units, end, &utf8, &utf8_len, &earlier);
    if (rc == ZRN_TRANSCODE_NOMEM) return zrn_prep_nomem();
    if (rc == ZRN_TRANSCODE_OK) break;
  }
  const int st = check_printable(utf8, utf8_len, at);
  zrn_release(alloc, utf8);
  return st != ZARNEL_OK ? st : zrn_prep_ill_formed(units_before + fault, *at);
}

}  // namespace

int zrn_prepare_units(const zrn_allocator *alloc, int encoding, const char *units, uint64_t n,
                      uint64_t units_before, zrn_text_cursor *at, char **out, uint64_t *out_len) noexcept {
  *out = nullptr;
  *out_len = 0;
  char *utf8 = nullptr;
  uint64_t utf8_len = 0, fault = 0;
  const int rc = zrn_transcode_to_utf8(alloc, encoding, units, n, &utf8, &utf8_len, &fault);
  if (rc == ZRN_TRANSCODE_NOMEM) return zrn_prep_nomem();
  if (rc != ZRN_TRANSCODE_OK) return fail_ill_formed(alloc, encoding, units, n, fault, units_before, at);
  // UTF-16 grows by up to half: a text within the limit may not stay so.
  int st = zrn_check_text_length(at->offset + utf8_len);
  if (st == ZARNEL_OK) st = check_printable(utf8, utf8_len, at);
  if (st != ZARNEL_OK) {
    zrn_release(alloc, utf8);
    return st;
  }
  *out = utf8;
  *out_len = utf8_len;
  return ZARNEL_OK;
}
