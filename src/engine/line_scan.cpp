/*
 * Works out what kind of line starts at an offset, and finds where a plain scalar's text ends on
 * its line. The line classifier takes the first non-space and line end already found and looks
 * only at the bytes between them. The scalar scan jumps between stop bytes, passing over those
 * that are content where they stand, then reports the reason it stopped and both ends of the text.
 * The two share no state.
 */
#include "engine/line_scan.h"

#include "engine/chartype.h"
#include "text/stopsets.h"

namespace {

unsigned char at(const char *text, uint64_t i) noexcept {
  return static_cast<unsigned char>(text[i]);
}

// A byte that may follow '-', '?' or ':' for the indicator to count as one.
bool blank_break_or_end(const char *text, uint64_t size, uint64_t i) noexcept {
  return i >= size || zrn_ct(at(text, i), ZRN_CT_BLANK | ZRN_CT_BREAK);
}

uint32_t skip_blanks(const char *text, uint32_t i, uint32_t end) noexcept {
  while (i < end && zrn_is_blank(at(text, i))) ++i;
  return i;
}

bool marker_at(const char *text, uint32_t b, uint32_t end, char c) noexcept {
  // The subtraction is unsigned, so b must not be past end; the caller has already returned for
  // lines with b >= end.
  if (end - b < 3 || text[b] != c || text[b + 1] != c || text[b + 2] != c) return false;
  return b + 3 == end || zrn_is_blank(at(text, b + 3));
}

}  // namespace

void zrn_scan_line_flagged(const char *text, uint32_t start, const zrn_line_facts *facts,
                           zrn_line *out) noexcept {
  uint32_t b = facts->first_nonspace;
  uint32_t end = facts->line_end;
  out->start = start;
  out->end = end;
  out->indent = b - start;
  out->flags = 0;
  out->first = 0;
  if (b >= end) {
    out->flags = ZRN_LINE_BLANK;
    return;
  }
  unsigned char c = at(text, b);
  bool column0 = b == start;
  if (c == '\t') {
    // A line of only blanks is blank even with tabs; the tab flag joins it only when the tab is in
    // the first column.
    if (skip_blanks(text, b, end) >= end) {
      out->flags = column0 ? (ZRN_LINE_TAB | ZRN_LINE_BLANK) : ZRN_LINE_BLANK;
      return;
    }
    out->flags = ZRN_LINE_TAB;
  } else if (c == '#') {
    out->flags = ZRN_LINE_COMMENT;
  } else if (column0 && c == '%') {
    out->flags = ZRN_LINE_DIRECTIVE;
  } else if (column0 && marker_at(text, b, end, '-')) {
    out->flags = ZRN_LINE_DOC_START;
  } else if (column0 && marker_at(text, b, end, '.')) {
    out->flags = ZRN_LINE_DOC_END;
  }
  out->first = c;
}

uint64_t zrn_scan_plain(const char *text, uint64_t size, uint32_t start, int in_flow,
                        unsigned *stop) noexcept {
  const zrn_stopset *set = in_flow ? &zrn_plain_stop_flow : &zrn_plain_stop_block;
  const zrn_text_kernels *k = zrn_text_active();
  // Most runs are short: the portable kernel beats a byte loop only past the
  // first 64 bytes, a vector kernel past the first few, where flow scalars
  // mostly end.
  bool portable = k->stopset_find == zrn_text_stopset_find_scalar;
  bool bytes_first = portable || in_flow;
  uint64_t near = portable ? 64 : 16;
  uint64_t i = start;
  uint64_t end;
  for (;;) {
    uint64_t hit = i;
    if (bytes_first) {
      uint64_t near_end = size - i <= near ? size : i + near;
      while (hit < near_end && !zrn_stopset_has(*set, at(text, hit))) ++hit;
    }
    // Skipped when the byte loop already stands on a stop byte; otherwise the kernel goes on from
    // where that loop gave up.
    if (hit < size && (!bytes_first || !zrn_stopset_has(*set, at(text, hit)))) {
      ptrdiff_t found = k->stopset_find(set, text + hit, size - hit);
      hit = found < 0 ? size : hit + static_cast<uint64_t>(found);
    }
    if (hit >= size) {
      *stop = ZRN_PLAIN_END;
      end = size;
      break;
    }
    unsigned char c = at(text, hit);
    if (c == '\n' || c == '\r') {
      *stop = ZRN_PLAIN_BREAK;
      end = hit;
      break;
    }
    if (c == '#') {
      // Tested first, so the look at the byte before never reaches back past start.
      if (hit == start) {
        *stop = ZRN_PLAIN_COMMENT;
        return (uint64_t{start} << 32) | start;
      }
      if (zrn_is_blank(at(text, hit - 1))) {
        *stop = ZRN_PLAIN_COMMENT;
        end = hit;
        break;
      }
      i = hit + 1;
      continue;
    }
    if (c == ':') {
      // "a: b" ends at the colon and "a:b" reads on; in flow, "a:]" ends there too.
      bool key =
          blank_break_or_end(text, size, hit + 1) || (in_flow && zrn_ct(at(text, hit + 1), ZRN_CT_FLOW));
      if (key) {
        *stop = ZRN_PLAIN_KEY;
        end = hit;
        break;
      }
      i = hit + 1;
      continue;
    }
    *stop = ZRN_PLAIN_FLOW;
    end = hit;
    break;
  }
  while (end > start && zrn_is_blank(at(text, end - 1))) --end;
  // With "ab  : c" at offset 4, the colon is at 8 but end is trimmed to 6, giving 6 in the high
  // half and 4 in the low.
  return (end << 32) | start;
}
