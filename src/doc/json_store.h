// Strict JSON straight into a node store, without the YAML engine: the
// builder behind zarnel_parse_json's direct road, and the store the value
// drains read strict JSON through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/alloc.h"
#include "doc/store.h"

// The node store of the strict JSON text[0, len) (RFC 8259, UTF-8, at most
// ZRN_JSON_TAPE_DEPTH_MAX collections open, the same limit as the tape road):
// ZARNEL_OK with the store in *out, or with *out null ZARNEL_ERR_PARSE (not
// strict JSON), ZARNEL_ERR_ENCODING (ill-formed UTF-8), ZARNEL_ERR_NOMEM,
// ZARNEL_ERR_ARGUMENT (null text with len > 0, text over the length limit)
// or ZARNEL_ERR_ABORTED (the builder refused text the grammar took: an
// internal fault), the reason in the thread's error record. Strings without
// escapes, numbers and literals refer to the text, which must outlive the
// store; escaped strings are decoded into its arena.
int zrn_json_store(const char *text, size_t len, const zrn_allocator *alloc, zrn_dom **out) noexcept;

// The span of the JSON string content text[0, len): the text in place (or
// copied when it lies outside the store's source) when it holds no escape,
// else its decoding in the arena. 1; 0 when an escape is no JSON escape;
// -1 when the arena cannot grow.
int zrn_json_string_span(zrn_dom *store, const char *content, size_t len, zrn_span *out) noexcept;
