// Strict JSON for the extraction roads that read it through nodes: the
// drains, the visitor over records, plan descriptors, schema descriptors and
// Marshal output.
#pragma once

#include <cstddef>

#include "doc/store.h"

// The store of text[0, len) when it is one strict JSON value; it refers to
// the text, which must outlive it. Null with *status: ZARNEL_ERR_PARSE or
// ZARNEL_ERR_ENCODING (not strict JSON), ZARNEL_ERR_NOMEM or
// ZARNEL_ERR_ARGUMENT, the reason in the thread's error record; with quiet,
// a text that is not strict JSON leaves that record as it was, for a caller
// that then reads the text another way.
// Whether the text is to be tried as JSON: its first byte past blanks opens
// an array or an object.
bool zrn_extract_looks_like_json(const char *text, size_t len) noexcept;

zrn_dom *zrn_extract_json_store(const char *text, size_t len, bool quiet, int *status) noexcept;
