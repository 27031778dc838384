// The node store of a strict JSON text, for the extraction roads that read
// JSON through nodes: the drains, the visitor over records and the plan
// descriptors.
#pragma once

#include <cstddef>

#include "doc/store.h"

// The store of text[0, len) when it is one strict JSON value; it refers to
// the text, which must outlive it. Null with *status: ZARNEL_ERR_PARSE or
// ZARNEL_ERR_ENCODING (not strict JSON), ZARNEL_ERR_NOMEM or
// ZARNEL_ERR_ARGUMENT, the reason in the thread's error record; with quiet,
// a text that is not strict JSON leaves that record as it was, for a caller
// that then reads the text another way.
zrn_dom *zrn_extract_json_store(const char *text, size_t len, bool quiet, int *status) noexcept;
