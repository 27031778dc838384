// The common body of the parse entry points, over a chosen allocator.
#pragma once

#include <cstdint>

#include "core/alloc.h"
#include "doc/document.h"
#include "doc/dom.h"
#include "vozarezaz.h"

// How a parse makes its document: its nodes built straight from the
// engine's events, or the parse recorded as a YAML tape whose nodes are
// built on first use. Options that read node positions (merge keys, unique
// keys, positions) build directly in either mode: the tape keeps no positions.
enum class zrn_parse_mode : uint8_t { direct, tape };

// Parses data[0, len) into a document. With skip_preparation the text is
// taken as prepared UTF-8 and the anchor table is not sized ahead. status
// (may be null) receives a zarnel_status.
zarnel_document *zrn_parse_impl(const zrn_allocator *alloc, const char *data, uint64_t len,
                                const zarnel_parse_options *options, bool skip_preparation, int *status,
                                zrn_parse_mode mode = zrn_parse_mode::direct) noexcept;

// Sets up the builder of a store for a parsed text; 0, or -1 when out of memory.
int zrn_parse_builder_init(zrn_dom_builder *builder, const zrn_allocator *alloc, const zrn_schema *schema,
                           bool schema_by_directive, const char *text, uint64_t len) noexcept;
// The store a builder filled from a whole parse, settled for readers and
// editing; null when out of memory (the builder is then released).
zrn_dom *zrn_parse_builder_settle(zrn_dom_builder *builder) noexcept;
