// Plain scalars continued over later lines.
#include "engine/chartype.h"
#include "engine/engine.h"

namespace {

// Past the comment that ends the scalar's line. A sink that reads comments
// gets it from the driver, after the scalar's event: it belongs to the scalar.
void pass_comment(zrn_engine *e) noexcept {
  if (e->cfg.comments)
    e_skip_blanks(e);
  else
    e_skip_to_eol(e);
}

}  // namespace

int e_plain_multiline(zrn_engine *e, uint64_t first_run, unsigned stop, int64_t floor, zrn_event *event,
                      int at_root) noexcept {
  uint32_t rs = zrn_run_start(first_run), re = zrn_run_end(first_run);
  // Every run ends on the line being scanned: its position is taken there,
  // before the look at the next line moves the engine on.
  e_set_end(e, event, re);
  // Most plain scalars keep to one line: the first run is recorded only when another follows.
  e->scalar.count = 0;
  int r;
  e->cur.pos = re;
  if (stop == ZRN_PLAIN_COMMENT) {
    pass_comment(e);
  } else {
    uint32_t breaks = 0;
    for (;;) {
      e_skip_blanks(e);
      if (e->cur.pos >= e->cur.size) break;
      if (e->cur.text[e->cur.pos] == '#') {
        if (breaks == 0) pass_comment(e);
        break;
      }
      // At a line break: does the next line go on with the scalar?
      e_line_done(e, e->cur.pos);
      // Classified through the engine's cache: the driver reuses it when the scalar ends here.
      const zrn_line *cls = e_line_info_here(e);
      if (cls->flags & ZRN_LINE_BLANK) {
        ++breaks;
        e->cur.pos = cls->end;
        continue;
      }
      ++breaks;
      uint64_t first = e->cache.facts.first_nonspace;
      while (first < cls->end && zrn_is_blank(static_cast<unsigned char>(e->cur.text[first]))) ++first;
      bool ends = (cls->flags & (ZRN_LINE_DOC_START | ZRN_LINE_DOC_END)) || e->cur.text[first] == '#' ||
                  (!at_root && static_cast<int64_t>(cls->indent) <= floor);
      // A line that ends the scalar is left to the driver; the breaks before it were separation.
      if (ends) break;
      unsigned next_stop = 0;
      uint64_t run = zrn_scan_plain(e->cur.text, e->cur.size, static_cast<uint32_t>(first), 0, &next_stop);
      uint32_t ns = zrn_run_start(run), ne = zrn_run_end(run);
      if (next_stop == ZRN_PLAIN_KEY) return e_fail_key_in_plain(e, ns, rs);
      if (e->scalar.count == 0 && (r = e_record_line(e, e->cur.text + rs, re - rs, 0, 0)) < 0) return r;
      if ((r = e_record_line(e, e->cur.text + ns, ne - ns, breaks, 0)) < 0) return r;
      e_set_end(e, event, ne);
      breaks = 0;
      e->cur.pos = ne;
      if (next_stop == ZRN_PLAIN_COMMENT) {
        pass_comment(e);
        break;
      }
    }
  }
  if (e->scalar.count > 1) {
    int len = 0;
    const char *v = zrn_fold_plain(e->scalar.lines, e->scalar.count, e->pool, &len);
    if (len < 0) return e_fail(e, ZRN_ERR_NOMEM, e->cur.pos);
    event->value = zrn_slice{v, static_cast<uint32_t>(len)};
    event->in_source = 0;
  }
  return ZRN_OK;
}
