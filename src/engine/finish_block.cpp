#include "engine/finish.h"

const char *zrn_finish_block(const zrn_block_line *lines, uint64_t count, int folded, int chomping,
                             int trailing_breaks, zrn_pool *pool, int *out_len) noexcept {
  zrn_textbuf out = zrn_textbuf_make(pool);
  for (uint64_t i = 0; i < count; ++i) {
    const zrn_block_line &l = lines[i];
    // Folding joins two text lines; breaks next to a more-indented line stay.
    if (folded && i > 0 && !l.more_indented && !lines[i - 1].more_indented)
      zrn_fold_break(&out, static_cast<int>(l.breaks));
    else
      zrn_textbuf_fill(&out, '\n', l.breaks);
    zrn_textbuf_put(&out, l.text, l.len);
  }
  // Clip ends non-empty content with one line feed, also at the end of the text.
  if (chomping == ZRN_CHOMP_CLIP && out.len > 0)
    zrn_textbuf_byte(&out, '\n');
  else if (chomping == ZRN_CHOMP_KEEP && trailing_breaks > 0)
    zrn_textbuf_fill(&out, '\n', static_cast<uint64_t>(trailing_breaks));
  *out_len = 0;
  if (out.dropped || out.len > INT32_MAX) {
    *out_len = -1;
    return nullptr;
  }
  if (out.len == 0) return nullptr;
  *out_len = static_cast<int>(out.len);
  return out.data;
}
