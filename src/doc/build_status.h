// Editing results as the statuses of the building interface.
#pragma once

#include "core/error.h"
#include "doc/mut.h"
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
