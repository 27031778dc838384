// The two roads of zarnel_parse_json, each on its own for the tests and the
// benchmarks, which compare them.
#pragma once

#include <cstddef>

#include "core/alloc.h"
#include "doc/document.h"

// The tape road: a document holding the tape of a text whose root is a
// container, its nodes built on first use; null when the tape builder
// declines the text or memory runs out (nothing recorded: the direct road
// then takes the text and finds what it holds).
zarnel_document *zrn_json_tape_document(const zrn_allocator *alloc, const char *data, size_t len) noexcept;

// The direct road: a document around the store zrn_json_store builds; null
// with the status in *status (never null) on failure.
zarnel_document *zrn_json_direct_document(const zrn_allocator *alloc, const char *data, size_t len,
                                          int *status) noexcept;
