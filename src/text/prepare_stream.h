// Input preparation for a text that arrives in pieces: the same mark
// detection, transcoding and checks as for a whole text, with the same
// failures at the same places, whatever the pieces. A mark, a UTF-8 sequence
// or a UTF-16 or UTF-32 unit cut between pieces is held back for the next.
// Line breaks are left as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/alloc.h"
#include "text/text_cursor.h"

struct zrn_input_stream {
  zrn_text_cursor cursor;  // over the UTF-8 handed on
  uint64_t units_in;       // bytes after the mark handed on, before transcoding
  int encoding;            // a zrn_encoding once the mark is known, else 0
  uint8_t held_len;
  unsigned char held[4];  // the start of the text while its mark is unknown, or a cut sequence or unit
};

// Receives the prepared UTF-8, piece by piece; last is set once, on the
// final piece's text. A non-zero result must be negative; it stops the feed.
using zrn_prepared_sink = int (*)(void *user, const char *text, size_t n, bool last) noexcept;

// Prepares piece[0, len) and hands what is complete of it to sink; the final
// piece keeps nothing back. Returns 0, a zarnel_status (positive, with the
// thread's error record set) for an input that cannot be prepared, or the
// sink's first non-zero result. Nothing of a piece that fails reaches sink.
int zrn_input_feed(zrn_input_stream *s, const zrn_allocator *alloc, const char *piece, size_t len, bool final,
                   zrn_prepared_sink sink, void *user) noexcept;
