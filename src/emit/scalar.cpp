// Scalar text in block and flow YAML: plain, single-quoted, double-quoted or
// a literal block, as chosen by sc_route.
#include "core/limits.h"
#include "emit/emit.h"

// The answer holds only for the place given in at: in flow, sc_route refuses plain text holding
// flow indicators and never picks a literal block.
uint8_t em_route(const zrn_emitter *e, const zrn_node &n, uint8_t at) noexcept {
  return sc_route(em_text(e, n.value), zrn_span_len(n.value), at, zrn_node_style(n),
                  zrn_span_len(zrn_node_tag(e->dom, n)) != 0, n.tag_id, dom_schema(e->dom));
}

void emit_sq(zrn_writer *w, const char *text, uint64_t len) noexcept {
  wr_byte(w, '\'');
  const char *end = text + len;
  for (const char *p = text; p < end;) {
    const auto *q = static_cast<const char *>(std::memchr(p, '\'', static_cast<size_t>(end - p)));
    if (!q) {
      wr_put(w, p, static_cast<uint64_t>(end - p));
      break;
    }
    // The run takes in the quote it found, and the byte after it doubles it: it's goes out as
    // 'it''s'.
    wr_put(w, p, static_cast<uint64_t>(q - p) + 1);
    wr_byte(w, '\'');
    p = q + 1;
  }
  wr_byte(w, '\'');
}

// Returns the number of line breaks ending the text, which the caller must write after the body.
// The text must not be empty, since its first byte is read; sc_route sends empty literals to
// double quotes.
uint64_t emit_block_header(zrn_writer *w, char indicator, const char *text, uint64_t len) noexcept {
  uint64_t trailing = 0;
  while (trailing < len && text[len - 1 - trailing] == '\n') ++trailing;
  wr_byte(w, indicator);
  // No final break needs '-', exactly one is the default, and more need '+' to survive: "a\n\n"
  // counts two and gets "|+".
  if (trailing != 1) wr_byte(w, trailing == 0 ? '-' : '+');
  // Leading blanks or an empty first line would be taken for indentation.
  if (text[0] == ' ' || text[0] == '\n') wr_byte(w, '2');
  wr_nl(w);
  return trailing;
}

void emit_literal(zrn_writer *w, const char *text, uint64_t len, int64_t indent) noexcept {
  const uint64_t trailing = emit_block_header(w, '|', text, len);
  const char *p = text, *body_end = text + (len - trailing);
  while (p < body_end) {
    const auto *q = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(body_end - p)));
    const char *line_end = q ? q : body_end;
    if (line_end > p) {
      // This 2 must match the '2' the header may declare. Empty lines skip it and get no blanks.
      wr_blanks(w, indent + 2);
      wr_put(w, p, static_cast<uint64_t>(line_end - p));
    }
    // The last body line gets no break here; the loop below writes the trailing ones. For
    // "a\n\nb\n" that is one, after b.
    if (!q) break;
    wr_nl(w);
    p = q + 1;
  }
  for (uint64_t i = 0; i < trailing; ++i) wr_nl(w);
}

void emit_scalar_styled(zrn_emitter *e, const zrn_node &n, int64_t indent, uint8_t out_style) noexcept {
  const char *text = em_text(e, n.value);
  const uint64_t len = zrn_span_len(n.value);
  switch (out_style) {
    case ZRN_OUT_NONE:
      return;
    case ZRN_OUT_PLAIN:
      wr_put(e->w, text, len);
      return;
    case ZRN_OUT_SINGLE:
      emit_sq(e->w, text, len);
      return;
    case ZRN_OUT_LITERAL:
      emit_literal(e->w, text, len, indent);
      return;
    default:
      emit_dq(e->w, text, len);
      return;
  }
}

// Props count the '&' and a space after each property, as these share the key's limit.
bool em_key_fits(const zrn_emitter *e, const zrn_node &n, uint8_t out_style) noexcept {
  const uint64_t len = zrn_span_len(n.value);
  const uint32_t tag_len = zrn_span_len(zrn_node_tag(e->dom, n)), anchor_len = em_anchor(e, n).len;
  const uint64_t props = (tag_len ? emit_tag_bound(tag_len) + 1 : 0) + (anchor_len ? anchor_len + 2 : 0);
  // Plain text is written as it is, single quotes at most double it and
  // double-quoted escapes are at most four bytes a byte.
  const uint64_t factor = out_style == ZRN_OUT_PLAIN ? 1 : out_style == ZRN_OUT_SINGLE ? 2 : 4;
  // An upper bound settles most keys without reading the text. Ten single-quoted bytes count as 22
  // here; if that is too long, the exact count below gives 13 when one is a quote.
  if (props + len * factor + 2 <= ZRN_KEY_LENGTH_MAX) return true;
  const char *text = em_text(e, n.value);
  uint64_t written = len;
  if (out_style == ZRN_OUT_SINGLE) {
    written += 2;
    for (uint64_t i = 0; i < len; ++i) written += text[i] == '\'';
  } else if (out_style != ZRN_OUT_PLAIN) {
    written = dq_length(text, len);
  }
  return props + written <= ZRN_KEY_LENGTH_MAX;
}
