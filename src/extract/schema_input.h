// The node store that the descriptors and the marshaller read a whole text
// through, and where a node's text lies in the caller's input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "doc/document.h"

// Parses data[0, len) into a document, after the input preparation of every
// parse entry point (so a text's offsets and its UTF-8 marking hold): a
// strict JSON array or object through its JSON tape, anything else (and
// JSON the tape refuses) built straight from the engine's events. Returns a
// zarnel_status; *out is null when the text holds no document.
int zrn_extract_parse(const char *data, size_t len, bool compat11, zarnel_document **out) noexcept;

// Offset from the caller's input of a text span of the document's store, or
// ZARNEL_CELL_NO_OFFSET when its bytes are not a run of that input (a text
// decoded into the arena, or any text of an input that was transcoded).
uint32_t zrn_extract_input_offset(const zarnel_document *doc, zrn_span span) noexcept;
