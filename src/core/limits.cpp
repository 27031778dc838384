/*
 * Rejects over-long texts: a length equal to the limit passes, and only a rejection writes the
 * thread's error record.
 */
#include "core/limits.h"

#include <cinttypes>

#include "core/error.h"

int zrn_check_text_length(uint64_t len) noexcept {
  if (len <= ZRN_TEXT_LIMIT) [[likely]]
    return ZARNEL_OK;
  zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0,
                "text of %" PRIu64 " bytes exceeds the limit of %" PRIu64 " bytes", len, ZRN_TEXT_LIMIT);
  return ZARNEL_ERR_ARGUMENT;
}
