// Scalars folded at the line width. A line break that YAML folds reads back
// as one space, so text breaks only at a single blank between two non-blank
// bytes, and continuation lines stand deeper than the node they belong to.
#include "emit/emit.h"

namespace {

// Bytes a plain continuation line must not begin with: each could be read
// as the start of something other than more of the same scalar.
constexpr bool starts_structure(char c) noexcept {
  switch (c) {
    case '-': case '?': case ':': case ',': case '[': case ']': case '{': case '}': case '#':
    case '&': case '*': case '!': case '|': case '>': case '\'': case '"': case '%': case '@':
    case '`':
      return true;
    default:
      return false;
  }
}

bool is_blank(char c) noexcept {
  return c == ' ' || c == '\t';
}

// Whether the line may break at the blank at i.
bool breakable(const char *t, uint64_t i, uint64_t len, bool plain) noexcept {
  return t[i] == ' ' && i > 0 && i + 1 < len && !is_blank(t[i - 1]) && !is_blank(t[i + 1]) &&
         !(plain && starts_structure(t[i + 1]));
}

// One line of text, greedily broken at the width; continuation lines at
// indent + 2.
void put_folded_line(zrn_writer *w, const char *t, uint64_t len, int64_t indent, int32_t width, bool plain) noexcept {
  const uint64_t limit = static_cast<uint64_t>(width);
  const uint64_t cont = static_cast<uint64_t>(indent + 2);
  uint64_t from = 0;
  for (uint64_t i = 0; i <= len; ++i) {
    if (i < len && !breakable(t, i, len, plain)) continue;
    // [from, i) is the next word; a blank stands before it unless it opens the text.
    if (from == 0) {
      wr_put(w, t, i);
    } else if (wr_column(w) + 1 + (i - from) > limit && wr_column(w) > cont) {
      wr_nl(w);
      wr_blanks(w, static_cast<int64_t>(cont));
      wr_put(w, t + from, i - from);
    } else {
      wr_byte(w, ' ');
      wr_put(w, t + from, i - from);
    }
    from = i + 1;
  }
}

// Folded style gives back the text when every line holding text starts
// with a non-blank byte: lines that start with a blank keep their breaks.
bool folds_back(const char *t, uint64_t len) noexcept {
  for (uint64_t i = 0; i < len; ++i)
    if ((i == 0 || t[i - 1] == '\n') && is_blank(t[i])) return false;
  return true;
}

// A folded block scalar: between two lines of text the reader turns one
// break into a blank, so each break of the text is written as an empty
// line there.
void emit_folded(zrn_writer *w, const char *text, uint64_t len, int64_t indent, int32_t width) noexcept {
  const uint64_t trailing = emit_block_header(w, '>', text, len);
  const char *p = text, *body_end = text + (len - trailing);
  bool had_text = false;
  while (p < body_end) {
    const auto *q = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(body_end - p)));
    const char *line_end = q ? q : body_end;
    if (line_end > p) {
      if (had_text) wr_nl(w);
      had_text = true;
      wr_blanks(w, indent + 2);
      put_folded_line(w, p, static_cast<uint64_t>(line_end - p), indent, width, false);
    }
    if (!q) break;
    wr_nl(w);
    p = q + 1;
  }
  for (uint64_t i = 0; i < trailing; ++i) wr_nl(w);
}

}  // namespace

void emit_scalar_wrapped(zrn_emitter *e, const zrn_node &n, int64_t indent) noexcept {
  emit_props(e, n);
  const uint8_t out_style = em_route(e, n, ZRN_AT_BLOCK);
  const char *text = em_text(e, n.value);
  const uint64_t len = zrn_span_len(n.value);
  if (out_style == ZRN_OUT_PLAIN && wr_column(e->w) + len > static_cast<uint64_t>(e->width))
    return put_folded_line(e->w, text, len, indent, e->width, true);
  if (out_style == ZRN_OUT_LITERAL && zrn_node_style(n) == ZARNEL_STYLE_FOLDED && folds_back(text, len))
    return emit_folded(e->w, text, len, indent, e->width);
  emit_scalar_styled(e, n, indent, out_style);
}
