// The line driver: document markers, directives, comments, closing by
// indentation, and every content line handed to the node parsers.
#include <cstring>

#include "engine/chartype.h"
#include "engine/engine.h"

namespace {

// The document's null root, when it has none, and its end.
int end_document(zrn_engine *e, uint8_t explicit_end, uint64_t start, uint64_t end) noexcept {
  if (!e->doc.doc_content && e_emit_empty(e, ZARNEL_STYLE_ANY, start, zrn_slice{}, zrn_slice{}, 0) < 0)
    return ZRN_STOP;
  e->doc.doc_content = 0;
  if (e_emit_simple(e, ZARNEL_EVENT_DOCUMENT_END, explicit_end, start, end) < 0) return ZRN_STOP;
  e_document_reset(e);
  return ZRN_OK;
}

// The start of a document, which tells the sink the schema it reads by.
int start_document(zrn_engine *e, uint8_t marker, uint64_t start, uint64_t end) noexcept {
  zrn_event ev = e_event_at(e, ZARNEL_EVENT_DOCUMENT_START, start, end);
  ev.style = marker;
  ev.compat11 = e->cfg.schema == &k_compat11;
  return emit_now(e, &ev);
}

bool directives_pending(const zrn_engine *e) noexcept {
  return e->doc.prefix_start >= 0;
}

// A tab before the first character of a line: only a comment or a flow
// collection may follow it. Gives the offset of the flow collection, 0 for a
// comment line.
int64_t check_tab_indent(zrn_engine *e, const zrn_line *cls) noexcept {
  uint64_t first = e->cache.facts.first_nonspace;
  uint64_t i = first;
  while (i < cls->end && zrn_is_blank(e_byte_at(e, i))) ++i;
  if (i < cls->end && e->cur.text[i] == '#') return 0;
  if (i < cls->end && (e->cur.text[i] == '[' || e->cur.text[i] == '{')) return static_cast<int64_t>(i);
  return e_fail(e, ZRN_ERR_TAB, first);
}

int marker_line(zrn_engine *e, bool *in_doc) noexcept {
  uint64_t marker = e->cur.pos;
  if (e_close_to(e, 0) < 0) return ZRN_STOP;
  if (*in_doc && end_document(e, 0, marker, marker) < 0) return ZRN_STOP;
  uint64_t start = e->doc.prefix_start >= 0 ? static_cast<uint64_t>(e->doc.prefix_start) : marker;
  if (start_document(e, 1, start, marker + 3) < 0) return ZRN_STOP;
  e->doc.prefix_start = -1;
  e->doc.yaml_seen = 0;
  e->root_flow = 0;
  *in_doc = true;
  e->cur.pos = marker + 3;
  e_skip_blanks(e);
  if (!e_at_eol(e)) {
    e->on_marker_line_flag = 1;
    int r = e_node(e, ZRN_CTX_LINE, -1);
    e->on_marker_line_flag = 0;
    if (r < 0) return r;
    e->doc.doc_content = 1;
  }
  e_line_done(e, e->cur.pos);
  return ZRN_OK;
}

int end_marker_line(zrn_engine *e, const zrn_line *cls, bool *in_doc) noexcept {
  uint64_t marker = e->cur.pos;
  uint64_t i = marker + 3;
  while (i < cls->end && zrn_is_blank(e_byte_at(e, i))) ++i;
  if (i < cls->end && !(e->cur.text[i] == '#' && i > marker + 3)) return e_fail(e, ZRN_ERR_STATE, i);
  if (e_close_to(e, 0) < 0) return ZRN_STOP;
  if (*in_doc) {
    if (end_document(e, 1, marker, marker + 3) < 0) return ZRN_STOP;
  } else if (directives_pending(e)) {
    return e_fail(e, ZRN_ERR_DIRECTIVE, marker);
  }
  e->doc.yaml_seen = 0;
  e->doc.prefix_start = -1;
  // The next document's first ':' line keys nothing of this one.
  e->root_flow = 0;
  *in_doc = false;
  if (e_comment(e, marker + 3, cls->end) < 0) return ZRN_STOP;
  e_line_done(e, cls->end);
  return ZRN_OK;
}

// Closes the collections that a content line at column I with first byte c
// at first ends; the line's blanks lie before first, so the ends stand there.
int close_by_indent(zrn_engine *e, uint32_t col, unsigned char c, bool dash, uint64_t first) noexcept {
  while (e->depth > 0) {
    const zrn_stack_entry &top = e->stack[e->depth - 1];
    bool close;
    // With collections at columns 0, 2 and 4, a line at column 2 closes the last and stops there.
    // A line at column 3 also closes the last, then fails because it is deeper than 2.
    if (col < top.indent) {
      close = true;
    } else if (col > top.indent) {
      return e_fail(e, ZRN_ERR_INDENT, first);
    } else if (top.is_map) {
      // A mapping opened on the "---" line takes no further entries from the lines below.
      if (top.on_marker_line)
        close = true;
      else if (zrn_scan_is_key_start(c) || c == ':')
        close = false;
      else
        close = c != '-' || dash;
    } else {
      // A sequence may share its parent mapping's column. For "b:" after "- x" there, the sequence
      // closes and the loop goes on to the mapping, which stays open.
      close = !dash;
    }
    if (!close) break;
    if (e_close_at(e, e->depth - 1, first) < 0) return ZRN_STOP;
  }
  return ZRN_OK;
}

int content_line(zrn_engine *e, bool *in_doc, uint64_t first) noexcept {
  uint32_t col = e_column_of(e, first);
  unsigned char c = e_byte_at(e, first);
  if (!*in_doc) {
    // Directives are followed by an explicit document start.
    if (directives_pending(e)) return e_fail(e, ZRN_ERR_DIRECTIVE, first);
    if (start_document(e, 0, first, first) < 0) return ZRN_STOP;
    *in_doc = true;
  } else {
    // What the line closes first: the line may then continue the collection it returns to.
    if (e->depth > 0 && col < e->stack[e->depth - 1].indent) {
      bool dash = c == '-' && zrn_is_blank_or_end(e->cur.text, e->cur.size, first + 1);
      if (int r = close_by_indent(e, col, c, dash, first)) return r;
    }
    if (int quick = e_quick_line(e, first)) {
      if (quick < 0) return quick;
      e->doc.doc_content = 1;
      if (quick != ZRN_QUICK_DONE) e_line_done(e, e->cur.pos);
      return ZRN_OK;
    }
  }
  bool dash = c == '-' && zrn_is_blank_or_end(e->cur.text, e->cur.size, first + 1);
  int r = close_by_indent(e, col, c, dash, first);
  if (r < 0) return r;
  if (e->depth == 0 && e->doc.doc_content) return e_fail_second_root(e, first);
  e->cur.pos = first;

  if (c == ':' && zrn_is_blank_or_end(e->cur.text, e->cur.size, first + 1)) {
    if (e->root_flow) return e_fail(e, ZRN_ERR_STATE, first);
    if (e->depth == 0 || !e->stack[e->depth - 1].is_map) {
      zrn_slice anchor = e->doc.pending_anchor, tag = e->doc.pending_tag;
      uint32_t id = e->doc.pending_anchor_id;
      e->doc.pending_anchor = e->doc.pending_tag = zrn_slice{};
      e->doc.pending_anchor_id = 0;
      if ((r = e_open_map(e, col, first, anchor, tag, id, 0)) < 0) return r;
    }
    zrn_stack_entry &map = e->stack[e->depth - 1];
    bool after_explicit_key = map.value_owed;
    map.value_owed = 0;
    if (!after_explicit_key && e_emit_empty(e, ZARNEL_STYLE_PLAIN, first, zrn_slice{}, zrn_slice{}, 0) < 0)
      return ZRN_STOP;
    e->cur.pos = first + 1;
    r = e_parse_value(e, after_explicit_key ? ZRN_CTX_ENTRY : ZRN_CTX_VALUE, col);
    if (r < 0) return r;
  } else {
    e->root_flow = 0;
    if (e_flush_q_value(e) < 0) return ZRN_STOP;
    int64_t parent = e->depth > 0 ? e->stack[e->depth - 1].indent : -1;
    if ((r = e_node(e, ZRN_CTX_LINE, parent)) < 0) return r;
  }
  e->doc.doc_content = 1;
  e_line_done(e, e->cur.pos);
  return ZRN_OK;
}

}  // namespace

void e_document_reset(zrn_engine *e) noexcept {
  e->doc.tag_count = 0;
  zrn_nametab_clear(&e->anchors);
  // A document without a %YAML directive reads by the core schema.
  if (e->cfg.schema_by_directive) e_version_rules(e, false);
}

int e_drive(zrn_engine *e, int stream_end) noexcept {
  // Preparation refuses a NUL before the engine runs: only unchecked texts are searched.
  if (const void *nul =
          e->cur.size && !e->cfg.text_checked ? std::memchr(e->cur.text, '\0', e->cur.size) : nullptr)
    return e_fail(e, ZRN_ERR_STATE, static_cast<uint64_t>(static_cast<const char *>(nul) - e->cur.text));
  bool in_doc = false;
  int r = ZRN_OK;
  while (e->cur.pos < e->cur.size) {
    const zrn_line *cls = e_line_info_here(e);
    uint16_t flags = cls->flags;
    // Most lines are plain content: one test instead of one per kind of line.
    if (flags == 0) {
      if ((r = content_line(e, &in_doc, e->cache.facts.first_nonspace)) < 0) return r;
      continue;
    }
    if ((flags & ZRN_LINE_TAB) && !(flags & ZRN_LINE_BLANK)) {
      int64_t flow = check_tab_indent(e, cls);
      if (flow < 0) return ZRN_FAIL;
      if (flow == 0) {
        if (e_comment(e, cls->start, cls->end) < 0) return ZRN_STOP;
        e_line_done(e, cls->end);
        continue;
      }
      if ((r = content_line(e, &in_doc, static_cast<uint64_t>(flow))) < 0) return r;
      continue;
    }
    if (flags & ZRN_LINE_DIRECTIVE) {
      if (in_doc) return e_fail(e, ZRN_ERR_DIRECTIVE, e->cur.pos);
      if ((r = e_directive(e, cls)) < 0) return r;
      if (e->doc.prefix_start < 0) e->doc.prefix_start = static_cast<int64_t>(cls->start);
      if (e_comment_after_words(e, cls->start, cls->end) < 0) return ZRN_STOP;
      e_line_done(e, cls->end);
      continue;
    }
    if (flags & (ZRN_LINE_BLANK | ZRN_LINE_COMMENT)) {
      if ((flags & ZRN_LINE_COMMENT) && e_comment(e, cls->start, cls->end) < 0) return ZRN_STOP;
      e_line_done(e, cls->end);
      continue;
    }
    // What is left is a document marker line.
    if (flags & ZRN_LINE_DOC_START)
      r = marker_line(e, &in_doc);
    else
      r = end_marker_line(e, cls, &in_doc);
    if (r < 0) return r;
  }
  if (!in_doc && directives_pending(e)) return e_fail(e, ZRN_ERR_DIRECTIVE, e->cur.size);
  if (e_close_to(e, 0) < 0) return ZRN_STOP;
  if (in_doc && end_document(e, 0, e->cur.size, e->cur.size) < 0) return ZRN_STOP;
  if (stream_end && e_emit_simple(e, ZARNEL_EVENT_STREAM_END, 0, e->cur.size, e->cur.size) < 0)
    return ZRN_STOP;
  return ZRN_OK;
}
