// Editing results as the statuses of the building interface.
#pragma once

#include "core/error.h"
#include "doc/mut.h"
#include "text/utf8_validate.h"
#include "vozarezaz.h"

inline int zrn_mut_status(int r) noexcept {
  switch (r) {
    case ZRN_MUT_OK:
    case ZRN_MUT_REPLACED:
      return ZARNEL_OK;
    case ZRN_MUT_DUPLICATE:
      return ZARNEL_ERR_PARSE;
    case ZRN_MUT_DEPTH:
      return ZARNEL_ERR_DEPTH;
    case ZRN_MUT_NOMEM:
      zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
      return ZARNEL_ERR_NOMEM;
    default:  // bad argument, unattachable node, absent key
      return ZARNEL_ERR_ARGUMENT;
  }
}

// A text that becomes content (a scalar, a key, a tag) must be UTF-8 the
// output can carry; every well-formed text can be, escaped where needed.
inline int zrn_content_status(const char *text, uint64_t len) noexcept {
  uint64_t at = 0;
  if (!len || zrn_utf8_validate(text, len, &at, 0)) return ZARNEL_OK;
  zrn_error_set(zrn_tls_error(), ZRN_ERR_ENCODING, 0, 0, at, "ill-formed UTF-8 at byte %zu",
                static_cast<size_t>(at));
  return ZARNEL_ERR_ENCODING;
}

// Gives the node the tag id its tag text (or, without one, its kind and
// plain text) reads back with.
void zrn_settle_tag_id(zrn_dom *s, uint32_t node) noexcept;
