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

bool marker_at(const char *text, uint32_t b, uint32_t end, char c) noexcept {
  if (end - b < 3 || text[b] != c || text[b + 1] != c || text[b + 2] != c) return false;
  return b + 3 == end || zrn_is_blank(at(text, b + 3));
}

// How the first byte of a value keeps it from the one-line shortcut.
constexpr uint8_t k_lead_bail = 1;        // a node of another kind: the general path
constexpr uint8_t k_lead_bail_blank = 2;  // an indicator when a blank, a break or the end follows
constexpr uint8_t k_lead_refused = 4;     // can never start a simple plain value
struct value_lead_table {
  uint8_t bits[256];
  constexpr value_lead_table() : bits{} {
    for (unsigned c = 0; c < 256; ++c) bits[c] = lead_of(c);
  }
  // An anchor and a comment are read before the lead is looked up, a ':' by the plain scan.
  static constexpr uint8_t lead_of(unsigned c) {
    if (zrn_cc(c, ZRN_CC_KEY_NODE | ZRN_CC_BLOCK_SCALAR) && c != '&') return k_lead_bail;
    if (zrn_cc(c, ZRN_CC_SAFE_LEAD) && c != ':') return k_lead_bail_blank;
    if (zrn_cc_refuses_plain(c) && !zrn_cc(c, ZRN_CC_COMMENT) && c != '&') return k_lead_refused;
    return 0;
  }
};
constexpr value_lead_table k_value_lead{};

// The value starting with c at offset needs the general path, or cannot be a simple plain value.
bool value_not_simple(unsigned char c, const char *text, uint64_t size, uint64_t offset) noexcept {
  uint8_t lead = k_value_lead.bits[c];
  if (lead == 0) return false;
  return lead != k_lead_bail_blank || blank_break_or_end(text, size, offset + 1);
}

uint32_t skip_blanks(const char *text, uint32_t i, uint32_t end) noexcept {
  while (i < end && zrn_is_blank(at(text, i))) ++i;
  return i;
}

// Values at most this long are looked through byte by byte: for them a
// kernel call costs more than the bytes.
constexpr uint32_t k_short_value = 24;

// The bytes that can end a plain scalar inside a block line.
struct value_mark_table {
  bool bits[256];
  constexpr value_mark_table() : bits{} {
    for (unsigned c = 0; c < 256; ++c) bits[c] = zrn_cc(c, ZRN_CC_COMMENT) || c == ':';
  }
};
constexpr value_mark_table k_value_marks{};

// A short plain value text[v, end) without ':' or '#' runs to the line's end
// (end, its break or the end of the text). False, out untouched, for any
// other value.
bool short_plain(const char *text, uint64_t size, uint32_t v, uint32_t end, zrn_line_shape *out) noexcept {
  if (end - v > k_short_value) return false;
  for (uint32_t i = v; i < end; ++i)
    if (k_value_marks.bits[at(text, i)]) return false;
  uint32_t run_end = end;
  while (run_end > v && zrn_is_blank(at(text, run_end - 1))) --run_end;
  out->plain_start = v;
  out->plain_end = run_end;
  out->plain_stop = end >= size ? ZRN_PLAIN_END : ZRN_PLAIN_BREAK;
  return true;
}

// Scans the value of a simple line from v; fills the value fields of out.
void shape_value(const char *text, uint64_t size, uint32_t v, uint32_t end, zrn_line_shape *out) noexcept {
  out->value_start = v;
  if (v >= end || text[v] == '#') {
    out->value_kind = ZRN_VALUE_EMPTY;
    return;
  }
  unsigned char c = at(text, v);
  if (c == '*') {
    out->value_kind = ZRN_VALUE_ALIAS;
    return;
  }
  if (c == '[' || c == '{') {
    out->value_kind = ZRN_VALUE_FLOW;
    return;
  }
  uint32_t plain = v;
  uint32_t kind = ZRN_VALUE_PLAIN;
  if (c == '&') {
    uint32_t name_end = v + 1;
    while (name_end < end && !zrn_ct(at(text, name_end), ZRN_CT_NAME_END)) ++name_end;
    if (name_end == v + 1) return;
    plain = skip_blanks(text, name_end, end);
    if (plain >= end || plain == name_end) return;
    c = at(text, plain);
    // A second anchor is the general path's to refuse; the lead table lets '&' through for the first.
    if (c == '#' || c == '&') return;
    out->anchor_end = name_end;
    kind = ZRN_VALUE_ANCHORED_PLAIN;
  }
  if (value_not_simple(c, text, size, plain)) return;
  if (short_plain(text, size, plain, end, out)) {
    out->value_kind = kind;
    return;
  }
  unsigned stop = 0;
  uint64_t run = zrn_scan_plain(text, size, plain, 0, &stop);
  if (stop == ZRN_PLAIN_KEY || zrn_run_end(run) == zrn_run_start(run)) return;
  out->plain_start = zrn_run_start(run);
  out->plain_end = zrn_run_end(run);
  out->plain_stop = stop;
  out->value_kind = kind;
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

void zrn_scan_shape_f(const char *text, uint64_t size, const zrn_line *line, const zrn_line_facts *facts,
                      zrn_line_shape *out) noexcept {
  *out = zrn_line_shape{};
  if (line->flags != 0) return;
  uint32_t f = facts->first_nonspace;
  uint32_t end = line->end;
  unsigned char c = at(text, f);
  switch (c) {
    case '!':
    case '"':
    case '%':
    case '&':
    case '\'':
    case '*':
    case ',':
    case '@':
    case '[':
    case ']':
    case '`':
    case '{':
    case '}':
    case '|':
    case '>':
    case '#':
    case '\t':
      return;
    default:
      break;
  }
  if (c == '-' && blank_break_or_end(text, size, f + 1)) {
    out->form = ZRN_FORM_ENTRY;
    out->dash = f;
    shape_value(text, size, skip_blanks(text, f + 1, end), end, out);
    return;
  }
  if ((c == ':' || c == '?') && blank_break_or_end(text, size, f + 1)) return;
  if (!facts->has_mark || facts->first_mark < f) return;
  uint32_t key_end;
  uint32_t m = facts->first_mark;
  if (text[m] == ':' && blank_break_or_end(text, size, m + 1)) {
    key_end = m;
    while (key_end > f && zrn_is_blank(at(text, key_end - 1))) --key_end;
  } else {
    if (text[m] == '#' && zrn_is_blank(at(text, m - 1))) return;
    unsigned stop = 0;
    uint64_t run = zrn_scan_plain(text, size, f, 0, &stop);
    if (stop != ZRN_PLAIN_KEY) return;
    key_end = zrn_run_end(run);
  }
  uint32_t colon = key_end;
  while (text[colon] != ':') ++colon;
  out->form = ZRN_FORM_PAIR;
  out->key_start = f;
  out->key_end = key_end;
  out->colon = colon;
  shape_value(text, size, skip_blanks(text, colon + 1, end), end, out);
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
  return (end << 32) | start;
}

int shape_val_bail(unsigned char c, const char *text, uint64_t size, uint64_t offset) noexcept {
  return (k_value_lead.bits[c] & (k_lead_bail | k_lead_bail_blank)) &&
         value_not_simple(c, text, size, offset);
}
