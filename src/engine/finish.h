// Scalar content: escapes, doubled quotes, folding and block chomping.
#pragma once

#include <cstdint>

#include "core/pool.h"
#include "engine/textbuf.h"

// One recorded line of a block or multi-line plain scalar.
struct zrn_block_line {
  const char *text;
  uint32_t len;
  uint32_t breaks;         // line breaks between the previous recorded line and this one
  uint32_t more_indented;  // block scalars: indented past the content or starting with a blank
};

// Decodes double-quoted content text[start, end) into out. With fold, raw
// line breaks fold as in a multi-line scalar; without, they are copied.
// Returns 0, ZRN_ERR_ESCAPE with *bad at the offending byte, or ZRN_ERR_NOMEM
// when out could not hold the text (out->dropped counts what was lost).
unsigned finish_double_body(const char *text, uint32_t start, uint32_t end, int fold, zrn_textbuf *out,
                            uint64_t *bad) noexcept;

// Undoes doubled quotes of single-quoted content and, with fold, folds its
// line breaks. Null with *out_len 0 when the content can be used as it
// stands; null with *out_len -1 when the pool cannot hold the result.
const char *zrn_finish_single(const char *text, uint32_t start, uint32_t end, int fold, zrn_pool *pool,
                              int *out_len) noexcept;

// Appends the folding of a run of line breaks: none, one space, or all but one as line feeds.
void zrn_fold_break(zrn_textbuf *out, int breaks) noexcept;

// Joins the lines of a multi-line plain scalar. Null with *out_len 0 for no
// lines; null with *out_len -1 when the pool cannot hold the result.
const char *zrn_fold_plain(const zrn_block_line *lines, uint64_t count, zrn_pool *pool,
                           int *out_len) noexcept;

enum : int { ZRN_CHOMP_CLIP = 0, ZRN_CHOMP_STRIP = 1, ZRN_CHOMP_KEEP = 2 };

// Assembles a literal or folded block scalar. Null with *out_len 0 when it
// is empty; null with *out_len -1 when the pool cannot hold the result.
const char *zrn_finish_block(const zrn_block_line *lines, uint64_t count, int folded, int chomping,
                             int trailing_breaks, zrn_pool *pool, int *out_len) noexcept;
