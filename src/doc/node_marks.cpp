// Node positions: recording them while building, and reading them back.
#include "doc/node_marks.h"

#include "core/error.h"
#include "doc/dom.h"
#include "doc/handle.h"

namespace {

constexpr uint32_t k_first_mark_cap = 256;

uint64_t mark_of(uint32_t line, uint32_t column) noexcept {
  return uint64_t{line} << 32 | column;
}

bool marks_room(zrn_dom *s, uint64_t want) noexcept {
  return want <= s->mark_cap ||
         zrn_grow_to(s->alloc, &s->marks, s->mark_count, &s->mark_cap, want, k_first_mark_cap);
}

bool is_break(char c) noexcept {
  return c == '\n' || c == '\r';
}

// Moves line and start (the offset of its first byte) forward over the
// breaks before offset, stopping at line stop.
void lines_forward(const char *t, uint64_t len, uint32_t *line, uint64_t *start, uint64_t offset,
                   uint32_t stop) noexcept {
  for (uint64_t i = *start; i < offset && *line < stop; ++i) {
    if (!is_break(t[i])) continue;
    if (t[i] == '\r' && i + 1 < len && t[i + 1] == '\n') ++i;
    *start = i + 1;
    ++*line;
  }
}

// Moves the recording's line back by one.
void line_back(zrn_dom *s) noexcept {
  const char *t = s->source;
  uint64_t i = s->mark_line_start - 1;  // the break ending the line before
  if (i > 0 && t[i] == '\n' && t[i - 1] == '\r') --i;
  while (i > 0 && !is_break(t[i - 1])) --i;
  s->mark_line_start = i;
  --s->mark_line;
}

// Moves the recording's line to the one holding offset, forward or back,
// so that nodes in text order cost one pass.
void seek_line(zrn_dom *s, uint64_t offset) noexcept {
  while (s->mark_line_start > offset) line_back(s);
  lines_forward(s->source, s->source_len, &s->mark_line, &s->mark_line_start, offset, UINT32_MAX);
}

// The recording's line moved to line, forward or back.
void seek_line_number(zrn_dom *s, uint32_t line) noexcept {
  while (s->mark_line > line) line_back(s);
  lines_forward(s->source, s->source_len, &s->mark_line, &s->mark_line_start, s->source_len, line);
}

bool is_space(char c) noexcept {
  return c == ' ' || c == '\t' || is_break(c);
}

// End of the line before the break that ends at i, less its comment.
uint64_t previous_line_end(const char *t, uint64_t i) noexcept {
  --i;
  if (t[i] == '\n' && i > 0 && t[i - 1] == '\r') --i;
  uint64_t start = i;
  while (start > 0 && !is_break(t[start - 1])) --start;
  for (uint64_t j = start; j < i; ++j)
    if (t[j] == '#' && (j == start || t[j - 1] == ' ' || t[j - 1] == '\t')) return j;
  return i;
}

// Start of the tag that stands just before end, blanks, breaks and
// comments apart; end when the token there is no tag.
uint64_t tag_before(const zrn_dom *s, uint64_t end) noexcept {
  const char *t = s->source;
  uint64_t i = end;
  for (;;) {
    while (i > 0 && (t[i - 1] == ' ' || t[i - 1] == '\t')) --i;
    if (i == 0 || !is_break(t[i - 1])) break;
    i = previous_line_end(t, i);
  }
  const uint64_t token_end = i;
  while (i > 0 && !is_space(t[i - 1]) && t[i - 1] != '[' && t[i - 1] != '{' && t[i - 1] != ',') --i;
  return i < token_end && t[i] == '!' ? i : end;
}

// Where the event's node starts: at its properties, which the engine counts
// in a scalar's start but not in a collection's.
uint64_t event_mark(zrn_dom *s, const zrn_event *ev) noexcept {
  if (!(ev->anchor.len | ev->tag.len) || !s->source_len) return mark_of(ev->start_line, ev->start_column);
  seek_line_number(s, ev->start_line);
  uint64_t start = s->mark_line_start + ev->start_column - 1;
  // Lines the engine counts apart from the text's breaks (a byte-order mark
  // inside the text) leave the engine's position as it is.
  if (s->mark_line != ev->start_line || !ev->start_column || start > s->source_len)
    return mark_of(ev->start_line, ev->start_column);
  uint64_t anchor;
  if (ev->anchor.len && dom_in_source(s, ev->anchor.ptr, ev->anchor.len, &anchor) && anchor > 0 &&
      anchor - 1 < start && s->source[anchor - 1] == '&')
    start = anchor - 1;
  if (ev->tag.len) start = tag_before(s, start);
  seek_line(s, start);
  return mark_of(s->mark_line, static_cast<uint32_t>(start - s->mark_line_start + 1));
}

// Every event makes at most one node, the one it starts.
int marking_on_event(void *builder, const zrn_event *ev) noexcept {
  auto *b = static_cast<zrn_dom_builder *>(builder);
  zrn_dom *s = &b->store;
  const int r = b->schema_by_directive ? dom_on_event_by_directive(builder, ev) : zrn_dom_on_event(builder, ev);
  if (r) return r;
  if (s->node_count == s->mark_count) return 0;
  if (!marks_room(s, s->node_count)) return dom_fail(b, ZRN_ERR_NOMEM);
  const uint64_t mark = event_mark(s, ev);
  while (s->mark_count < s->node_count) s->marks[s->mark_count++] = mark;
  return 0;
}

// Byte offset of a line and column in the store's text, counting breaks as the engine does.
uint64_t offset_of(const zrn_dom *s, uint32_t line, uint32_t column) noexcept {
  uint32_t at_line = 1;
  uint64_t start = 0;
  lines_forward(s->source, s->source_len, &at_line, &start, s->source_len, line);
  return start + column - 1;
}

}  // namespace

zrn_sink zrn_dom_marking_sink(zrn_dom_builder *builder) noexcept {
  zrn_sink sink = zrn_dom_sink(builder, false);
  sink.on_event = marking_on_event;
  sink.needs |= ZRN_NEED_START_POSITIONS;
  builder->store.mark_line = 1;
  builder->store.mark_line_start = 0;
  return sink;
}

bool dom_mark_copy(zrn_dom *s, uint32_t node, uint32_t from) noexcept {
  if (!s->marks) return true;
  if (!marks_room(s, uint64_t{node} + 1)) return false;
  const uint64_t mark = from < s->mark_count ? s->marks[from] : 0;
  while (s->mark_count < node) s->marks[s->mark_count++] = 0;
  s->marks[node] = mark;
  if (s->mark_count == node) ++s->mark_count;
  return true;
}

uint32_t dom_mark_line(const zrn_dom *s, uint32_t node) noexcept {
  return node < s->mark_count ? static_cast<uint32_t>(s->marks[node] >> 32) : 0;
}

uint32_t dom_mark_column(const zrn_dom *s, uint32_t node) noexcept {
  return node < s->mark_count ? static_cast<uint32_t>(s->marks[node]) : 0;
}

void dom_report_at(const zrn_dom *s, uint32_t node, const char *format, const char *detail) noexcept {
  const uint32_t line = dom_mark_line(s, node), column = dom_mark_column(s, node);
  const uint64_t at = line ? offset_of(s, line, column) : 0;
  zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, line, column, at, format, detail,
                static_cast<unsigned long long>(at));
}

void dom_marks_drop(zrn_dom *s) noexcept {
  zrn_release(s->alloc, s->marks);
  s->marks = nullptr;
  s->mark_count = s->mark_cap = 0;
}

extern "C" {

ZARNEL_API int zarnel_node_mark(const zarnel_node *node, unsigned *line, unsigned *column) {
  const zrn_dom *s = zrn_handle_store(node);
  if (!s) return ZARNEL_ERR_ARGUMENT;
  const uint32_t l = dom_mark_line(s, node->index);
  if (!l) return ZARNEL_ERR_UNSUPPORTED;
  if (line) *line = l;
  if (column) *column = dom_mark_column(s, node->index);
  return ZARNEL_OK;
}

}  // extern "C"
