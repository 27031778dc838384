// The common body of the parse entry points, over a chosen allocator.
#pragma once

#include <cstdint>

#include "core/alloc.h"
#include "doc/document.h"
#include "vozarezaz.h"

// Parses data[0, len) into a document built straight from the engine's
// events. With skip_preparation the text is taken as prepared UTF-8 and the
// anchor table is not sized ahead. status (may be null) receives a zarnel_status.
zarnel_document *zrn_parse_impl(const zrn_allocator *alloc, const char *data, uint64_t len,
                                const zarnel_parse_options *options, bool skip_preparation,
                                int *status) noexcept;
