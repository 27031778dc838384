/*
 * Joins a plain scalar's lines into one pool-backed text, folding the breaks before each line
 * after the first.
 */
#include "engine/finish.h"

// Three breaks give two newlines; zero or fewer add nothing.
void zrn_fold_break(zrn_textbuf *out, int breaks) noexcept {
  if (breaks == 1)
    zrn_textbuf_byte(out, ' ');
  else if (breaks > 1)
    zrn_textbuf_fill(out, '\n', static_cast<uint64_t>(breaks - 1));
}

const char *zrn_fold_plain(const zrn_block_line *lines, uint64_t count, zrn_pool *pool,
                           int *out_len) noexcept {
  *out_len = 0;
  if (count == 0) return nullptr;
  zrn_textbuf out = zrn_textbuf_make(pool);
  for (uint64_t i = 0; i < count; ++i) {
    if (i) zrn_fold_break(&out, static_cast<int>(lines[i].breaks));
    zrn_textbuf_put(&out, lines[i].text, lines[i].len);
  }
  // Callers tell failure from no lines by the length: -1 here, 0 above, both with null.
  if (out.dropped || out.len > INT32_MAX || !out.data) {
    *out_len = -1;
    return nullptr;
  }
  *out_len = static_cast<int>(out.len);
  return out.data;
}
