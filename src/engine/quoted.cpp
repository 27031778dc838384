// Single- and double-quoted scalars.
#include "engine/chartype.h"
#include "engine/engine.h"
#include "text/kernels.h"
#include "text/stopsets.h"

namespace {

// Index of the closing quote in text[from, size), or -1.
int64_t closing_quote(const zrn_engine *e, uint64_t from, char q, int *escaped) noexcept {
  // The scan counts from its own start, so from is added back to make the hit an offset in the
  // text.
  ptrdiff_t hit =
      e->kernels->quote_scan(e->cur.text + from, e->cur.size - from, static_cast<unsigned char>(q), escaped);
  return hit < 0 ? -1 : static_cast<int64_t>(from + static_cast<uint64_t>(hit));
}

// Checks every line after a break inside the content and counts the breaks.
int check_lines(zrn_engine *e, uint64_t open, uint64_t close, int64_t floor, int in_collection,
                uint32_t *breaks, uint64_t *last_line_start) noexcept {
  // Content that closes on the cached line, before its end, holds no break.
  if (e_line_cache_covers(e, open, close)) {
    *breaks = 0;
    // *last_line_start is left alone here; the caller reads it only when there are breaks.
    return ZRN_OK;
  }
  const zrn_text_kernels *k = e->kernels;
  uint64_t i = open + 1;
  uint32_t n = 0;
  while (i < close) {
    ptrdiff_t hit = k->stopset_find(&zrn_break_stopset, e->cur.text + i, close - i);
    if (hit < 0) break;
    i += static_cast<uint64_t>(hit);
    // "\r\n" is stepped over as one break, or it would count as two lines and put later positions
    // off.
    i += (e->cur.text[i] == '\r' && i + 1 < close && e->cur.text[i + 1] == '\n') ? 2 : 1;
    ++n;
    *last_line_start = i;
    zrn_line_facts facts;
    zrn_line cls;
    // Classified into locals, not through the engine's cache, which goes on describing the line
    // the engine stands on.
    e_line_at(e, i, &facts, &cls);
    // A document marker in column 0 ends the document even inside quotes, so the scalar counts as
    // unterminated.
    if (cls.flags & (ZRN_LINE_DOC_START | ZRN_LINE_DOC_END)) return e_fail(e, ZRN_ERR_UNTERMINATED, i);
    // Blank lines may have any indentation, as may all lines outside a collection. With a floor of
    // 2, content after two spaces fails and after three passes. The closing quote's line is held
    // to this too, even if the quote is its first byte.
    if (in_collection && !(cls.flags & ZRN_LINE_BLANK) && static_cast<int64_t>(cls.indent) <= floor)
      return e_fail(e, ZRN_ERR_INDENT, facts.first_nonspace);
  }
  *breaks = n;
  return ZRN_OK;
}

}  // namespace

// Reads the quoted scalar whose opening quote is at the position. The close is found first, then
// the lines between are checked, and only then is the value built. The event must already be
// initialised: only its value, style, end and related flags are set here.
int e_quoted_floor(zrn_engine *e, zrn_event *event, int64_t floor, int in_collection) noexcept {
  uint64_t open = e->cur.pos;
  char q = e->cur.text[open];
  int escaped = 0;
  int64_t found = closing_quote(e, open + 1, q, &escaped);
  if (found < 0) return e_fail(e, ZRN_ERR_UNTERMINATED, open);
  uint64_t close = static_cast<uint64_t>(found);
  uint32_t breaks = 0;
  uint64_t last_line_start = 0;
  int r = check_lines(e, open, close, floor, in_collection, &breaks, &last_line_start);
  if (r < 0) return r;
  event->multiline = breaks > 0;
  auto start = static_cast<uint32_t>(open + 1), end = static_cast<uint32_t>(close);
  if (q == '\'') {
    event->style = ZARNEL_STYLE_SINGLE_QUOTED;
    int len = 0;
    const char *v = zrn_finish_single(e->cur.text, start, end, breaks > 0, e->pool, &len);
    // Tested before v, because a null v with a length that is not negative means something else:
    // the body needs no change and is used straight from the text.
    if (len < 0) return e_fail(e, ZRN_ERR_NOMEM, open);
    event->value = v ? zrn_slice{v, static_cast<uint32_t>(len)} : zrn_slice{e->cur.text + start, end - start};
    event->in_source = v == nullptr;
  } else {
    event->style = ZARNEL_STYLE_DOUBLE_QUOTED;
    // Nothing to decode or fold, so the value is a slice of the text and no copy is made.
    if (!escaped && breaks == 0) {
      event->value = zrn_slice{e->cur.text + start, end - start};
      event->in_source = 1;
    } else {
      // Escapes and folding seldom make a text longer than its body.
      zrn_textbuf out = zrn_textbuf_sized(e->pool, end - start);
      uint64_t bad = 0;
      unsigned err = finish_double_body(e->cur.text, start, end, breaks > 0, &out, &bad);
      if (err == ZRN_ERR_ESCAPE) return e_fail(e, ZRN_ERR_ESCAPE, bad);
      if (err) return e_fail(e, ZRN_ERR_NOMEM, open);
      // If the buffer holds no data, the value still points at a real place in the text rather
      // than at null.
      event->value = zrn_slice{out.data ? out.data : e->cur.text + start, static_cast<uint32_t>(out.len)};
      event->in_source = 0;
    }
  }
  if (breaks) {
    e->cur.line += breaks;
    e->cur.line_start_offset = last_line_start;
  }
  e->cur.pos = close + 1;
  e_set_end(e, event, e->cur.pos);
  e_skip_blanks(e);
  return ZRN_OK;
}
