// Literal and folded block scalars.
#include <cstring>

#include "engine/chartype.h"
#include "engine/engine.h"

namespace {

struct header {
  int chomping;
  int indicator;  // 0 when the indentation is detected from the first content line
};

// Takes the two indicators in either order and at most one of each, so "|2-" and "|-2" both give
// indicator 2 with strip. A repeated one or a 0 ends the loop and then fails the end-of-line check
// below.
int read_header(zrn_engine *e, header *h) noexcept {
  *h = header{ZRN_CHOMP_CLIP, 0};
  bool chomp_seen = false;
  for (;;) {
    char c = e->cur.pos < e->cur.size ? e->cur.text[e->cur.pos] : '\0';
    if ((c == '+' || c == '-') && !chomp_seen) {
      h->chomping = c == '+' ? ZRN_CHOMP_KEEP : ZRN_CHOMP_STRIP;
      chomp_seen = true;
    } else if (c >= '1' && c <= '9' && !h->indicator) {
      h->indicator = c - '0';
    } else {
      break;
    }
    e->cur.pos++;
  }
  // Marks where the indicators stop, so that a '#' opens a comment only if at least one blank was
  // skipped: "| # x" passes, "|# x" fails.
  uint64_t after = e->cur.pos;
  e_skip_blanks(e);
  if (e->cur.pos < e->cur.size && e->cur.text[e->cur.pos] == '#' && e->cur.pos > after) {
    if (e_skip_to_eol(e) < 0) return ZRN_STOP;
  } else if (!e_at_eol(e) || (e->cur.pos < e->cur.size && e->cur.text[e->cur.pos] == '#')) {
    return e_fail(e, ZRN_ERR_STATE, e->cur.pos);
  }
  return ZRN_OK;
}

constexpr uint32_t k_first_lines = 64;

// Apart from the recording of a line, which most lines of a scalar take
// without growing the table.
[[gnu::cold, gnu::noinline]] bool grow_lines(zrn_engine *e) noexcept {
  return zrn_room_for_one(e->alloc, &e->scalar.lines, e->scalar.count, &e->scalar.cap, k_first_lines);
}

bool holds_tab(const zrn_engine *e, const zrn_line *cls) noexcept {
  return cls->end > cls->start &&
         std::memchr(e->cur.text + cls->start, '\t', cls->end - cls->start) != nullptr;
}

}  // namespace

// text must point into the engine's text, because the offset of a failure is taken by subtracting
// its start. breaks counts the line breaks between the previous recorded line and this one.
int e_record_line(zrn_engine *e, const char *text, uint32_t len, uint32_t breaks,
                  uint32_t more_indented) noexcept {
  if (e->scalar.count == e->scalar.cap && !grow_lines(e)) [[unlikely]]
    return e_fail(e, ZRN_ERR_NOMEM, static_cast<uint64_t>(text - e->cur.text));
  e->scalar.lines[e->scalar.count++] = zrn_block_line{text, len, breaks, more_indented};
  return ZRN_OK;
}

// Expects the cursor on the '|' or '>'. Lines are first recorded as slices of the source with
// their indentation cut off, and zrn_finish_block then joins them according to style and chomping.
// The line that ends the scalar is not consumed, so the cursor stays at its start for the caller.
int e_block_scalar(zrn_engine *e, zrn_event *event, int64_t floor) noexcept {
  bool folded = e->cur.text[e->cur.pos] == '>';
  event->style = folded ? ZARNEL_STYLE_FOLDED : ZARNEL_STYLE_LITERAL;
  e->cur.pos++;
  header hd{};
  int r = read_header(e, &hd);
  if (r < 0) return r;
  e_line_done(e, e->cur.pos);

  // Content indentation, or -1 until a first content line sets it. Indicator 2 under floor 4 gives
  // 6; a negative floor counts as 0, giving 2.
  int64_t h = hd.indicator ? hd.indicator + (floor > 0 ? floor : 0) : -1;
  bool at_root = floor < 0;
  bool content = false;
  bool last_had_break = false;
  uint32_t empty = 0;    // empty lines since the last content line
  int64_t lead_max = 0;  // widest empty line before the first content line
  e->scalar.count = 0;
  while (e->cur.pos < e->cur.size) {
    zrn_line_facts facts;
    zrn_line cls;
    e_line_at(e, e->cur.pos, &facts, &cls);
    int64_t indent = cls.indent;
    if (at_root && (cls.flags & (ZRN_LINE_DOC_START | ZRN_LINE_DOC_END))) break;
    const char *line_text = e->cur.text + cls.start;
    if (!(cls.flags & ZRN_LINE_BLANK)) {
      if (h < 0) {
        if (indent <= floor) break;
        h = indent;
        // Empty lines ahead of the content may not be wider than it: one of 4 spaces before
        // content at 2 fails.
        if (lead_max > h) return e_fail(e, ZRN_ERR_INDENT, facts.first_nonspace);
      } else if (indent <= floor || indent < h) {
        break;
      }
      // The first content line has only the empty lines above it to count; a later one adds the
      // break that ended its predecessor, so two empty lines between make 3.
      uint32_t breaks = empty + (content ? 1 : 0);
      // A line indented by exactly h still counts as more indented when its byte at h is a blank.
      bool more = indent > h || zrn_is_blank(static_cast<unsigned char>(line_text[h]));
      if ((r = e_record_line(e, line_text + h, static_cast<uint32_t>(cls.end - cls.start - h), breaks,
                             more)) < 0)
        return r;
      content = true;
      empty = 0;
      last_had_break = cls.end < e->cur.size;
    } else if (holds_tab(e, &cls)) {
      if (h < 0) {
        // A tab where only indentation can stand.
        if (indent <= floor) return e_fail(e, ZRN_ERR_INDENT, facts.first_nonspace);
        h = indent;
        if (lead_max > h) return e_fail(e, ZRN_ERR_INDENT, facts.first_nonspace);
      } else if (indent < h) {
        break;
      }
      if ((r = e_record_line(e, line_text + h, static_cast<uint32_t>(cls.end - cls.start - h),
                             empty + (content ? 1 : 0), 1)) < 0)
        return r;
      content = true;
      empty = 0;
      last_had_break = cls.end < e->cur.size;
    } else if (h >= 0 && indent > h) {
      // Spaces past the content indentation are text: with h 2, a line of 5 spaces records 3 of
      // them.
      if ((r = e_record_line(e, line_text + h, static_cast<uint32_t>(indent - h), empty + (content ? 1 : 0),
                             1)) < 0)
        return r;
      content = true;
      empty = 0;
      last_had_break = cls.end < e->cur.size;
    } else {
      ++empty;
      if (!content && indent > lead_max) lead_max = indent;
    }
    e_line_done(e, cls.end);
  }
  // Breaks after the last content line, left to chomping: its own, if the text did not end there,
  // plus one per empty line. "a" followed by two empty lines gives 3.
  int trailing = static_cast<int>(empty + (last_had_break ? 1 : 0));
  int len = 0;
  const char *v =
      zrn_finish_block(e->scalar.lines, e->scalar.count, folded, hd.chomping, trailing, e->pool, &len);
  if (len < 0) return e_fail(e, ZRN_ERR_NOMEM, e->cur.pos);
  // Without a result the value is still a zero-length slice at the cursor, not a null pointer.
  event->value = v ? zrn_slice{v, static_cast<uint32_t>(len)} : zrn_slice{e->cur.text + e->cur.pos, 0};
  event->in_source = 0;
  e_set_end(e, event, e->cur.pos);
  return ZRN_OK;
}
