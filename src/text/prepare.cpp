#include "text/prepare.h"

#include <cstddef>
#include <cstring>

#include "core/error.h"
#include "core/limits.h"
#include "text/kernels.h"
#include "text/normalize.h"
#include "text/transcode.h"
#include "text/utf8_validate.h"

namespace {

struct byte_order_mark {
  unsigned char bytes[4];
  size_t length;
  int encoding;
};

// The first mark that the text starts with wins, so FF FE 00 00 is read as
// UTF-32LE before FF FE as UTF-16LE.
constexpr byte_order_mark k_marks[] = {
    {{0xFF, 0xFE, 0x00, 0x00}, 4, ZRN_ENC_UTF32LE},
    {{0x00, 0x00, 0xFE, 0xFF}, 4, ZRN_ENC_UTF32BE},
    {{0xFF, 0xFE}, 2, ZRN_ENC_UTF16LE},
    {{0xFE, 0xFF}, 2, ZRN_ENC_UTF16BE},
    {{0xEF, 0xBB, 0xBF}, 3, ZRN_ENC_UTF8},
};

constexpr byte_order_mark k_no_mark = {{}, 0, ZRN_ENC_UTF8};

const byte_order_mark &detect_mark(const char *data, size_t len) noexcept {
  for (const byte_order_mark &m : k_marks)
    if (len >= m.length && std::memcmp(data, m.bytes, m.length) == 0) return m;
  return k_no_mark;
}

int fail_nomem() noexcept {
  zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
  return ZARNEL_ERR_NOMEM;
}

int fail_ill_formed_input(uint64_t offset) noexcept {
  zrn_error_set(zrn_tls_error(), ZRN_ERR_ENCODING, 0, 0, offset, "ill-formed input encoding");
  return ZARNEL_ERR_ENCODING;
}

// Offsets are in the UTF-8 text: the transcoded one, or the caller's.
int fail_not_printable(uint64_t offset, bool transcoded) noexcept {
  zrn_error_set(
      zrn_tls_error(), ZRN_ERR_ENCODING, 0, 0, offset,
      transcoded ? "non-printable character at byte %zu" : "ill-formed or non-printable UTF-8 at byte %zu",
      static_cast<size_t>(offset));
  return ZARNEL_ERR_ENCODING;
}

// Replaces NEL, LS and PS in p's text; a copy, when one is made, takes the
// place of p's owned buffer.
int normalize_into(const zrn_allocator *alloc, zrn_prepared *p) noexcept {
  char *copy = nullptr;
  uint64_t copy_len = 0;
  int rc = zrn_engine_normalize_breaks(alloc, p->text, p->len, &copy, &copy_len);
  if (rc == ZRN_NORM_NOMEM) return fail_nomem();
  if (rc == ZRN_NORM_COPIED) {
    zrn_release(alloc, p->owned);
    *p = {copy, copy_len, copy, copy_len};
  }
  return ZARNEL_OK;
}

int prepare_transcoded(const zrn_allocator *alloc, int encoding, const char *body, size_t len,
                       zrn_prepared *p) noexcept {
  char *utf8 = nullptr;
  uint64_t utf8_len = 0, fault = 0;
  int rc = zrn_transcode_to_utf8(alloc, encoding, body, len, &utf8, &utf8_len, &fault);
  if (rc == ZRN_TRANSCODE_NOMEM) return fail_nomem();
  if (rc != ZRN_TRANSCODE_OK) return fail_ill_formed_input(fault);
  // UTF-16 grows by up to half; normalization never lengthens a text.
  if (int st = zrn_check_text_length(utf8_len); st != ZARNEL_OK) {
    zrn_release(alloc, utf8);
    return st;
  }
  if (!utf8) {  // nothing after the mark
    *p = {body, 0, nullptr, 0};
    return ZARNEL_OK;
  }
  if (!zrn_utf8_validate(utf8, utf8_len, &fault, 1)) {
    zrn_release(alloc, utf8);
    return fail_not_printable(fault, true);
  }
  *p = {utf8, utf8_len, utf8, utf8_len};
  int st = normalize_into(alloc, p);
  if (st != ZARNEL_OK) zrn_release(alloc, utf8);
  return st;
}

int prepare_utf8(const zrn_allocator *alloc, const char *body, size_t len, zrn_prepared *p) noexcept {
  *p = {body, len, nullptr, 0};
  // Printable ASCII with tab, LF and CR needs no check and holds no NEL, LS or PS.
  if (!zrn_text_active()->gate_scan(body, len)) return ZARNEL_OK;
  uint64_t fault = 0;
  if (!zrn_utf8_validate(body, len, &fault, 1)) return fail_not_printable(fault, false);
  return normalize_into(alloc, p);
}

}  // namespace

int zrn_prepare_input(const zrn_allocator *alloc, const char *data, uint64_t len,
                      zrn_prepared *out) noexcept {
  if (out) *out = {};
  if (!alloc || !out || (!data && len)) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0, "null argument to input preparation");
    return ZARNEL_ERR_ARGUMENT;
  }
  if (int st = zrn_check_text_length(len); st != ZARNEL_OK) return st;
  const size_t n = static_cast<size_t>(len);
  const byte_order_mark &mark = detect_mark(data, n);
  const char *body = data + mark.length;
  zrn_prepared p{};
  int st = mark.encoding == ZRN_ENC_UTF8
               ? prepare_utf8(alloc, body, n - mark.length, &p)
               : prepare_transcoded(alloc, mark.encoding, body, n - mark.length, &p);
  if (st == ZARNEL_OK) *out = p;
  return st;
}
