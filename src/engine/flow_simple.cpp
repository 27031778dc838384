// Flow collections of plain and simple double-quoted scalars, such as
// "[a, b]", "{x: 1, y: 2}", "[k: v, [1, 2]]" or a sequence of sequences one
// to a line: read in one pass and handed to the push parser's callback, to
// a sink of engine events, or whole to a sink that takes the tokens, without
// the general parser's per-node state.
// A collection is taken only where the general parser would deliver exactly
// the same events; anything else (properties, escapes, single quotes,
// aliases, comments, tabs, empty nodes, explicit keys, collections as keys,
// a scalar at the end of a line, lines the general parser checks) is left to
// that parser untouched.
#include <cstring>

#include "engine/chartype.h"
#include "engine/flow.h"
#include "text/charclass.h"

namespace {

// Collections with more tokens, or deeper ones, are left to the general parser.
constexpr uint32_t k_simple_tokens_max = 256;
constexpr int k_simple_depth_max = 64;

// How a byte reads where a node may start: a plain scalar's first byte
// (L_LEAD_UNSAFE only when no separator follows), a collection, or
// anything the walk refuses.
enum : uint8_t { L_REFUSE, L_LEAD, L_LEAD_UNSAFE, L_OPEN };
struct lead_table {
  uint8_t cls[256];
  constexpr lead_table() : cls{} {
    for (unsigned c = 0; c < 256; ++c) {
      if (zrn_cc(c, ZRN_CC_FLOW_OPEN))
        cls[c] = L_OPEN;
      else if (zrn_cc(c, ZRN_CC_SAFE_LEAD))
        cls[c] = L_LEAD_UNSAFE;
      else if (zrn_cc(c, ZRN_CC_INDICATOR | ZRN_CC_BLANK | ZRN_CC_BREAK))
        cls[c] = L_REFUSE;
      else
        cls[c] = L_LEAD;
    }
  }
};
constexpr lead_table k_lead{};

// Bytes a plain scalar's scan stops at to look closer.
struct stop_table {
  bool bits[256];
  constexpr stop_table() : bits{} {
    for (unsigned c = 0; c < 256; ++c) bits[c] = zrn_cc_plain_stop(c, true) || c == '\t';
  }
};
constexpr stop_table k_stop{};

// Bytes that end the scan of a double-quoted scalar: its closing quote, an
// escape or a line break, which leave it to the general parser.
struct quote_stop_table {
  bool bits[256];
  constexpr quote_stop_table() : bits{} {
    for (unsigned c = 0; c < 256; ++c) bits[c] = zrn_cc(c, ZRN_CC_BREAK) || c == '"' || c == '\\';
  }
};
constexpr quote_stop_table k_quote_stop{};

struct simple_walk {
  const unsigned char *p;
  uint64_t size;
  int32_t depth_limit;
  // Content lines after a break must be indented by more spaces.
  uint32_t floor;
  // The line the walk is on and where it starts, kept as the line and column
  // of a token at offset 0, so that a token's pair of them is one addition
  // away: line in the low half, column (offset - line start + 1) in the high.
  uint64_t place_base;
  uint64_t line_start;
  // Left unset: only those before recorded are read.
  zrn_flow_token tokens[k_simple_tokens_max];
  zrn_flow_token *recorded = tokens;

  uint32_t count() const noexcept { return static_cast<uint32_t>(recorded - tokens); }

  // The walk never passes the line break that ends the line it is on: every
  // scan stops there, and a line is entered only when one ends it.
  simple_walk(const zrn_engine *e) noexcept
      : p(reinterpret_cast<const unsigned char *>(e->cur.text)),
        size(e->cur.size),
        depth_limit(e_flow_depth_limit(e)),
        floor(e->floor_check ? e->floor_indent : 0),
        place_base(base_of(e->cur.line, e->cur.line_start_offset)),
        line_start(e->cur.line_start_offset) {}

  static uint64_t base_of(uint32_t line, uint64_t line_start) noexcept {
    return uint64_t{line} - ((line_start - 1) << 32);
  }
  uint32_t line() const noexcept { return static_cast<uint32_t>(place_base); }

  uint64_t skip_spaces(uint64_t i) const noexcept {
    while (p[i] == ' ') ++i;
    return i;
  }

  // Past the line break at i and the spaces that indent the next line;
  // false when that line has no break of its own, or holds content the
  // general parser checks: at or below the floor, or at the first column.
  bool next_line(uint64_t *i) noexcept {
    uint64_t j = *i + (p[*i] == '\r' && *i + 1 < size && p[*i + 1] == '\n' ? 2 : 1);
    // A '\n' ahead bounds every scan of the line: it ends there or at a '\r' before.
    if (j >= size || !std::memchr(p + j, '\n', size - j)) return false;
    place_base = base_of(line() + 1, j);
    line_start = j;
    *i = skip_spaces(j);
    return zrn_is_break(p[*i]) || *i - j > floor;
  }

  // Spaces and line breaks between tokens, from i.
  bool skip_gap(uint64_t *i) noexcept {
    *i = skip_spaces(*i);
    while (zrn_is_break(p[*i]))
      if (!next_line(i)) return false;
    return true;
  }

  // Blanks, breaks, flow indicators and the end stand after an indicator that stands alone.
  bool separates(uint64_t i) const noexcept {
    return zrn_ct(p[i], ZRN_CT_BLANK | ZRN_CT_BREAK | ZRN_CT_FLOW);
  }

  bool put(uint8_t type, uint64_t start, uint64_t end) noexcept {
    if (recorded == tokens + k_simple_tokens_max) return false;
    // Two pairs of fields in a store each: the walk writes a token per node.
    zrn_flow_token &t = *recorded++;
    const uint64_t span = (end << 32) | static_cast<uint32_t>(start);
    const uint64_t place = (start << 32) + place_base;
    std::memcpy(&t.start, &span, sizeof span);
    std::memcpy(&t.line, &place, sizeof place);
    t.type = type;
    t.escaped = 0;
    return true;
  }

  // The plain scalar at i, recorded; *stop is the flow indicator or ':'
  // that ends it. False when it cannot be read here or may go on past its line.
  bool plain(uint64_t i, uint64_t *stop) noexcept {
    const uint64_t start = i;
    uint8_t lead = k_lead.cls[p[i]];
    if (lead != L_LEAD && (lead != L_LEAD_UNSAFE || separates(i + 1))) return false;
    for (++i;; ++i) {
      while (!k_stop.bits[p[i]]) ++i;
      unsigned char c = p[i];
      // ':' ends it only before a separator; '#' is a comment only after a blank.
      if (c == ':' && !separates(i + 1)) continue;
      if (c == '#' && p[i - 1] != ' ') continue;
      if (c != ':' && !zrn_ct(c, ZRN_CT_FLOW)) return false;
      break;
    }
    *stop = i;
    while (p[i - 1] == ' ') --i;
    return put(ZRN_FT_PLAIN, start, i);
  }

  // The double-quoted scalar at open, without escapes and closing on its
  // line, recorded with its quotes; *close is its closing quote.
  bool quoted(uint64_t open, uint64_t *close) noexcept {
    uint64_t i = open + 1;
    while (!k_quote_stop.bits[p[i]]) ++i;
    if (p[i] != '"') return false;
    *close = i;
    return put(ZRN_FT_QUOTED, open, i + 1);
  }

  // A scalar at i, recorded: *next is the byte after it, past spaces, and
  // *keyed whether a key indicator stands there. After a quoted scalar any
  // ':' is one; after a plain one only a ':' that ended it.
  bool scalar(uint64_t i, uint64_t *next, bool *keyed) noexcept {
    uint64_t end;
    if (p[i] == '"') {
      if (!quoted(i, &end)) return false;
      *next = skip_spaces(end + 1);
      *keyed = p[*next] == ':';
      return true;
    }
    if (!plain(i, &end)) return false;
    *next = end;
    *keyed = p[end] == ':';
    return true;
  }

  // A collection as a node; *next is the byte after it, past spaces and line breaks.
  bool nested(uint64_t open, int level, uint64_t *next) noexcept {
    if (!collection(open, level + 1, next)) return false;
    ++*next;
    return skip_gap(next);
  }

  // A value: a scalar or a collection; *next is the byte after it, past
  // spaces (and line breaks after a collection).
  bool value(uint64_t i, int level, uint64_t *next) noexcept {
    if (k_lead.cls[p[i]] == L_OPEN) return nested(i, level, next);
    bool keyed;
    return scalar(i, next, &keyed) && !keyed;
  }

  // A sequence entry at i: a node, or a scalar key, ':' and a value.
  bool seq_entry(uint64_t i, int level, uint64_t *next) noexcept {
    // A collection followed by ':' would be a key: the collection's loop refuses that.
    if (k_lead.cls[p[i]] == L_OPEN) return nested(i, level, next);
    bool keyed;
    if (!scalar(i, next, &keyed)) return false;
    if (!keyed) return true;
    // A single-pair mapping: its empty start goes in front of the key, whose
    // length counts a quoted key's quotes.
    zrn_flow_token &start = recorded[-1];
    const uint32_t key_start = start.start, key_end = start.end;
    const uint8_t key_type = start.type;
    if (key_end - key_start > ZRN_KEY_LENGTH_MAX) return false;
    start.end = key_start;
    start.type = ZRN_FT_PAIR_START;
    if (!put(key_type, key_start, key_end)) return false;
    if (!value(skip_spaces(*next + 1), level, next)) return false;
    return put(ZRN_FT_PAIR_END, *next, *next);
  }

  // A mapping entry at i: a scalar key, ':' and a value.
  bool map_entry(uint64_t i, int level, uint64_t *next) noexcept {
    bool keyed;
    if (!scalar(i, next, &keyed) || !keyed) return false;
    return value(skip_spaces(*next + 1), level, next);
  }

  // The collection whose bracket is at open, at nesting level; *close is its closing bracket.
  bool collection(uint64_t open, int level, uint64_t *close) noexcept {
    const bool is_map = p[open] == '{';
    const unsigned char closer = is_map ? '}' : ']';
    if (level > depth_limit || level > k_simple_depth_max) return false;
    if (!put(is_map ? ZRN_FT_MAP_START : ZRN_FT_SEQ_START, open, open + 1)) return false;
    uint64_t i = open + 1;
    if (!skip_gap(&i)) return false;
    while (p[i] != closer) {
      uint64_t after;
      if (!(is_map ? map_entry(i, level, &after) : seq_entry(i, level, &after))) return false;
      unsigned char c = p[after];
      if (c == ',') {
        i = after + 1;
        if (!skip_gap(&i)) return false;
        continue;
      }
      if (c != closer) return false;
      i = after;
    }
    *close = i;
    return put(is_map ? ZRN_FT_MAP_END : ZRN_FT_SEQ_END, i, i + 1);
  }
};

// Whether a sink takes a collection from this path: one that settles
// nothing in the events, while nothing is held.
bool taken_here(const zrn_engine *e) noexcept {
  return !e->cfg.general_only && e->hold.depth == 0 && e->cfg.flow_plain;
}

}  // namespace

int e_flow_simple(zrn_engine *e, zrn_slice anchor, zrn_slice tag, uint32_t anchor_id) noexcept {
  if (!taken_here(e)) return 0;
  // Only from a line whose end is known and is a line break, which bounds the walk.
  const zrn_line_facts &f = e->cache.facts;
  if (!e_line_cache_covers(e, e->cur.pos, e->cur.pos) || f.line_end >= e->cur.size ||
      !zrn_is_break(static_cast<unsigned char>(e->cur.text[f.line_end])))
    return 0;
  simple_walk w(e);
  uint64_t close;
  if (!w.collection(e->cur.pos, 1, &close)) return 0;
  // The opening bracket goes with the tokens, unless it carries properties.
  const uint32_t first = (anchor.len | tag.len) == 0 ? 0 : 1;
  if (first == 1) {
    const uint32_t kind =
        w.tokens[0].type == ZRN_FT_MAP_START ? ZARNEL_EVENT_MAPPING_START : ZARNEL_EVENT_SEQUENCE_START;
    if (e_flow_mark(e, kind, e->cur.pos, e->cur.pos + 1, 1, anchor, tag, anchor_id) < 0) return ZRN_STOP;
  }
  if (e->cfg.flow_plain(e, w.tokens + first, w.count() - first) < 0) return ZRN_STOP;
  e->cur.line = w.line();
  e->cur.line_start_offset = w.line_start;
  e->cur.pos = close + 1;
  return 1;
}
