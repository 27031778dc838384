// Keeping comments while a parse builds its store: each comment line and
// each blank line waits until the node it belongs to is known, and is then
// placed as that node's head, foot or line comment, or as a document's
// start or end.
#include <algorithm>
#include <cstring>

#include "core/error.h"
#include "doc/comments.h"
#include "vozarezaz.h"

namespace {

constexpr uint32_t k_first_text = 1024;
constexpr uint32_t k_first_lines = 32;

uint64_t key_of(uint32_t node, unsigned place) noexcept {
  return uint64_t{node} << 3 | place;
}

bool is_break(char c) noexcept {
  return c == '\n' || c == '\r';
}

bool text_room(zrn_comment_recorder *r, uint64_t more) noexcept {
  const uint64_t want = uint64_t{r->text_len} + more;
  if (want <= r->text_cap) return true;
  return zrn_grow_to(r->builder->store.alloc, &r->text, r->text_len, &r->text_cap, want, k_first_text);
}

// Offset of line's first byte in the source, breaks counted as the engine
// counts them; the source's length for a line past its end. The lines
// asked for stay close to each other: the cursor walks there, forward or back.
uint64_t line_offset(zrn_comment_recorder *r, uint32_t line) noexcept {
  const zrn_dom *s = &r->builder->store;
  const char *t = s->source;
  while (line < r->seek_line && r->seek_start > 0) {
    uint64_t i = r->seek_start - 1;  // the break ending the line before
    if (i > 0 && t[i] == '\n' && t[i - 1] == '\r') --i;
    while (i > 0 && !is_break(t[i - 1])) --i;
    r->seek_start = i;
    --r->seek_line;
  }
  for (uint64_t i = r->seek_start; r->seek_line < line && i < s->source_len; ++i) {
    if (!is_break(t[i])) continue;
    if (t[i] == '\r' && i + 1 < s->source_len && t[i + 1] == '\n') ++i;
    r->seek_start = i + 1;
    ++r->seek_line;
  }
  return r->seek_line == line ? r->seek_start : s->source_len;
}

bool line_blank(zrn_comment_recorder *r, uint32_t line) noexcept {
  const zrn_dom *s = &r->builder->store;
  const uint64_t start = line_offset(r, line);
  if (start >= s->source_len) return false;
  for (uint64_t i = start; i < s->source_len && !is_break(s->source[i]); ++i)
    if (s->source[i] != ' ' && s->source[i] != '\t') return false;
  return true;
}

bool add_pending(zrn_comment_recorder *r, const zrn_comment_line &l) noexcept {
  if (!zrn_room_for_one(r->builder->store.alloc, &r->pending, r->pending_count, &r->pending_cap,
                        k_first_lines))
    return false;
  r->pending[r->pending_count++] = l;
  return true;
}

// The blank lines after the last line known to be taken and before line wait with the comments.
bool note_blank_lines(zrn_comment_recorder *r, uint32_t line) noexcept {
  for (uint32_t l = r->last_line + 1; l < line; ++l)
    if (line_blank(r, l) && !add_pending(r, zrn_comment_line{0, 0, l, 0, 0})) return false;
  if (line > r->last_line) r->last_line = line;
  return true;
}

// A line comment is placed at most once per node, and most nodes have
// none: a bit per node tells.
bool has_line_comment(const zrn_comment_recorder *r, uint32_t node) noexcept {
  return node / 8 < r->line_bits_cap && (r->line_bits[node / 8] >> (node % 8) & 1);
}

bool add_made(zrn_comment_recorder *r, uint64_t key, uint32_t offset, uint32_t len) noexcept {
  if (!zrn_room_for_one(r->builder->store.alloc, &r->made, r->made_count, &r->made_cap, k_first_lines))
    return false;
  r->made[r->made_count++] = zrn_comment_made{key, offset, len};
  return true;
}

bool add_line_comment(zrn_comment_recorder *r, uint32_t node, uint32_t offset, uint32_t len) noexcept {
  const uint32_t byte = node / 8;
  if (byte >= r->line_bits_cap) {
    const uint32_t old_cap = r->line_bits_cap;
    if (!zrn_grow_to(r->builder->store.alloc, &r->line_bits, old_cap, &r->line_bits_cap, uint64_t{byte} + 1,
                     k_first_lines))
      return false;
    std::memset(r->line_bits + old_cap, 0, r->line_bits_cap - old_cap);
  }
  r->line_bits[byte] = static_cast<uint8_t>(r->line_bits[byte] | 1u << (node % 8));
  return add_made(r, key_of(node, ZARNEL_COMMENT_LINE), offset, len);
}

// Drops the waiting line i.
void take_pending(zrn_comment_recorder *r, uint32_t i) noexcept {
  std::memmove(r->pending + i, r->pending + i + 1, (r->pending_count - i - 1) * sizeof *r->pending);
  --r->pending_count;
}

// Places the waiting lines [0, count) at the node's place. Every place but
// a document's end is placed once; that one grows after what it holds.
bool place(zrn_comment_recorder *r, uint32_t node, unsigned where, uint32_t count) noexcept {
  if (count == 0) return true;
  const uint64_t key = key_of(node, where);
  const bool grows =
      where == ZARNEL_COMMENT_DOCUMENT_END && r->end_made < r->made_count && r->made[r->end_made].key == key;
  const uint32_t at = grows ? r->end_made : r->made_count;
  uint64_t size = at < r->made_count ? r->made[at].len : 0;
  for (uint32_t i = 0; i < count; ++i) size += r->pending[i].len + 1;
  if (!text_room(r, size)) return false;
  const uint32_t start = r->text_len;
  if (at < r->made_count) {
    std::memcpy(r->text + r->text_len, r->text + r->made[at].offset, r->made[at].len);
    r->text_len += r->made[at].len;
  }
  for (uint32_t i = 0; i < count; ++i) {
    std::memcpy(r->text + r->text_len, r->text + r->pending[i].offset, r->pending[i].len);
    r->text_len += r->pending[i].len;
    r->text[r->text_len++] = '\n';
  }
  std::memmove(r->pending, r->pending + count, (r->pending_count - count) * sizeof *r->pending);
  r->pending_count -= count;
  if (at == r->made_count) {
    if (where == ZARNEL_COMMENT_DOCUMENT_END) r->end_made = at;
    return add_made(r, key, start, r->text_len - start);
  }
  r->made[at].offset = start;
  r->made[at].len = r->text_len - start;
  return true;
}

// The waiting lines a collection's end takes as its foot: in a flow
// collection all of them, in a block one those that stand at its entries'
// column or deeper, up to the first that stands left of it; blank lines
// after the last comment taken wait on.
uint32_t foot_count(const zrn_comment_recorder *r, int32_t level) noexcept {
  uint32_t count = 0;
  for (uint32_t i = 0; i < r->pending_count; ++i) {
    const zrn_comment_line &l = r->pending[i];
    if (l.column == 0) continue;
    if (!r->flow[level] && l.column < r->columns[level]) break;
    count = i + 1;
  }
  return count;
}

// The last line a node's event takes: an event that ends at a line's first
// column ended with the line before; a block scalar's text takes the empty
// lines before that only when they are its own (kept by its chomping).
uint32_t last_line_of(zrn_comment_recorder *r, const zrn_event *ev) noexcept {
  if (ev->end_column != 1 || ev->end_line <= ev->start_line) return ev->end_line;
  uint32_t last = ev->end_line - 1;
  const bool block = ev->kind == ZARNEL_EVENT_SCALAR &&
                     (ev->style == ZARNEL_STYLE_LITERAL || ev->style == ZARNEL_STYLE_FOLDED);
  if (!block) return last;
  uint32_t kept = 0;
  for (uint32_t i = ev->value.len; i > 0 && ev->value.ptr[i - 1] == '\n'; --i) ++kept;
  kept = kept > 1 ? kept - 1 : 0;
  uint32_t empty = 0;
  while (last - empty > ev->start_line && line_blank(r, last - empty)) ++empty;
  return last - (empty > kept ? empty - kept : 0);
}

// The waiting lines that stand before a node starting at line and column:
// those read ahead of it while its event was held back stand after it.
uint32_t lines_before(const zrn_comment_recorder *r, uint32_t line, uint32_t column) noexcept {
  uint32_t count = 0;
  while (count < r->pending_count && (r->pending[count].line < line ||
                                      (r->pending[count].line == line && r->pending[count].column < column)))
    ++count;
  return count;
}

// A comment read ahead after the node on the line it ends on is its line comment.
bool take_line_comment(zrn_comment_recorder *r, uint32_t node, uint32_t line) noexcept {
  if (r->pending_count == 0 || !r->pending[0].after_content || r->pending[0].line != line ||
      has_line_comment(r, node))
    return true;
  const zrn_comment_line l = r->pending[0];
  take_pending(r, 0);
  return add_line_comment(r, node, l.offset, l.len);
}

bool on_node(zrn_comment_recorder *r, const zrn_event *ev, uint32_t node) noexcept {
  const zrn_dom_builder *b = r->builder;
  const bool first = r->root == ZRN_NONE;
  if (first) r->root = node;
  const uint32_t before = lines_before(r, ev->start_line, ev->start_column);
  if (!place(r, node, first ? ZARNEL_COMMENT_DOCUMENT_START : ZARNEL_COMMENT_HEAD, before)) return false;
  r->last_node = node;
  const bool opens = ev->kind == ZARNEL_EVENT_SEQUENCE_START || ev->kind == ZARNEL_EVENT_MAPPING_START;
  if (opens) {
    r->columns[b->stack_depth] = ev->start_column;
    r->flow[b->stack_depth] = ev->flow;
    r->last_node_line = ev->start_line;
    return true;
  }
  r->last_node_line = ev->end_line ? ev->end_line : ev->start_line;
  const uint32_t last = last_line_of(r, ev);
  if (last > r->last_line) r->last_line = last;
  return take_line_comment(r, node, r->last_node_line);
}

int record_event(void *user, const zrn_event *ev) noexcept {
  auto *r = static_cast<zrn_comment_recorder *>(user);
  zrn_dom_builder *b = r->builder;
  const int32_t level = b->stack_depth;
  const uint32_t closing = level > 0 ? b->stack[level] : ZRN_NONE;
  const uint32_t nodes_before = b->store.node_count;
  if (int rc = r->inner(b, ev)) return rc;
  bool ok = note_blank_lines(r, ev->start_line);
  switch (ev->kind) {
    case ZARNEL_EVENT_DOCUMENT_START:
      r->root = ZRN_NONE;
      if (ev->end_line > r->last_line) r->last_line = ev->end_line;
      break;
    case ZARNEL_EVENT_SEQUENCE_END:
    case ZARNEL_EVENT_MAPPING_END:
      ok = ok && place(r, closing, ZARNEL_COMMENT_FOOT, foot_count(r, level));
      r->last_node = closing;
      r->last_node_line = ev->end_line;
      if (r->flow[level]) ok = ok && take_line_comment(r, closing, ev->end_line);
      if (ev->end_line > r->last_line && r->flow[level]) r->last_line = ev->end_line;
      break;
    case ZARNEL_EVENT_DOCUMENT_END:
      if (r->root != ZRN_NONE) ok = ok && place(r, r->root, ZARNEL_COMMENT_DOCUMENT_END, r->pending_count);
      r->last_root = r->root;
      r->root = ZRN_NONE;
      r->end_marker_line = ev->style ? ev->end_line : 0;
      if (ev->style && ev->end_line > r->last_line) r->last_line = ev->end_line;
      break;
    case ZARNEL_EVENT_STREAM_END:
      if (r->last_root != ZRN_NONE)
        ok = ok && place(r, r->last_root, ZARNEL_COMMENT_DOCUMENT_END, r->pending_count);
      break;
    default:
      if (b->store.node_count > nodes_before) ok = ok && on_node(r, ev, b->store.node_count - 1);
      break;
  }
  if (ok) return 0;
  return dom_fail(b, ZRN_ERR_NOMEM);
}

int record_comment(void *user, zrn_slice text, uint32_t line, uint32_t column, uint8_t own_line) noexcept {
  auto *r = static_cast<zrn_comment_recorder *>(user);
  bool ok = text_room(r, text.len);
  const uint32_t offset = r->text_len;
  if (ok) {
    std::memcpy(r->text + offset, text.ptr, text.len);
    r->text_len += text.len;
    ok = note_blank_lines(r, line);
  }
  // After content, it is that content's line comment, unless the node ended
  // on another line or has one already: it then waits like a comment line
  // (a node whose event is held back takes it when it comes).
  if (ok && !own_line && r->end_marker_line == line && r->last_root != ZRN_NONE && r->root == ZRN_NONE) {
    ok = add_pending(r, zrn_comment_line{offset, text.len, line, column, 0}) &&
         place(r, r->last_root, ZARNEL_COMMENT_DOCUMENT_END, 1);
  } else if (ok && !own_line && r->last_node != ZRN_NONE && r->last_node_line == line &&
             !has_line_comment(r, r->last_node) && r->pending_count == 0) {
    ok = add_line_comment(r, r->last_node, offset, text.len);
  } else if (ok) {
    ok = add_pending(r, zrn_comment_line{offset, text.len, line, column, static_cast<uint8_t>(!own_line)});
  }
  if (ok) return 0;
  return dom_fail(r->builder, ZRN_ERR_NOMEM);
}

}  // namespace

zrn_sink zrn_dom_comment_sink(zrn_dom_builder *builder, zrn_comment_recorder *r,
                              int (*inner)(void *, const zrn_event *) noexcept) noexcept {
  std::memset(static_cast<void *>(r), 0, sizeof *r);
  r->builder = builder;
  r->last_node = r->root = r->last_root = ZRN_NONE;
  r->seek_line = 1;
  r->end_made = UINT32_MAX;
  // Without the fast slots, which would be handed the recorder for the builder.
  zrn_sink sink = zrn_dom_sink(builder, false);
  r->inner = inner;
  sink.user = r;
  sink.on_event = record_event;
  sink.on_comment = record_comment;
  sink.needs |= ZRN_NEED_COMMENTS | ZRN_NEED_START_POSITIONS | ZRN_NEED_END_POSITIONS;
  return sink;
}

void zrn_comment_recorder_release(zrn_comment_recorder *r) noexcept {
  const zrn_allocator *alloc = r->builder->store.alloc;
  zrn_release(alloc, r->text);
  zrn_release(alloc, r->pending);
  zrn_release(alloc, r->made);
  zrn_release(alloc, r->line_bits);
  r->line_bits = nullptr;
  r->text = nullptr;
  r->pending = nullptr;
  r->made = nullptr;
}

bool zrn_comment_recorder_finish(zrn_comment_recorder *r) noexcept {
  zrn_dom *s = &r->builder->store;
  bool ok = true;
  zrn_span base = 0;
  if (r->made_count) {
    ok = zrn_dom_str_put(s, r->text, r->text_len, &base) == 0 && dom_comments_reserve(s, r->made_count);
    for (uint32_t i = 0; ok && i < r->made_count; ++i) {
      const zrn_comment_made &m = r->made[i];
      s->comments->entries[i] = {m.key, zrn_span_make(zrn_span_offset(base) + m.offset, m.len, true)};
    }
    if (ok) {
      zrn_comment_entry *entries = s->comments->entries;
      s->comments->count = r->made_count;
      std::sort(entries, entries + r->made_count,
                [](const zrn_comment_entry &a, const zrn_comment_entry &b) { return a.key < b.key; });
    }
  }
  zrn_comment_recorder_release(r);
  return ok;
}
