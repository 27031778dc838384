// Line and column of a place in UTF-8 text, counted the way the engine
// counts them: LF, CRLF, a lone CR, NEL, LS and PS each end a line, and
// columns are 1-based bytes from the line's start.
#pragma once

#include <cstdint>

struct zrn_text_cursor {
  uint64_t offset = 0;      // bytes passed
  uint64_t line_start = 0;  // offset where the current line begins
  uint32_t line = 1;
  bool after_cr = false;  // the last byte passed was a CR, so an LF next ends no line of its own

  uint32_t column() const noexcept { return static_cast<uint32_t>(offset - line_start + 1); }
};

// Moves the cursor over text[0, n). A NEL, LS or PS must not be cut between
// two calls.
void zrn_cursor_advance(zrn_text_cursor *c, const char *text, uint64_t n) noexcept;
