// Where the engine stands: lines, columns, line caches and error positions.
#include "engine/chartype.h"
#include "engine/engine.h"
#include "text/kernels.h"
#include "text/stopsets.h"

namespace {

// Start of the line before the one starting at line_start (> 0).
uint64_t previous_line_start(const char *text, uint64_t line_start) noexcept {
  uint64_t i = line_start - 1;  // the last byte of the break
  // "\r\n" is one break: in "a\r\nb", going back from 3 gives 0. Without this step the '\r' would
  // end the walk at 2 and count a line too many.
  if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') --i;
  while (i > 0 && text[i - 1] != '\n' && text[i - 1] != '\r') --i;
  return i;
}

// Whether offset, past the current line's start, still lies on that line
// while the cache holds the next line from its start, as after the look a
// plain scalar takes at the line below it: the line then ends at the break
// before that start, and no scan for breaks is needed.
bool on_line_before_cache(const zrn_engine *e, uint64_t offset) noexcept {
  const uint64_t next = e->cache.start;
  if (e->cache.line != e->cur.line + 1 || offset >= next || !e->cache.facts_valid ||
      !zrn_is_break(static_cast<unsigned char>(e->cur.text[next - 1])))
    return false;
  const bool crlf =
      next - 1 > e->cur.line_start_offset && e->cur.text[next - 1] == '\n' && e->cur.text[next - 2] == '\r';
  return offset <= next - 1 - crlf;
}

}  // namespace

void e_position_slow(const zrn_engine *e, uint64_t offset, uint32_t *line, uint32_t *column) noexcept {
  uint64_t start = e->cur.line_start_offset;
  uint32_t l = e->cur.line;
  if (offset > e->cur.size) offset = e->cur.size;
  while (offset < start && start > 0) {
    start = previous_line_start(e->cur.text, start);
    --l;
  }
  // Forward from the current line, for offsets the scanners looked ahead to.
  if (offset > start && l == e->cur.line && !on_line_before_cache(e, offset)) {
    const zrn_text_kernels *k = zrn_text_active();
    for (uint64_t i = start; i < offset;) {
      ptrdiff_t hit = k->stopset_find(&zrn_break_stopset, e->cur.text + i, offset - i);
      if (hit < 0) break;
      i += static_cast<uint64_t>(hit);
      if (e->cur.text[i] == '\r' && i + 1 < e->cur.size && e->cur.text[i + 1] == '\n') ++i;
      ++l;
      start = ++i;
    }
  }
  *line = l;
  *column = static_cast<uint32_t>(offset - start + 1);
}

int e_fail(zrn_engine *e, unsigned code, uint64_t offset) noexcept {
  return e_fail_message(e, code, offset, nullptr);
}

int e_fail_message(zrn_engine *e, unsigned code, uint64_t offset, const char *message) noexcept {
  uint32_t line = 0, column = 0;
  e_position(e, offset, &line, &column);
  if (message)
    zrn_error_set(&e->error, code, line, column, offset, "%s at byte %zu", message,
                  static_cast<size_t>(offset));
  else
    zrn_error_set(&e->error, code, line, column, offset, nullptr);
  return ZRN_FAIL;
}

void e_line_at(const zrn_engine *e, uint64_t offset, zrn_line_facts *facts, zrn_line *cls) noexcept {
  e->kernels->line_facts(e->cur.text, e->cur.size, offset, facts);
  zrn_scan_line_f(e->cur.text, static_cast<uint32_t>(offset), facts, cls);
}

void e_line_info_fill(zrn_engine *e) noexcept {
  e_line_at(e, e->cur.pos, &e->cache.facts, &e->cache.cls);
  e->cache.start = e->cur.pos;
  e->cache.line = e->cur.line;
  e->cache.facts_valid = 1;
}

int e_close_to(zrn_engine *e, int target) noexcept {
  uint64_t at = e->cur.pos;
  while (at < e->cur.size && zrn_is_blank(static_cast<unsigned char>(e->cur.text[at]))) ++at;
  return e_close_at(e, target, at);
}

// Closes the innermost collection first and does nothing when depth is already at or below target.
// Each end event has no width: it starts and ends at the same offset.
int e_close_at(zrn_engine *e, int target, uint64_t at) noexcept {
  while (e->depth > target) {
    if (e_flush_q_value(e) < 0) return ZRN_STOP;
    bool is_map = e->stack[e->depth - 1].is_map;
    e->depth--;
    if (e_emit_simple(e, is_map ? ZARNEL_EVENT_MAPPING_END : ZARNEL_EVENT_SEQUENCE_END, 0, at, at) < 0)
      return ZRN_STOP;
  }
  return ZRN_OK;
}
