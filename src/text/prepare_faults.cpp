/*
 * Records a failure of input preparation in the thread's error record and returns the matching
 * status, so that a caller can do both in one return statement.
 */
#include "text/prepare_faults.h"

#include <cstddef>

#include "core/error.h"

int zrn_prep_nomem() noexcept {
  zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
  return ZARNEL_ERR_NOMEM;
}

int zrn_prep_ill_formed(uint64_t offset, const zrn_text_cursor &at) noexcept {
  zrn_error_set(zrn_tls_error(), ZRN_ERR_ENCODING, at.line, at.column(), offset, "ill-formed input encoding");
  return ZARNEL_ERR_ENCODING;
}

int zrn_prep_not_printable(const zrn_text_cursor &at, bool transcoded) noexcept {
  // The offset is passed twice: as a field of the record and, cast to the size_t that %zu expects,
  // for the message.
  zrn_error_set(
      zrn_tls_error(), ZRN_ERR_ENCODING, at.line, at.column(), at.offset,
      transcoded ? "non-printable character at byte %zu" : "ill-formed or non-printable UTF-8 at byte %zu",
      static_cast<size_t>(at.offset));
  return ZARNEL_ERR_ENCODING;
}
