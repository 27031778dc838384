#include "text/prepare_faults.h"

#include <cstddef>

#include "core/error.h"
#include "text/transcode.h"

int zrn_prep_nomem() noexcept {
  zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
  return ZARNEL_ERR_NOMEM;
}

int zrn_prep_ill_formed(const zrn_allocator *alloc, int encoding, const char *units, uint64_t fault,
                        uint64_t units_before, zrn_text_cursor at) noexcept {
  const uint64_t unit = encoding == ZRN_ENC_UTF16LE || encoding == ZRN_ENC_UTF16BE ? 2 : 4;
  // A prefix may fail earlier than the fault (an odd length is found before
  // a lone surrogate), so the prefix shrinks until it converts.
  for (uint64_t end = fault - fault % unit;;) {
    char *utf8 = nullptr;
    uint64_t utf8_len = 0, inner = 0;
    int rc = zrn_transcode_to_utf8(alloc, encoding, units, end, &utf8, &utf8_len, &inner);
    if (rc == ZRN_TRANSCODE_OK) {
      zrn_cursor_advance(&at, utf8, utf8_len);
      zrn_release(alloc, utf8);
      break;
    }
    if (rc != ZRN_TRANSCODE_ILL_FORMED || inner >= end) break;  // no memory: the position stays behind
    end = inner - inner % unit;
  }
  zrn_error_set(zrn_tls_error(), ZRN_ERR_ENCODING, at.line, at.column(), units_before + fault,
                "ill-formed input encoding");
  return ZARNEL_ERR_ENCODING;
}

int zrn_prep_not_printable(const zrn_text_cursor &at, bool transcoded) noexcept {
  zrn_error_set(
      zrn_tls_error(), ZRN_ERR_ENCODING, at.line, at.column(), at.offset,
      transcoded ? "non-printable character at byte %zu" : "ill-formed or non-printable UTF-8 at byte %zu",
      static_cast<size_t>(at.offset));
  return ZARNEL_ERR_ENCODING;
}
