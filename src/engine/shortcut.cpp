// The one-line shortcut: "key: value" and "- value" lines without the
// general node parser.
#include "engine/chartype.h"
#include "engine/engine.h"
#include "engine/flow.h"
#include "engine/deliver_lines.h"
#include "text/charclass.h"
#include "text/swar.h"

namespace {

// The plain value text[start, end) of a quick line, continued over later
// lines deeper than floor.
int plain_value(zrn_engine *e, uint32_t start, uint32_t end, uint32_t floor, zrn_event *ev) noexcept {
  uint64_t run = (uint64_t{end} << 32) | start;
  e_event_init(e, ev, ZARNEL_EVENT_SCALAR, start, start);
  ev->style = ZARNEL_STYLE_PLAIN;
  ev->implicit = 1;
  ev->in_source = 1;
  ev->value = zrn_slice{e->cur.text + start, end - start};
  e->cur.pos = start;
  return e_plain_multiline(e, run, ZRN_PLAIN_BREAK, floor, ev, 0);
}

zrn_event key_event(const zrn_engine *e, uint32_t start, uint32_t end, bool quoted = false) noexcept {
  zrn_event key = e_event_at(e, ZARNEL_EVENT_SCALAR, start, end);
  key_fields(e, &key, start, end, quoted);
  return key;
}

// A pair's value that failed to read, its key read but not delivered: the
// key goes out first, as the general path delivers it before the value, and
// the failure stands.
[[gnu::noinline, gnu::cold]] int fail_after_key(zrn_engine *e, uint32_t key_start, uint32_t key_end, bool quoted, key_line at,
                   int failure) noexcept {
  if (failure != ZRN_FAIL) return failure;
  zrn_event key;
  e_event_init_on(e, &key, ZARNEL_EVENT_SCALAR, key_start, key_end, at.line, at.start);
  key_fields(e, &key, key_start, key_end, quoted);
  emit_now(e, &key);
  return failure;
}

// "key:" opening a mapping, offered to the sink whole. 1 taken, 0 not, or a failure.
int offer_open(zrn_engine *e, uint32_t key_start, uint32_t key_end, uint32_t colon, uint32_t g) noexcept {
  // A mapping past the nesting limit fails before the sink is handed any of it.
  if (e->depth >= e->cfg.depth_limit) return 0;
  const zrn_sink *sink = e->sink;
  zrn_slice key{e->cur.text + key_start, key_end - key_start};
  int r = sink->on_block_open(sink->user, &key, e->cur.line, g, key_start);
  if (r < 0) return ZRN_STOP;
  if (r != 1) return 0;
  if ((r = e_open_map(e, g, key_start, zrn_slice{}, zrn_slice{}, 0, 1)) < 0) return r;
  e->cur.pos = colon + 1;
  r = e_parse_value(e, ZRN_CTX_VALUE, g);
  return r < 0 ? r : 1;
}

// How a byte may lead the key or the value of a quick line: k_quick_unblank
// leads a plain value only when no blank, break or end of text follows it;
// k_quick_general values take the general path (their fast callbacks differ);
// k_quick_quote leads a quoted value.
constexpr uint8_t k_quick_key = 1;
constexpr uint8_t k_quick_plain = 2;
constexpr uint8_t k_quick_unblank = 4;
constexpr uint8_t k_quick_general = 8;
constexpr uint8_t k_quick_quote = 16;
struct quick_lead_table {
  uint8_t bits[256];
  constexpr quick_lead_table() : bits{} {
    for (unsigned c = 0; c < 256; ++c) bits[c] = lead_of(c);
  }
  static constexpr uint8_t lead_of(unsigned c) {
    if (zrn_cc(c, ZRN_CC_QUOTE)) return k_quick_quote;
    if (zrn_cc(c, ZRN_CC_ALIAS) || c == '&') return k_quick_general;
    if (zrn_cc(c, ZRN_CC_SAFE_LEAD) && c != ':') return k_quick_unblank;
    const bool key = zrn_cc_key_start(c) && !zrn_cc(c, ZRN_CC_INDICATOR);
    return static_cast<uint8_t>((key ? k_quick_key : 0) | (zrn_cc_refuses_plain(c) ? 0 : k_quick_plain));
  }
};
constexpr quick_lead_table k_quick_lead{};

// Values at most this long are looked through byte by byte; longer ones by the plain scanner.
constexpr uint32_t k_quick_short = 24;

uint32_t skip_blanks(const char *text, uint32_t i, uint32_t end) noexcept {
  while (i < end && zrn_is_blank(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

// The first byte a or b of text[i, end) (i <= end), or end: eight bytes at a
// time while eight remain, the last few one by one.
[[gnu::always_inline]] inline uint32_t first_of(const char *text, uint32_t i, uint32_t end, unsigned char a,
                                                unsigned char b) noexcept {
  const auto *s = reinterpret_cast<const unsigned char *>(text);
  for (; end - i >= 8; i += 8) {
    const uint64_t w = swar_load(s + i);
    if (uint64_t hits = swar_eq_lowest(w, a) | swar_eq_lowest(w, b))
      return i + static_cast<uint32_t>(swar_first_lane(hits));
  }
  while (i < end && s[i] != a && s[i] != b) ++i;
  return i;
}

// What follows an indicator on a quick line.
enum quick_value : int {
  QUICK_NONE,    // the general path decides
  QUICK_PLAIN,   // a plain scalar ending with its line or a comment
  QUICK_QUOTED,  // a quoted scalar
  QUICK_NODE,    // any other node, parsed as the general path would after the indicator
};

// The value at v (past the indicator's blanks) of a line ending at end; for
// QUICK_PLAIN its trimmed end in *value_end.
[[gnu::always_inline]] inline int quick_value_at(const zrn_engine *e, uint32_t v, uint32_t end,
                                                 uint32_t *value_end) noexcept {
  const char *text = e->cur.text;
  if (v >= end || text[v] == '#') return QUICK_NODE;
  uint8_t lead = k_quick_lead.bits[static_cast<unsigned char>(text[v])];
  if (lead & (k_quick_general | k_quick_quote)) return lead & k_quick_general ? QUICK_NONE : QUICK_QUOTED;
  if (!(lead & (k_quick_plain | k_quick_unblank)) ||
      ((lead & k_quick_unblank) && zrn_is_blank_or_end(text, e->cur.size, v + 1)))
    return QUICK_NODE;
  if (end - v <= k_quick_short) {
    // A line without marks needs no look at its value.
    if (!e->cache.facts.has_mark || first_of(text, v, end, ':', '#') == end) {
      while (zrn_is_blank(static_cast<unsigned char>(text[end - 1]))) --end;
      *value_end = end;
      return QUICK_PLAIN;
    }
  }
  unsigned stop = 0;
  uint64_t run = zrn_scan_plain(text, e->cur.size, v, 0, &stop);
  // A key or nothing where the value should be is no plain value at all.
  if (stop == ZRN_PLAIN_KEY || zrn_run_end(run) == v) return QUICK_NODE;
  *value_end = zrn_run_end(run);
  return QUICK_PLAIN;
}

// The value after an indicator ending at indicator_end, in the collection at
// column g: read from the next line when only blanks follow the indicator
// (from v to the line's end), a flow collection after a key by the flow
// parsers, else as the general path reads it.
int value_after(zrn_engine *e, int context, uint32_t g, uint32_t indicator_end, uint32_t v,
                uint32_t end) noexcept {
  int r;
  if (v == end) {
    e_line_done(e, end);
    r = e_value_below(e, context, g, indicator_end);
  } else if (context == ZRN_CTX_VALUE && (e->cur.text[v] == '[' || e->cur.text[v] == '{')) {
    e->cur.pos = v;
    r = e_flow_value(e, g);
  } else {
    e->cur.pos = indicator_end;
    r = e_parse_value(e, context, g);
  }
  return r < 0 ? r : 1;
}

// The event of a plain scalar text[v, value_end) within one line.
void one_line_plain(const zrn_engine *e, uint32_t v, uint32_t value_end, zrn_event *ev) noexcept {
  e_event_init(e, ev, ZARNEL_EVENT_SCALAR, v, v);
  ev->style = ZARNEL_STYLE_PLAIN;
  ev->implicit = 1;
  ev->in_source = 1;
  ev->value = zrn_slice{e->cur.text + v, value_end - v};
  e_set_end(e, ev, value_end);
}

// Moves past the line of a one-line plain value ending at end, unless the next
// line may go on with it (content deeper than floor, a blank or a tab-led
// line; comments and document markers end it): then the engine is left on
// the value's line. True when moved.
[[gnu::always_inline]] inline bool quick_leave_line(zrn_engine *e, uint32_t end, uint32_t floor) noexcept {
  e->scalar.count = 0;
  e->cur.pos = end;
  if (end >= e->cur.size) return true;
  uint32_t line = e->cur.line;
  uint64_t line_start = e->cur.line_start_offset;
  e_line_done(e, end);
  const zrn_line *next = e_line_info_here(e);
  constexpr uint16_t k_ends = ZRN_LINE_COMMENT | ZRN_LINE_DOC_START | ZRN_LINE_DOC_END;
  if (next->flags == 0 ? next->indent <= floor : (next->flags & ~k_ends) == 0) return true;
  e->cur.line = line;
  e->cur.line_start_offset = line_start;
  return false;
}

// "key: value" in the open mapping whose keys stand at the key's column, or,
// opening, as the first pair of a new mapping there.
// The key of a quick pair: plain, or double-quoted on its line without escapes.
struct quick_key {
  uint32_t end;  // past the closing quote of a quoted key
  uint32_t colon;
  bool quoted;
};

// The key at key_start of a line ending at end, and its ':'; false when the
// line is no quick pair.
[[gnu::always_inline]] inline bool quick_key_at(const zrn_engine *e, uint32_t key_start, uint32_t end,
                                                quick_key *k) noexcept {
  const char *text = e->cur.text;
  const zrn_line_facts &f = e->cache.facts;
  uint32_t colon;
  if (k_quick_lead.bits[static_cast<unsigned char>(text[key_start])] & k_quick_key) {
    if (!f.has_mark || text[f.first_mark] != ':') return false;
    colon = f.first_mark;
    uint32_t key_end = colon;
    while (key_end > key_start && zrn_is_blank(static_cast<unsigned char>(text[key_end - 1]))) --key_end;
    if (key_end - key_start > ZRN_KEY_LENGTH_MAX) return false;
    k->end = key_end;
    k->quoted = false;
  } else if (text[key_start] == '"') {
    // An escape leaves the key to the general path.
    uint32_t close = first_of(text, key_start + 1, end, '"', '\\');
    if (close >= end || text[close] != '"') return false;
    k->end = close + 1;
    colon = skip_blanks(text, k->end, end);
    if (colon >= end || text[colon] != ':') return false;
    // As for a plain key, the blanks before the ':' count to the key's length.
    if (colon - key_start > ZRN_KEY_LENGTH_MAX) return false;
    k->quoted = true;
  } else {
    return false;
  }
  if (colon + 1 < end && !zrn_is_blank(static_cast<unsigned char>(text[colon + 1]))) return false;
  k->colon = colon;
  return true;
}

// A quoted value at v on its key's line, read as the general path reads it there.
int quick_quoted(zrn_engine *e, uint32_t v, uint32_t g) noexcept {
  zrn_event value = e_event_at(e, ZARNEL_EVENT_SCALAR, v, v);
  e->cur.pos = v;
  if (int r = e_quoted_floor(e, &value, g, 1)) return r;
  // Nothing may follow it on its key's line, a ':' that would make it a key neither.
  if (!e_at_eol(e)) return e_fail_after_quoted(e, v, true);
  if (emit_now(e, &value) < 0) return ZRN_STOP;
  if (e->cur.pos >= e->cur.size || !zrn_is_break(static_cast<unsigned char>(e->cur.text[e->cur.pos])))
    return 1;
  e_line_done(e, e->cur.pos);
  return ZRN_QUICK_DONE;
}

// A quick pair whose plain value text[v, value_end) may go on over later
// lines, read as pair() reads it; out of line, so that the one-line pairs
// keep nothing of it.
[[gnu::noinline]] int quick_pair_continued(zrn_engine *e, uint32_t key_start, uint32_t key_end, bool quoted,
                                           uint32_t v, uint32_t value_end, uint32_t g, key_line at) noexcept {
  const uint32_t value_column = e_column_of(e, v);
  zrn_event value;
  int r = plain_value(e, v, value_end, g, &value);
  if (r < 0) return fail_after_key(e, key_start, key_end, quoted, at, r);
  if (pair_slot(e, quoted)) {
    r = offer_pair(e, key_start, key_end, &value, at, g, value_column, quoted);
    return r < 0 ? r : 1;
  }
  zrn_event key;
  e_event_init_on(e, &key, ZARNEL_EVENT_SCALAR, key_start, key_end, at.line, at.start);
  key_fields(e, &key, key_start, key_end, quoted);
  return emit_now(e, &key) < 0 || emit_now(e, &value) < 0 ? ZRN_STOP : 1;
}

// How much of a line a quick path may take: QUICK_SCALAR_ONLY leaves to the
// driver every value but a scalar read on the key's or the dash's line, so
// that nothing nests.
enum quick_reach : bool { QUICK_ANY = false, QUICK_SCALAR_ONLY = true };

int quick_pair(zrn_engine *e, uint32_t key_start, uint32_t end, bool opening,
               quick_reach reach = QUICK_ANY) noexcept {
  const char *text = e->cur.text;
  quick_key k;
  if (!quick_key_at(e, key_start, end, &k)) return 0;
  const uint32_t key_end = k.end, colon = k.colon;
  uint32_t v = skip_blanks(text, colon + 1, end), value_end = 0;
  int kind = quick_value_at(e, v, end, &value_end);
  if (kind == QUICK_NONE || (reach == QUICK_SCALAR_ONLY && kind == QUICK_NODE)) return 0;
  uint32_t g = e_column_of(e, key_start);
  const zrn_sink *sink = e->sink;
  if (opening) {
    // A sink may take "key:" with its mapping whole.
    if ((v >= end || text[v] == '#') && sink && sink->on_block_open && !k.quoted) {
      if (int r = offer_open(e, key_start, key_end, colon, g)) return r;
    }
    if (int r = e_open_map(e, g, key_start, zrn_slice{}, zrn_slice{}, 0, 0)) return r;
  }
  if (kind == QUICK_NODE || kind == QUICK_QUOTED) {
    zrn_event key = key_event(e, key_start, k.end, k.quoted);
    if (emit_now(e, &key) < 0) return ZRN_STOP;
    if (kind == QUICK_QUOTED) return quick_quoted(e, v, g);
    return value_after(e, ZRN_CTX_VALUE, g, colon + 1, v, end);
  }
  // Without the pair slot both events are made while the engine still stands
  // on their line, and go out only once the value is whole, as in pair().
  const auto slot = pair_slot(e, k.quoted);
  const bool whole = slot != nullptr;
  zrn_event key, value;
  if (!whole) {
    key = key_event(e, key_start, k.end, k.quoted);
    one_line_plain(e, v, value_end, &value);
  }
  const key_line at = key_line_here(e);
  uint32_t value_column = e_column_of(e, v);
  if (!quick_leave_line(e, end, g)) return quick_pair_continued(e, key_start, key_end, k.quoted, v, value_end, g, at);
  if (whole) {
    zrn_slice key_text = key_text_of(e, key_start, key_end, k.quoted);
    zrn_block_value bv{1, zrn_slice{text + v, value_end - v}, k.quoted};
    int r = slot(sink->user, &key_text, &bv, at.line, g, value_column);
    if (r < 0) return ZRN_STOP;
    if (r == 1) return ZRN_QUICK_DONE;
    // Declined: the general events, positioned from the line already left behind.
    one_line_plain(e, v, value_end, &value);
    key = key_event(e, key_start, k.end, k.quoted);
  }
  return emit_now(e, &key) < 0 || emit_now(e, &value) < 0 ? ZRN_STOP : ZRN_QUICK_DONE;
}

// The plain item text[v, value_end) of a line ending at end, in the
// sequence at col: given whole to a sink that takes items, else as its event.
int quick_plain_item(zrn_engine *e, uint32_t v, uint32_t value_end, uint32_t end, uint32_t col) noexcept {
  const zrn_sink *sink = e->sink;
  const bool whole = sink && sink->on_block_item;
  zrn_event ev;
  // Without the item slot the event is made while the engine still stands on its line.
  if (!whole) one_line_plain(e, v, value_end, &ev);
  if (!quick_leave_line(e, end, col)) {
    int r = plain_value(e, v, value_end, col, &ev);
    if (r < 0) return r;
    r = deliver_item(e, &ev);
    return r < 0 ? r : 1;
  }
  if (whole) {
    zrn_block_value bv{1, zrn_slice{e->cur.text + v, value_end - v}, 0};
    int r = sink->on_block_item(sink->user, &bv, &bv.value);
    if (r < 0) return ZRN_STOP;
    if (r == 1) return ZRN_QUICK_DONE;
    // Declined: the general event, positioned from the line already left behind.
    one_line_plain(e, v, value_end, &ev);
  }
  return emit_now(e, &ev) < 0 ? ZRN_STOP : ZRN_QUICK_DONE;
}

// "- value" in the open sequence whose entries stand at the dash's column,
// or, opening, as the first entry of a new sequence there.
int quick_item(zrn_engine *e, uint32_t dash, uint32_t end, bool opening,
               quick_reach reach = QUICK_ANY) noexcept {
  const char *text = e->cur.text;
  uint32_t col = e_column_of(e, dash);
  uint32_t v = skip_blanks(text, dash + 1, end), value_end = 0;
  int kind = quick_value_at(e, v, end, &value_end);
  // A quoted item may still be a key, its value nesting: the general path tells.
  if (kind == QUICK_NONE || (reach == QUICK_SCALAR_ONLY && kind != QUICK_PLAIN)) return 0;
  if (opening) {
    if (int r = e_open_seq(e, col, dash, zrn_slice{}, zrn_slice{}, 0)) return r;
  }
  if (kind == QUICK_PLAIN) return quick_plain_item(e, v, value_end, end, col);
  return value_after(e, ZRN_CTX_ENTRY, col, dash + 1, v, end);
}

// A line of the innermost collection, a mapping or not, as e_quick_line takes it.
// Inlined into both callers: a call of its own costs more than its body.
[[gnu::always_inline]] inline int quick_entry_line(zrn_engine *e, bool is_map, uint32_t at, uint32_t end,
                                                   quick_reach reach) noexcept {
  if (is_map) return quick_pair(e, at, end, false, reach);
  if (e->cur.text[at] != '-' || !zrn_is_blank_or_end(e->cur.text, e->cur.size, at + 1)) return 0;
  return quick_item(e, at, end, false, reach);
}

// After a quick line r that left the engine at the start of the next one:
// the lines that follow at the innermost collection's column, each with a
// scalar on its line, taken as the driver would take them one by one.
int quick_siblings(zrn_engine *e, int r) noexcept {
  while (r == ZRN_QUICK_DONE && e->cur.pos < e->cur.size) {
    const zrn_line *cls = e_line_info_here(e);
    const zrn_stack_entry &top = e->stack[e->depth - 1];
    const uint32_t at = e->cache.facts.first_nonspace;
    if (cls->flags != 0 || e_column_of(e, at) != top.indent) break;
    int next = quick_entry_line(e, top.is_map, at, e->cache.facts.line_end, QUICK_SCALAR_ONLY);
    if (next == 0) break;
    r = next;
  }
  return r;
}

// The line at column col belongs to the innermost collection as it stands:
// nothing closes, nothing pending is owed to it.
bool quick_ready(const zrn_engine *e, uint32_t col) noexcept {
  const zrn_stack_entry &top = e->stack[e->depth - 1];
  return top.indent == col && !top.value_owed && !top.on_marker_line && !e->doc.pending_anchor.len &&
         !e->doc.pending_tag.len && !e->doc.pending_anchor_id;
}

// Closes the collections that a content line at column col ends, with their
// ends at first, as the driver closes them before it reads the line.
int quick_close_to(zrn_engine *e, uint32_t col, uint64_t first) noexcept {
  while (e->depth > 0 && col < e->stack[e->depth - 1].indent)
    if (e_close_at(e, e->depth - 1, first) < 0) return ZRN_STOP;
  return ZRN_OK;
}

// The driver's work from a first quick line r on: every following content
// line that the collection it returns to takes as a quick line, whatever
// nests below it, closing what the line ends first. Each line's nested
// value is whole before the next line, so nothing nests deeper for it.
int quick_run(zrn_engine *e, int r) noexcept {
  for (;;) {
    // A line parsed up to pos is finished as the driver finishes it; one
    // whose value ended with it leaves the engine as a quick line does.
    if (r == 1 && e->cur.pos != e->cur.line_start_offset) e_line_done(e, e->cur.pos);
    if (r == 1 && e->cur.pos == e->cur.line_start_offset) r = ZRN_QUICK_DONE;
    if (r != ZRN_QUICK_DONE || e->cur.pos >= e->cur.size) return r;
    const zrn_line *cls = e_line_info_here(e);
    const uint32_t at = e->cache.facts.first_nonspace, col = e_column_of(e, at);
    if (cls->flags != 0 || col > e->stack[e->depth - 1].indent) return r;
    if (quick_close_to(e, col, at) < 0) return ZRN_STOP;
    if (e->depth == 0 || !quick_ready(e, col)) return r;
    int next = quick_entry_line(e, e->stack[e->depth - 1].is_map, at, e->cache.facts.line_end, QUICK_ANY);
    if (next == 0) return r;
    r = next;
  }
}

}  // namespace

int e_quick_line(zrn_engine *e, uint64_t first) noexcept {
  const zrn_line_facts &f = e->cache.facts;
  if (e->depth == 0 || e->cfg.general_only || !e_line_cached_at(e, first)) return 0;
  const uint32_t at = f.first_nonspace, end = f.line_end;
  if (!quick_ready(e, e_column_of(e, at))) return 0;
  return quick_run(e, quick_entry_line(e, e->stack[e->depth - 1].is_map, at, end, QUICK_ANY));
}

int e_quick_open(zrn_engine *e, uint64_t first) noexcept {
  const zrn_line_facts &f = e->cache.facts;
  if (e->cfg.general_only || !e_line_cached_at(e, first) || e->cache.cls.flags != 0 ||
      e->doc.pending_anchor.len || e->doc.pending_tag.len || e->doc.pending_anchor_id)
    return 0;
  const uint32_t at = f.first_nonspace, end = f.line_end;
  bool dash = e->cur.text[at] == '-' && zrn_is_blank_or_end(e->cur.text, e->cur.size, at + 1);
  return quick_siblings(e, dash ? quick_item(e, at, end, true) : quick_pair(e, at, end, true));
}
