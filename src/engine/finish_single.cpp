/*
 * Turns single-quoted content into its final text in one pass over a pool buffer, halving doubled
 * quotes and folding breaks, unless there is nothing to change and the source can serve.
 */
#include <cstring>

#include "engine/chartype.h"
#include "engine/finish.h"

const char *zrn_finish_single(const char *text, uint32_t start, uint32_t end, int fold, zrn_pool *pool,
                              int *out_len) noexcept {
  *out_len = 0;
  if (!fold) {
    const void *quote = end > start ? std::memchr(text + start, '\'', end - start) : nullptr;
    if (!quote) return nullptr;
  }
  zrn_textbuf out = zrn_textbuf_make(pool);
  // The result never outgrows its source: a quote pair shrinks to one byte and n breaks to at most
  // n.
  if (!zrn_textbuf_grow(&out, end - start + 1)) {
    *out_len = -1;
    return nullptr;
  }
  uint32_t i = start;
  while (i < end) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\'') {
      // Inside the content a quote only ever comes doubled.
      zrn_textbuf_byte(&out, '\'');
      i += 2;
    } else if (fold && zrn_is_break(c)) {
      // Blanks around the breaks are dropped, so "a", blank, LF, LF, blank, "b" counts two breaks
      // and becomes "a", LF, "b".
      int breaks = 0;
      for (;;) {
        i += (c == '\r' && i + 1 < end && text[i + 1] == '\n') ? 2 : 1;
        ++breaks;
        while (i < end && zrn_is_blank(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= end || !zrn_is_break(static_cast<unsigned char>(text[i]))) break;
        c = static_cast<unsigned char>(text[i]);
      }
      while (out.len > 0 && zrn_is_blank(static_cast<unsigned char>(out.data[out.len - 1]))) --out.len;
      zrn_fold_break(&out, breaks);
    } else {
      zrn_textbuf_byte(&out, static_cast<char>(c));
      ++i;
    }
  }
  // The length must fit an int, whose -1 signals failure.
  if (out.dropped || out.len > INT32_MAX) {
    *out_len = -1;
    return nullptr;
  }
  *out_len = static_cast<int>(out.len);
  return out.data;
}
