// The serializer's context and its writer. The writer always copies into a
// buffer; what happens when the buffer is full (grow it, hand it to a stream
// callback, or count and discard it) is decided out of line, so the hot path
// is one comparison and one copy.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/nametab.h"
#include "doc/store.h"

enum zrn_writer_mode : uint8_t {
  ZRN_WR_COUNT = 0,   // nothing is kept: a full buffer is discarded and counted
  ZRN_WR_GROW = 1,    // the buffer is reallocated as it fills
  ZRN_WR_FIXED = 2,   // the caller's buffer, sized by a counting pass
  ZRN_WR_STREAM = 3,  // a full buffer goes to the stream callback
};

constexpr uint64_t ZRN_WR_SCRATCH = 4096;
// A stream buffer is handed over once it is half full.
constexpr uint64_t ZRN_WR_STREAM_CAP = 131072;

struct zrn_writer {
  char *data;
  uint64_t len;         // bytes in data not yet handed over
  uint64_t limit;       // the fast path copies while len stays within it
  uint64_t room;        // shortcuts write straight into data while len stays within it
  uint64_t cap;         // size of data
  uint64_t flushed;     // bytes handed over or discarded before data[0]
  uint64_t line_start;  // total offset just after the last line break
  uint8_t mode;
  uint8_t oom;      // a buffer could not grow: the rest is only counted
  uint8_t aborted;  // the stream callback asked to stop: nothing more is written
  uint8_t general;  // no room is given to shortcuts
  char *heap;       // the growable buffer, kept for release even once only counting
  zarnel_write_callback flush;
  void *flush_user;
  char scratch[ZRN_WR_SCRATCH];
};

// Out-of-line half of wr_put: makes room (growing, flushing or discarding)
// and copies.
void wr_put_slow(zrn_writer *w, const char *bytes, uint64_t n) noexcept;
// Out-of-line half of wr_reserve.
char *wr_reserve_slow(zrn_writer *w, uint64_t n) noexcept;
// Makes shortcuts decline, so that only the general paths write (what the
// tests hold the shortcuts against).
void wr_general_only(zrn_writer *w) noexcept;
// Hands the buffered bytes to the stream callback (stream mode only).
void wr_flush_all(zrn_writer *w) noexcept;
// Sets up a writer of the mode over data[0, cap) (ignored for ZRN_WR_COUNT).
void wr_init(zrn_writer *w, uint8_t mode, char *data, uint64_t cap) noexcept;

// Copies n bytes, short runs by a few overlapping words in line: the runs
// between escapes are mostly short, and a general copy costs more to start
// than they take.
[[gnu::always_inline]] inline void zrn_copy_run(char *dst, const char *src, uint64_t n) noexcept {
  if (n > 32) {
    std::memcpy(dst, src, n);
    return;
  }
  if (n >= 16) {
    char a[16], b[16];
    std::memcpy(a, src, 16);
    std::memcpy(b, src + n - 16, 16);
    std::memcpy(dst, a, 16);
    std::memcpy(dst + n - 16, b, 16);
  } else if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, src, 8);
    std::memcpy(&b, src + n - 8, 8);
    std::memcpy(dst, &a, 8);
    std::memcpy(dst + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, src, 4);
    std::memcpy(&b, src + n - 4, 4);
    std::memcpy(dst, &a, 4);
    std::memcpy(dst + n - 4, &b, 4);
  } else if (n != 0) {
    dst[0] = src[0];
    dst[n / 2] = src[n / 2];
    dst[n - 1] = src[n - 1];
  }
}

inline uint64_t wr_total(const zrn_writer *w) noexcept {
  return w->flushed + w->len;
}
inline void wr_put(zrn_writer *w, const char *bytes, uint64_t n) noexcept {
  if (n <= w->limit - w->len) [[likely]] {
    std::memcpy(w->data + w->len, bytes, n);
    w->len += n;
    return;
  }
  wr_put_slow(w, bytes, n);
}
// wr_put for the short texts of scalars, copied in line.
inline void wr_put_text(zrn_writer *w, const char *bytes, uint64_t n) noexcept {
  if (n <= w->limit - w->len) [[likely]] {
    zrn_copy_run(w->data + w->len, bytes, n);
    w->len += n;
    return;
  }
  wr_put_slow(w, bytes, n);
}
inline void wr_byte(zrn_writer *w, char c) noexcept {
  if (w->len < w->limit) [[likely]] {
    w->data[w->len++] = c;
    return;
  }
  wr_put_slow(w, &c, 1);
}
// Room for n more bytes, written straight at the pointer and ended with
// wr_commit; null when it cannot be had at once (a fixed buffer, a stream
// piece too small), and the general path then writes through wr_put.
inline char *wr_reserve(zrn_writer *w, uint64_t n) noexcept {
  if (w->len + n <= w->room) [[likely]]
    return w->data + w->len;
  return wr_reserve_slow(w, n);
}
inline void wr_commit(zrn_writer *w, const char *end) noexcept {
  w->len = static_cast<uint64_t>(end - w->data);
}
// Runs written through wr_put never hold a line break: breaks go through
// here, which is what keeps the column and "ends with a break" exact.
inline void wr_nl(zrn_writer *w) noexcept {
  wr_byte(w, '\n');
  w->line_start = wr_total(w);
}
inline bool wr_at_line_start(const zrn_writer *w) noexcept {
  const uint64_t t = wr_total(w);
  return t != 0 && t == w->line_start;
}
inline void wr_newline_once(zrn_writer *w) noexcept {
  if (!wr_at_line_start(w)) wr_nl(w);
}
inline uint64_t wr_column(const zrn_writer *w) noexcept {
  return wr_total(w) - w->line_start;
}
// n blanks; a negative count writes none.
void wr_blanks(zrn_writer *w, int64_t n) noexcept;
// A new line (unless the output is at the start of one) and n blanks.
void wr_line(zrn_writer *w, int64_t n) noexcept;

// A name as the emitter writes it.
struct zrn_name_view {
  const char *text;
  uint32_t len;
};

struct zrn_plan_name {
  const char *text;  // into the store's texts, or own
  uint32_t len;
  char own[12];
};

// How an edited store's anchors and aliases are written (anchor_plan.cpp).
struct zrn_anchor_plan {
  // Per place: the node written there instead. An alias that comes first
  // in output order holds its target's content; that target's own place
  // holds the alias.
  uint32_t *seat;
  uint32_t *name;  // per node: names index + 1; 0 keeps the stored anchor
  zrn_plan_name *names;
  uint32_t name_count;
};

// The order mappings' pairs are written in when keys are sorted: per place,
// its first child and its next sibling in output order (key_order.cpp).
struct zrn_key_order {
  uint32_t *first;
  uint32_t *next;
};

// Orders the pairs of every mapping of the store by their keys' texts, as
// canonical output writes them when `canonical`; false (recorded) when
// memory is exhausted.
bool zrn_key_order_make(zrn_key_order *o, const zrn_dom *s, bool canonical) noexcept;
void zrn_key_order_free(zrn_key_order *o) noexcept;

// Plans the anchors of every document of the store, walking mappings in
// `order` when it is given; false (recorded) when memory is exhausted.
bool zrn_anchor_plan_make(zrn_anchor_plan *p, const zrn_dom *s, const zrn_key_order *order) noexcept;
void zrn_anchor_plan_free(zrn_anchor_plan *p) noexcept;
// The node an alias stands for, through aliases of aliases; ZRN_NONE when
// the chain leaves the store.
uint32_t zrn_alias_end(const zrn_dom *s, uint32_t alias) noexcept;

struct zrn_emitter {
  const zrn_dom *dom;
  zrn_writer *w;
  uint8_t canonical;
  uint8_t explicit_start;
  uint8_t json;
  uint8_t compact;
  int32_t width;        // wrap flow collections past this column; 0: never
  uint8_t block_all;    // every collection with children in block style
  uint8_t wrap;         // long plain and folded scalars fold at the width too
  int32_t json_indent;  // JSON: one member a line, this many blanks a level; 0: on one line
  const zrn_key_order *order;  // sorted pairs, or null for the stored order
  uint64_t flow_floor;  // the least indentation of flow lines in the present block
  // Canonical anchors: name -> number in order of first appearance.
  zrn_nametab anchor_names;
  uint8_t have_names;
  uint32_t anchor_next;
  // Two bits a node: whether em_flow_writable answered for it, and how;
  // made on the first "no" (null until then, or if it cannot be had).
  uint8_t *flow_memo;
  // JSON: nodes open on the output path (aliases among them), and the
  // bytes of output aliases may add.
  uint8_t *open;
  zrn_writer *out;    // the output; w differs from it inside a collection key
  zrn_writer *key_w;  // gathers a collection key's text and escapes it into out
  uint64_t alias_budget;
  uint64_t alias_bytes;  // written by finished outermost expansions
  uint64_t alias_mark;   // output total when the open outermost expansion began
  uint32_t alias_open;   // expansions in progress
  uint32_t out_depth;
  uint8_t in_key;    // writing a collection key's text
  uint32_t failure;  // record code once the run failed (the message is recorded)
  // YAML output of an edited store; a parsed one has its anchors and
  // aliases in reading order already and is written as it stands.
  const zrn_anchor_plan *plan;
  const uint32_t *seats;  // plan->seat, or null
  const uint32_t *named;  // plan->name, or null
};

// The node written at place pos, given the emitter's seats (read once per
// loop: writes through the writer may alias the emitter).
inline uint32_t em_seat(const uint32_t *seats, uint32_t pos) noexcept {
  if (!seats) [[likely]]
    return pos;
  return seats[pos] == ZRN_NONE ? pos : seats[pos];
}

// A collection's first child and a child's next sibling in output order:
// the loops over children are made twice, for the stored order and for
// sorted keys, so that the stored order costs nothing more.
template <bool sorted>
inline uint32_t em_first_child(const zrn_emitter *e, uint32_t node) noexcept {
  if constexpr (sorted) return e->order->first[node];
  return zrn_node_first(e->dom->nodes[node]);
}
template <bool sorted>
inline uint32_t em_next_child(const zrn_emitter *e, uint32_t pos) noexcept {
  if constexpr (sorted) return e->order->next[pos];
  return e->dom->nodes[pos].next_sibling;
}

// The anchor the node's content is written with.
inline zrn_name_view em_anchor(const zrn_emitter *e, const zrn_node &n) noexcept {
  if (e->named) {
    const uint32_t k = e->named[&n - e->dom->nodes];
    if (k) return {e->plan->names[k - 1].text, e->plan->names[k - 1].len};
  }
  const zrn_span a = zrn_node_anchor(e->dom, n);
  const char *base = zrn_span_in_arena(a) ? e->dom->strings : e->dom->source;
  return {base && zrn_span_len(a) ? base + zrn_span_offset(a) : "", zrn_span_len(a)};
}

// Text of a span of the store, resolved against its two bases in line (a
// call per scalar shows in the profile).
inline const char *em_text(const zrn_emitter *e, zrn_span s) noexcept {
  const char *base = zrn_span_in_arena(s) ? e->dom->strings : e->dom->source;
  return base && zrn_span_len(s) ? base + zrn_span_offset(s) : "";
}

// The text zarnel_serialize_ex or zarnel_serialize_json_opts gives, as the
// general paths alone write it, every shortcut declining: what the tests
// hold the shortcuts against.
char *zrn_serialize_general(zarnel_document *doc, const zarnel_emit_options *options, bool json, bool compact,
                            size_t *len) noexcept;

// Runs the document loop once; the total bytes produced.
uint64_t zrn_emit_run(zrn_emitter *e) noexcept;

// MARK: layout

// How a node is laid out where it stands.
enum zrn_layout : uint8_t {
  ZRN_LAY_SCALAR,
  ZRN_LAY_ALIAS,
  ZRN_LAY_EMPTY,  // a collection without children: [] or {}
  ZRN_LAY_FLOW,
  ZRN_LAY_BLOCK,  // its properties are written by the parent, on the line before it
};

// The layout of a node laid out alike wherever it stands: a scalar, an
// alias, an empty collection. ZRN_LAY_BLOCK for a collection with
// children, whose place chooses between block and flow.
inline zrn_layout em_fixed_layout(const zrn_node &n) noexcept {
  switch (zrn_node_kind(n)) {
    case ZARNEL_NODE_SCALAR:
      return ZRN_LAY_SCALAR;
    case ZARNEL_NODE_ALIAS:
      return ZRN_LAY_ALIAS;
    default:
      return zrn_node_count(n) == 0 ? ZRN_LAY_EMPTY : ZRN_LAY_BLOCK;
  }
}

// Writes a document's root at the first column; a block collection's
// properties go on a line before it.
void emit_root(zrn_emitter *e, uint32_t root) noexcept;
// A flow collection's brackets and children (its properties written already).
void emit_flow(zrn_emitter *e, uint32_t node) noexcept;
void emit_json(zrn_emitter *e, uint32_t node) noexcept;
void emit_alias(zrn_emitter *e, const zrn_node &n) noexcept;
// False when some sequence of the subtree holds an item with no flow
// spelling: a scalar written as nothing cannot stand between commas.
bool em_flow_writable(zrn_emitter *e, uint32_t node) noexcept;
// Whether an implicit key of this node would pass the parser's key length
// limit, given the style its text is written in.
bool em_key_fits(const zrn_emitter *e, const zrn_node &n, uint8_t out_style) noexcept;
// Records a failure of the run once; the rest of the output is discarded.
void em_fail(zrn_emitter *e, uint32_t code, const char *message) noexcept;

// MARK: properties

// "tag anchor " as they precede a node, out of line.
void emit_props_spaced(zrn_emitter *e, const zrn_node &n) noexcept;
// The same without the trailing blank (before a line break).
void emit_props_line(zrn_emitter *e, const zrn_node &n) noexcept;
void emit_tag(zrn_writer *w, const char *tag, uint32_t len) noexcept;
void emit_anchor_name(zrn_emitter *e, zrn_name_view name) noexcept;
// Bytes emit_tag writes at most for a tag of len bytes.
inline uint64_t emit_tag_bound(uint32_t len) noexcept {
  return uint64_t{len} * 3 + 3;
}
inline bool em_has_props(const zrn_emitter *e, const zrn_node &n) noexcept {
  if (n.props == ZRN_NONE) [[likely]]
    return e->named && e->named[&n - e->dom->nodes];
  return zrn_span_len(e->dom->props[n.props].tag) != 0 || em_anchor(e, n).len != 0;
}
// "tag anchor " as they precede a node; nothing for a node without them
// (most nodes, decided in line).
inline void emit_props(zrn_emitter *e, const zrn_node &n) noexcept {
  if (n.props != ZRN_NONE || e->named) [[unlikely]]
    emit_props_spaced(e, n);
}
// A scalar with no text and no properties: written as nothing at all.
inline bool em_bare_empty(const zrn_emitter *e, const zrn_node &n) noexcept {
  return zrn_node_kind(n) == ZARNEL_NODE_SCALAR && zrn_span_len(n.value) == 0 && !em_has_props(e, n) &&
         zrn_node_style(n) <= ZARNEL_STYLE_PLAIN;
}

// MARK: scalars

// Output styles of sc_route.
enum : uint8_t {
  ZRN_OUT_NONE = 0,
  ZRN_OUT_PLAIN = 1,
  ZRN_OUT_SINGLE = 2,
  ZRN_OUT_DOUBLE = 3,
  ZRN_OUT_LITERAL = 4,
};

// Where a scalar stands, which narrows the styles open to it.
enum : uint8_t {
  ZRN_AT_BLOCK = 0,  // block value or item
  ZRN_AT_KEY = 1,    // implicit key of a block mapping
  ZRN_AT_FLOW = 2,   // inside a flow collection (key or value)
};

// Facts of one scan over a scalar's text.
enum : uint32_t {
  ZRN_TF_LF = 1u << 0,
  ZRN_TF_CR = 1u << 1,
  ZRN_TF_TAB = 1u << 2,
  ZRN_TF_CTRL = 1u << 3,     // C0 other than tab, LF, CR; or DEL
  ZRN_TF_ESCAPE = 1u << 4,   // a character only double quotes can carry (or invalid UTF-8)
  ZRN_TF_FLOW = 1u << 5,     // , [ ] { }
  ZRN_TF_COLON = 1u << 6,    // ':' before a blank or at the end
  ZRN_TF_COMMENT = 1u << 7,  // '#' after a blank
  ZRN_TF_CONTENT = 1u << 8,  // a byte other than space, tab, LF, CR
};

uint32_t zrn_text_facts(const char *text, uint64_t len) noexcept;
// Texts up to this long are judged by zrn_style_plain_safe_short.
constexpr uint64_t ZRN_PLAIN_SHORT_MAX = 32;
// zrn_style_plain_safe in one look for an ASCII text of 1 to 32 bytes with
// 32 bytes readable at text; false also for the texts it leaves to the full
// scan (longer ones, or any holding a high byte).
bool zrn_style_plain_safe_short(const char *text, uint64_t len) noexcept;
// zrn_text_facts of a text of printable ASCII, tabs and line feeds, sixteen
// bytes at a time, where it holds a line feed or neither ':' nor '#' (the
// COLON and COMMENT facts are then left unset, though a ':' or '#' of a
// text with breaks may count); false, with nothing set, for any other text.
bool zrn_block_text_facts(const char *text, uint64_t len, uint32_t *facts) noexcept;
// 1 when the text can be written as a plain scalar in block context.
int zrn_style_plain_safe(const char *text, uint64_t len) noexcept;
// The output style of a scalar at a place: `style` its stored style, `id`
// its tag id. Without a tag, plain output is chosen only when the text read
// back plain under `schema` gets the same tag id (a plain-style scalar is
// trusted to, since that is how it got its id).
uint8_t sc_route(const char *text, uint64_t len, uint8_t at, unsigned style, bool has_tag, unsigned id,
                 const zrn_schema *schema) noexcept;

// The output style of the node's text where it stands.
uint8_t em_route(const zrn_emitter *e, const zrn_node &n, uint8_t at) noexcept;
void emit_scalar_styled(zrn_emitter *e, const zrn_node &n, int64_t indent, uint8_t out_style) noexcept;
void emit_dq(zrn_writer *w, const char *text, uint64_t len) noexcept;
// Whether emit_dq writes an ASCII text of at most 32 bytes, with 32 bytes
// readable at text, as it stands between its quotes; false also for texts
// holding a high byte, left to emit_dq.
bool zrn_dq_clean_short(const char *text, uint64_t len) noexcept;
void emit_sq(zrn_writer *w, const char *text, uint64_t len) noexcept;
// A block scalar's indicator line: style, chomping and, where the text
// starts with a blank or a break, the indentation; the count of trailing
// line feeds, which chomping keeps.
uint64_t emit_block_header(zrn_writer *w, char indicator, const char *text, uint64_t len) noexcept;
void emit_literal(zrn_writer *w, const char *text, uint64_t len, int64_t indent) noexcept;
// A block value or item whose text may fold at the width, with its
// properties: plain text broken at blanks, a folded scalar as a folded
// block; any other as styled.
void emit_scalar_wrapped(zrn_emitter *e, const zrn_node &n, int64_t indent) noexcept;
void emit_json_string(zrn_writer *w, const char *text, uint64_t len) noexcept;
// Whether emit_json_string writes an ASCII text of at most 32 bytes, with
// 32 bytes readable at text, as it stands between its quotes.
bool zrn_json_clean_short(const char *text, uint64_t len) noexcept;
// Copies JSON text into a JSON string's content, escaping what it must; the
// text is valid UTF-8 already, so it may come in pieces cut anywhere.
void emit_json_escaped_text(zrn_writer *w, const char *text, uint64_t len) noexcept;
// Bytes emit_dq writes for the text.
uint64_t dq_length(const char *text, uint64_t len) noexcept;

// A JSON number with a fraction or an exponent, the whole text.
inline bool em_json_float_text(const char *s, uint64_t len) noexcept {
  uint64_t i = 0;
  const auto digits = [&] {
    const uint64_t from = i;
    while (i < len && static_cast<unsigned char>(s[i] - '0') <= 9) ++i;
    return i > from;
  };
  if (i < len && s[i] == '-') ++i;
  if (i < len && s[i] == '0')
    ++i;
  else if (!digits())
    return false;
  bool is_float = false;
  if (i < len && s[i] == '.') {
    ++i;
    if (!digits()) return false;
    is_float = true;
  }
  if (i < len && (s[i] | 0x20) == 'e') {
    ++i;
    if (i < len && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
    is_float = true;
  }
  return i == len && is_float;
}

// A decimal integer both schemas read as itself and write back alike: no
// sign but '-', no leading zero, no "-0", and short enough for 64 bits.
inline bool em_decimal_int_text(const char *s, uint64_t len) noexcept {
  const uint64_t i = len != 0 && s[0] == '-';
  if (len - i == 0 || len - i > 18) return false;
  if (s[i] == '0') return len == 1;
  for (uint64_t k = i; k < len; ++k)
    if (static_cast<unsigned char>(s[k] - '0') > 9) return false;
  return true;
}

// JSON number text of an integer beyond 64 bits, exactly, as the schema
// reads it (compat: the YAML 1.1 spellings); false when the text is no such
// integer. Fails the run when a non-decimal spelling is too long to convert.
bool em_json_big_int(zrn_emitter *e, const char *text, uint64_t len, bool compat) noexcept;
// JSON number text of a decimal float text, digits kept as they stand;
// false when the text is not one.
bool em_json_decimal(zrn_writer *w, const char *text, uint64_t len) noexcept;

// The text canonical output gives a scalar (quotes aside): in buf when it
// differs from the stored text.
constexpr uint32_t ZRN_CANONICAL_TEXT_MAX = 32;
zrn_name_view em_canonical_text(const zrn_dom *dom, const zrn_node &n, char (&buf)[ZRN_CANONICAL_TEXT_MAX]) noexcept;

// Canonical YAML and JSON: a scalar normalized by its tag id.
void emit_scalar_canonical(zrn_emitter *e, const zrn_node &n) noexcept;
void emit_scalar_json(zrn_emitter *e, const zrn_node &n) noexcept;

// MARK: nodes of a fixed layout

// Writes a node of a fixed layout with its properties, a scalar at
// indentation b; `at` says where a scalar stands. In line: it is most of
// the work for each element of a flow collection.
inline void emit_fixed(zrn_emitter *e, const zrn_node &n, int64_t b, uint8_t at, zrn_layout layout) noexcept {
  if (layout == ZRN_LAY_ALIAS) {
    emit_alias(e, n);
    return;
  }
  emit_props(e, n);
  if (layout == ZRN_LAY_EMPTY)
    wr_put(e->w, zrn_node_kind(n) == ZARNEL_NODE_MAPPING ? "{}" : "[]", 2);
  else if (e->canonical)
    emit_scalar_canonical(e, n);
  else
    emit_scalar_styled(e, n, b < 0 ? 0 : b, em_route(e, n, at));
}

// MARK: one-look shortcuts

// A one-look judgement of a short text of the store: read where it stands
// when the 32 bytes the look takes are there, else from a copy.
template <bool (*judge)(const char *, uint64_t)>
bool em_in_one_look(const zrn_emitter *e, zrn_span span, const char *text, uint64_t len) noexcept {
  if (len > ZRN_PLAIN_SHORT_MAX) return false;
  // An empty text is no text of the store at all but a literal "".
  const uint64_t end = uint64_t{zrn_span_offset(span)} + ZRN_PLAIN_SHORT_MAX;
  if (len != 0 && end <= (zrn_span_in_arena(span) ? e->dom->strings_len : e->dom->source_len))
    return judge(text, len);
  char copy[ZRN_PLAIN_SHORT_MAX] = {};
  std::memcpy(copy, text, len);
  return judge(copy, len);
}

// A scalar's text as a JSON string: copied between its quotes at once when
// one look finds nothing to escape, else through emit_json_string.
[[gnu::always_inline]] inline void em_json_text(const zrn_emitter *e, zrn_span span) noexcept {
  const char *text = em_text(e, span);
  const uint64_t len = zrn_span_len(span);
  if (em_in_one_look<zrn_json_clean_short>(e, span, text, len)) {
    if (char *p = wr_reserve(e->w, len + 2)) {
      *p = '"';
      zrn_copy_run(p + 1, text, len);
      p[len + 1] = '"';
      return wr_commit(e->w, p + len + 2);
    }
  }
  emit_json_string(e->w, text, len);
}
