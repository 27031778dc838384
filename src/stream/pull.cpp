// The pull parser: one run records every event, handed out on demand.
#include <cstddef>
#include <cstring>

#include "core/error.h"
#include "engine/engine.h"
#include "engine/line_scan.h"
#include "engine/public_event.h"
#include "stream/record.h"
#include "stream/run_status.h"
#include "text/kernels.h"
#include "text/prepare.h"

// A recorded event, kept smaller than a zrn_rec: a pull parser hands out no
// tag ids, and anchors and tags are rare enough to live aside. The positions
// lead, as in the public event, so that they move as one block.
struct pull_rec {
  uint32_t start_line, start_column;
  uint32_t end_line, end_column;
  uint32_t value_off, value_len;
  uint16_t head;      // the public kind, style and flags, packed as an index into k_heads
  uint8_t prop_bits;  // k_has_props, and where the props lie as ZRN_REC_* bits
  uint8_t base;       // where value_off counts from: one of pull_base
};

// The anchor and tag of a record that has either, in the order of the records.
struct pull_props {
  uint32_t anchor_off, anchor_len;
  uint32_t tag_off, tag_len;
};

// Records filled before the ones being recorded. Recording moves on to a new
// block twice as large instead of copying everything into a larger array.
struct pull_block {
  pull_rec *records;
  size_t count;
};

struct zarnel_pull {
  zrn_rec_state rec;   // the texts: arena, source and memory failure; no records
  pull_rec *records;   // the block filled last
  pull_rec *fill;      // its next free record
  pull_rec *fill_end;  // the end of its room
  pull_block *blocks;
  size_t block_count;
  size_t block_cap;
  size_t recorded;  // in the filled blocks
  pull_props *props;
  size_t props_count;
  size_t props_cap;
  const zrn_engine *engine;     // while it runs: how far it has read
  const char *bases[3];         // by pull_base, once the run is over
  size_t block;                 // being read; block_count stands for the last one
  const pull_rec *reading;      // the next record to hand out in it
  const pull_rec *reading_end;  // the end of its records
  size_t props_next;            // props of the next event that has any
  char *owned_text;             // the prepared text when preparation made a copy
  int status;
  uint32_t error_line;
  uint32_t error_column;
  zarnel_event current;
};

namespace {

constexpr uint8_t k_has_props = 64;

// The leading fields of a public event, kept by a record as one code that
// packs the engine's kind, flow, implicit and style fields. The table makes
// them what a public event carries: the style and implicit flag of a scalar
// only, the marker of a document start or end only. Only the public kinds
// are recorded, and engine styles are below 8.
constexpr unsigned k_head_kind_shift = 5;
constexpr unsigned k_head_flow = 16;
constexpr unsigned k_head_implicit = 8;
constexpr unsigned k_head_style_mask = 7;
constexpr unsigned k_head_count = (ZARNEL_EVENT_ALIAS + 1u) << k_head_kind_shift;

constexpr uint16_t head_code(unsigned kind, bool flow, bool implicit, unsigned style) {
  return static_cast<uint16_t>(kind << k_head_kind_shift | (flow ? k_head_flow : 0) |
                               (implicit ? k_head_implicit : 0) | (style & k_head_style_mask));
}

struct public_head_table {
  zrn_public_head heads[k_head_count];
  constexpr public_head_table() : heads{} {
    for (unsigned code = 0; code < k_head_count; ++code) {
      const auto kind = static_cast<int32_t>(code >> k_head_kind_shift);
      const auto style = static_cast<int32_t>(code & k_head_style_mask);
      const bool scalar = kind == ZARNEL_EVENT_SCALAR;
      const bool marker = kind == ZARNEL_EVENT_DOCUMENT_START || kind == ZARNEL_EVENT_DOCUMENT_END;
      heads[code] = zrn_public_head{kind, scalar ? style : 0, (code & k_head_flow) != 0, marker && style == 1,
                                    scalar && (code & k_head_implicit) != 0};
    }
  }
};
constexpr public_head_table k_heads{};

constexpr uint16_t k_plain_head = head_code(ZARNEL_EVENT_SCALAR, false, true, ZARNEL_STYLE_PLAIN);

// Where a recorded text lies: value_off counts from bases[base], and an
// absent text counts from null, so that handing out needs no test.
enum pull_base : uint8_t { k_no_text, k_in_arena, k_in_source };

// The first block is sized for the text: block YAML gives about two events a
// line. Later blocks are sized for what is left at the rate seen so far.
// Pages of a guess that is too large are never touched; a smaller guess also
// keeps the block small enough for the allocator to hand it out again.
constexpr size_t k_events_per_line_guess = 2;
constexpr size_t k_first_guess = 64;
constexpr size_t k_first_props = 16;
constexpr size_t k_first_blocks = 16;

pull_rec *new_records(const zarnel_pull *p, size_t cap) noexcept {
  if (cap > SIZE_MAX / sizeof(pull_rec)) return nullptr;
  return static_cast<pull_rec *>(zrn_alloc(p->rec.alloc, cap * sizeof(pull_rec)));
}

// The size of the block after the filled ones: the events still to come at
// the rate seen so far, with a margin, and at least an eighth of those
// recorded so that blocks stay few whatever the estimate.
size_t next_block_size(const zarnel_pull *p) noexcept {
  const size_t done = p->recorded + static_cast<size_t>(p->fill - p->records);
  size_t cap = done / 8 + k_first_guess;
  const zrn_engine *e = p->engine;
  if (e && e->cur.pos > 0 && e->cur.pos < e->cur.size) {
    // Texts are under 2^31 bytes, with a few events a byte at most: no wrap.
    const uint64_t rest = static_cast<uint64_t>(done) * (e->cur.size - e->cur.pos) / e->cur.pos;
    if (rest + rest / 8 > cap) cap = static_cast<size_t>(rest + rest / 8);
  }
  return cap;
}

// Room for need more records: the first block, or a fresh one after the filled ones.
bool next_block(zarnel_pull *p, size_t need = 1) noexcept {
  const size_t guess = p->records ? next_block_size(p) : k_first_guess;
  const size_t cap = need > guess ? need : guess;
  if (p->records && !zrn_room_for_one(p->rec.alloc, &p->blocks, p->block_count, &p->block_cap, k_first_blocks))
    return false;
  pull_rec *fresh = new_records(p, cap);
  if (!fresh) return false;
  if (p->records) {
    const auto count = static_cast<size_t>(p->fill - p->records);
    p->blocks[p->block_count++] = pull_block{p->records, count};
    p->recorded += count;
  }
  p->records = p->fill = fresh;
  p->fill_end = fresh + cap;
  return true;
}

// A text outside the caller's bytes, copied to the arena: rare, and kept
// out of line so that the common path saves no registers for its call.
[[gnu::noinline, gnu::cold]] bool keep_in_arena(zarnel_pull *p, const zrn_slice &text, pull_rec *r) noexcept {
  uint8_t in_source = 0;
  if (!zrn_rec_keep_text(&p->rec, text, &r->value_off, &r->value_len, &in_source, 1)) return false;
  r->base = k_in_arena;
  return true;
}

// Keeps one text as an offset from one of the bases; false when the arena
// cannot grow. The source is always set.
inline bool keep_value(zarnel_pull *p, const zrn_slice &text, pull_rec *r) noexcept {
  r->value_len = text.len;
  if (!text.len || !text.ptr) {
    r->value_len = r->value_off = 0;
    r->base = k_no_text;
    return true;
  }
  uint64_t at;
  if (zrn_within(p->rec.source, p->rec.source_len, text.ptr, text.len, &at)) [[likely]] {
    r->value_off = static_cast<uint32_t>(at);
    r->base = k_in_source;
    return true;
  }
  return keep_in_arena(p, text, r);
}

// Keeps the anchor and tag of ev aside; false when memory runs out.
bool keep_props(zarnel_pull *p, const zrn_event *ev, uint8_t *bits) noexcept {
  if (!zrn_room_for_one(p->rec.alloc, &p->props, p->props_count, &p->props_cap, k_first_props)) return false;
  pull_props *pp = &p->props[p->props_count];
  if (!zrn_rec_keep_text(&p->rec, ev->anchor, &pp->anchor_off, &pp->anchor_len, bits,
                         ZRN_REC_ANCHOR_IN_SOURCE) ||
      !zrn_rec_keep_text(&p->rec, ev->tag, &pp->tag_off, &pp->tag_len, bits, ZRN_REC_TAG_IN_SOURCE))
    return false;
  p->props_count++;
  *bits = static_cast<uint8_t>(*bits | k_has_props);
  return true;
}

static_assert(offsetof(zrn_event, end_column) == offsetof(zrn_event, start_line) + 12,
              "the engine's positions follow each other");
static_assert(offsetof(zrn_event, implicit) == offsetof(zrn_event, style) + 1 &&
                  offsetof(zrn_event, flow) == offsetof(zrn_event, style) + 2,
              "the style, implicit and flow bytes of an engine event follow each other");

// The style, implicit and flow bytes of ev, read as one word.
inline uint32_t flag_word(const zrn_event *ev) noexcept {
  uint32_t word;
  std::memcpy(&word, &ev->style, sizeof word);
  return word;
}
// Bits of that word that are clear when the style is below 8 and both
// flags are 0 or 1: the head code then packs the bytes as they are.
constexpr uint32_t k_unusual_flags = 0x00fefef8;

// The head code of an event whose flag word is usual. Shifted down 5, the
// implicit byte lands on its bit of the code; shifted down 12, the flow
// byte does. Every other bit those shifts bring into the code's low bits is
// clear in a usual word.
inline uint16_t head_of_usual(const zrn_event *ev, uint32_t word) noexcept {
  static_assert((1u << 8) >> 5 == k_head_implicit && (1u << 16) >> 12 == k_head_flow);
  constexpr uint32_t k_flag_bits = k_head_flow | k_head_implicit | k_head_style_mask;
  const uint32_t flags = (word | word >> 5 | word >> 12) & k_flag_bits;
  return static_cast<uint16_t>(ev->kind << k_head_kind_shift | flags);
}

// The head code of any event: its flags made 0 or 1, a style the engine
// never gives dropped.
uint16_t head_of(const zrn_event *ev) noexcept {
  const unsigned style = ev->style <= k_head_style_mask ? ev->style : 0;
  return head_of_usual(ev, style | (ev->implicit != 0) << 8 | (ev->flow != 0) << 16);
}

// Any event: a fresh block, props kept aside or a text copied to the arena.
// Kept out of line so that the common path needs no registers saved for its calls.
[[gnu::noinline]] int record_any(zarnel_pull *p, const zrn_event *ev) noexcept {
  if (p->fill == p->fill_end && !next_block(p)) [[unlikely]] {
    p->rec.failed = 1;
    return -1;
  }
  pull_rec *r = p->fill;
  r->head = head_of(ev);
  std::memcpy(&r->start_line, &ev->start_line, 4 * sizeof(uint32_t));
  uint8_t prop_bits = 0;
  bool kept = keep_value(p, ev->value, r);
  if ((ev->anchor.len | ev->tag.len) != 0) kept = kept && keep_props(p, ev, &prop_bits);
  if (!kept) [[unlikely]] {
    p->rec.failed = 1;
    return -1;
  }
  r->prop_bits = prop_bits;
  p->fill++;
  return 0;
}

// Most events find room in the block, carry neither anchor nor tag, and
// have no text or one in the caller's bytes: recorded here without a call.
// A null text with a length lies nowhere in those bytes, and the general
// way keeps it as absent.
int pull_on_event(void *user, const zrn_event *ev) noexcept {
  if (ev->kind < ZARNEL_EVENT_STREAM_START || ev->kind > ZARNEL_EVENT_ALIAS) return 0;
  auto *p = static_cast<zarnel_pull *>(user);
  if (p->fill == p->fill_end || (ev->anchor.len | ev->tag.len) != 0 || (flag_word(ev) & k_unusual_flags) != 0)
      [[unlikely]]
    return record_any(p, ev);
  const uint32_t len = ev->value.len;
  uint64_t at = 0;
  if (len && !zrn_within(p->rec.source, p->rec.source_len, ev->value.ptr, len, &at)) [[unlikely]]
    return record_any(p, ev);
  pull_rec *r = p->fill++;
  r->head = head_of_usual(ev, flag_word(ev));
  r->prop_bits = 0;
  r->base = len ? k_in_source : k_no_text;
  std::memcpy(&r->start_line, &ev->start_line, 4 * sizeof(uint32_t));
  r->value_off = static_cast<uint32_t>(at);
  r->value_len = len;
  return 0;
}

// A plain scalar within one line, recorded straight from its text: the way
// of both halves of most one-line pairs.
int put_plain(zarnel_pull *p, zrn_slice value, unsigned line, unsigned column, unsigned end_column) noexcept {
  if (p->fill == p->fill_end && !next_block(p)) [[unlikely]] {
    p->rec.failed = 1;
    return -1;
  }
  pull_rec *r = p->fill;
  r->head = k_plain_head;
  r->prop_bits = 0;
  r->start_line = r->end_line = line;
  r->start_column = column;
  r->end_column = end_column;
  if (!keep_value(p, value, r)) [[unlikely]] {
    p->rec.failed = 1;
    return -1;
  }
  p->fill++;
  return 0;
}

// Any one-line pair: room made for its records, its texts kept wherever they lie.
[[gnu::noinline]] int put_any_pair(zarnel_pull *p, const zrn_slice *key, const zrn_block_value *value,
                                   unsigned line, unsigned indent, unsigned value_column) noexcept {
  if (put_plain(p, *key, line, indent + 1, indent + 1 + key->len)) return -1;
  return put_plain(p, value->value, line, value_column + 1, value_column + 1 + value->value.len) ? -1 : 1;
}

// A plain scalar of the caller's bytes at offset at, within one line.
inline void set_plain_in_source(pull_rec *r, uint64_t at, uint32_t len, unsigned line,
                                unsigned column) noexcept {
  r->head = k_plain_head;
  r->prop_bits = 0;
  r->base = k_in_source;
  r->start_line = r->end_line = line;
  r->start_column = column;
  r->end_column = column + len;
  r->value_off = static_cast<uint32_t>(at);
  r->value_len = len;
}

// A one-line pair "key: value" with a plain value, taken whole:
// the engine then builds no key event and settles no tag. Both lie on the
// given line, so their ends follow from their lengths. A value that is not
// a slice of the text was folded over later lines: that pair is left to the
// engine, which alone knows where it ends. Most pairs are two plain texts
// in the caller's bytes with room for both in the block: recorded here
// without a call.
int pull_on_block_pair(void *user, const zrn_slice *key, const zrn_block_value *value, unsigned line,
                       unsigned indent, unsigned value_column) noexcept {
  if (!value->in_source) return 0;
  auto *p = static_cast<zarnel_pull *>(user);
  const zrn_rec_state &rec = p->rec;
  uint64_t key_at, value_at;
  if (p->fill_end - p->fill < 2 || !key->len || !value->value.len ||
      !zrn_within(rec.source, rec.source_len, key->ptr, key->len, &key_at) ||
      !zrn_within(rec.source, rec.source_len, value->value.ptr, value->value.len, &value_at)) [[unlikely]]
    return put_any_pair(p, key, value, line, indent, value_column);
  pull_rec *r = p->fill;
  set_plain_in_source(r, key_at, key->len, line, indent + 1);
  set_plain_in_source(r + 1, value_at, value->value.len, line, value_column + 1);
  p->fill += 2;
  return 1;
}

// What a record of each flow token type holds: its head, and where its
// value lies in the token's text.
struct token_form {
  uint16_t head;
  uint8_t value_skip, value_trim;
};
struct token_form_table {
  token_form forms[256];
  constexpr token_form_table() : forms{} {
    for (unsigned type = 0; type < 256; ++type) {
      const zrn_flow_form &f = zrn_flow_forms.forms[type];
      forms[type] = token_form{head_code(f.kind, f.flow != 0, f.implicit != 0, f.style), f.value_skip,
                               f.value_trim};
    }
  }
};
constexpr token_form_table k_token_forms{};

// The record at r of a flow token on one line, its text text[value_off,
// +value_len) kept by offset when the engine reads the caller's bytes, else
// in the arena; false when memory is exhausted.
bool put_token(zarnel_pull *p, pull_rec *r, const char *text, bool in_source, uint16_t head, uint32_t line,
               uint32_t column, uint32_t end_column, uint32_t value_off, uint32_t value_len) noexcept {
  pull_rec rec;
  rec.start_line = rec.end_line = line;
  rec.start_column = column;
  rec.end_column = end_column;
  rec.value_off = value_len ? value_off : 0;
  rec.value_len = value_len;
  rec.head = head;
  rec.prop_bits = 0;
  rec.base = value_len ? k_in_source : k_no_text;
  *r = rec;
  if (in_source || !value_len || keep_value(p, zrn_slice{text + value_off, value_len}, r)) return true;
  p->rec.failed = 1;
  return false;
}

// The tokens of a flow collection without escapes, recorded straight from
// them as the engine's events would be: every token on its line, texts in
// the parsed text, no props. The parsed text is the caller's bytes unless
// the engine reads a copy of its own, whose texts go to the arena.
int pull_on_flow_tokens(void *user, const char *text, const zrn_flow_token *tokens, uint32_t count) noexcept {
  auto *p = static_cast<zarnel_pull *>(user);
  if (static_cast<size_t>(p->fill_end - p->fill) < count && !next_block(p, count)) [[unlikely]] {
    p->rec.failed = 1;
    return -1;
  }
  const bool in_source = text == p->rec.source;
  pull_rec *r = p->fill;
  for (const zrn_flow_token *it = tokens, *end = tokens + count; it != end; ++it, ++r) {
    // A copy: the stores to the record could otherwise alias the token.
    const zrn_flow_token t = *it;
    const token_form &f = k_token_forms.forms[t.type];
    const uint32_t width = t.end - t.start;
    if (!put_token(p, r, text, in_source, f.head, t.line, t.column, t.column + width, t.start + f.value_skip,
                   width - f.value_trim)) [[unlikely]]
      return -1;
  }
  p->fill = r;
  return 0;
}

static_assert(offsetof(zarnel_event, anchor_len) == offsetof(zarnel_event, anchor) + 8 &&
                  offsetof(zarnel_event, tag) == offsetof(zarnel_event, anchor) + 16 &&
                  offsetof(zarnel_event, tag_len) == offsetof(zarnel_event, anchor) + 24,
              "the anchor and tag of an event follow each other");
static_assert(offsetof(zarnel_event, end_column) == offsetof(zarnel_event, start_line) + 12 &&
                  offsetof(pull_rec, end_column) == offsetof(pull_rec, start_line) + 12,
              "positions lie in the same order in a record and an event");

// The public event of the next record r, whose props are the next ones kept.
[[gnu::always_inline]] inline void to_event(zarnel_pull *p, const pull_rec *r, zarnel_event *out) noexcept {
  const unsigned f = r->prop_bits;
  zrn_public_head_put(k_heads.heads[r->head], out);
  out->value = p->bases[r->base] + r->value_off;
  out->value_len = r->value_len;
  if (f & k_has_props) [[unlikely]] {
    // Each text lies in the arena or the source, as its flag bit tells.
    const char *const bases[2] = {p->rec.arena, p->rec.source};
    const pull_props &pp = p->props[p->props_next++];
    out->anchor = pp.anchor_len ? bases[(f >> 4) & 1] + pp.anchor_off : nullptr;
    out->anchor_len = pp.anchor_len;
    out->tag = pp.tag_len ? bases[(f >> 5) & 1] + pp.tag_off : nullptr;
    out->tag_len = pp.tag_len;
  } else {
    std::memset(static_cast<void *>(&out->anchor), 0, 4 * sizeof(uint64_t));
  }
  std::memcpy(&out->start_line, &r->start_line, 4 * sizeof(uint32_t));
}

// The records of block b and their count.
const pull_rec *block_records(const zarnel_pull *p, size_t b, size_t *count) noexcept {
  if (b < p->block_count) {
    *count = p->blocks[b].count;
    return p->blocks[b].records;
  }
  *count = static_cast<size_t>(p->fill - p->records);
  return p->records;
}

void start_reading(zarnel_pull *p, size_t b) noexcept {
  size_t count = 0;
  p->block = b;
  p->reading = block_records(p, b, &count);
  p->reading_end = p->reading + count;
}

// Moves on to the records of the next block; false after the last.
bool read_next_block(zarnel_pull *p) noexcept {
  if (p->block == p->block_count) return false;
  start_reading(p, p->block + 1);
  return true;
}

int run(zarnel_pull *p, const char *data, size_t len) noexcept {
  zrn_engine *e = zrn_engine_create(&zrn_system_allocator, &k_stream_engine);
  if (!e) return zrn_stream_nomem();
  zrn_sink sink{};
  sink.needs = k_stream_needs;
  sink.on_event = pull_on_event;
  sink.on_block_pair = pull_on_block_pair;
  sink.on_flow_tokens = pull_on_flow_tokens;
  sink.user = p;
  // Texts in the prepared text are kept by offset: it lives as long as the pull parser.
  p->rec.source = data;
  p->rec.source_len = len;
  p->engine = e;
  zrn_run_outcome out = zrn_run_outcome_of(engine_run_impl(e, data, len, &sink, 1, 1), &p->rec, e);
  p->engine = nullptr;
  zrn_engine_destroy(e);
  // The arena moves no more.
  p->bases[k_no_text] = nullptr;
  p->bases[k_in_arena] = p->rec.arena;
  p->bases[k_in_source] = p->rec.source;
  p->status = out.status;
  p->error_line = out.line;
  p->error_column = out.column;
  start_reading(p, 0);
  return ZARNEL_OK;
}

}  // namespace

extern "C" zarnel_pull *zarnel_pull_new(const char *data, size_t len) {
  if (!zrn_stream_text_ok(data, len)) return nullptr;
  auto *p = static_cast<zarnel_pull *>(zrn_stream_alloc(sizeof(zarnel_pull)));
  if (!p) return nullptr;
  zrn_rec_init(&p->rec, &zrn_system_allocator);
  zrn_prepared in{};
  const int status = zrn_prepare_input(&zrn_system_allocator, data ? data : "", len, &in);
  if (status == ZARNEL_ERR_NOMEM) {
    zarnel_pull_free(p);
    return nullptr;
  }
  if (status != ZARNEL_OK) {
    // Nothing of an ill-formed text is parsed; the failure is the only news.
    p->status = status;
    p->error_line = zrn_tls_error()->line;
    p->error_column = zrn_tls_error()->column;
    start_reading(p, 0);
    return p;
  }
  // Event texts may point into the prepared text: a copy lives as long as the events.
  p->owned_text = in.owned;
  const size_t lines = in.len ? zrn_text_active()->count_char(in.text, in.len, '\n') : 0;
  if (lines > k_first_guess / k_events_per_line_guess) {
    // A failed guess is harmless: recording then grows from nothing. Lines
    // are fewer than 2^31, so the product cannot wrap.
    size_t cap = lines * k_events_per_line_guess + lines / 8;
    p->records = p->fill = new_records(p, cap);
    p->fill_end = p->records ? p->records + cap : nullptr;
  }
  if (run(p, in.text, static_cast<size_t>(in.len)) != ZARNEL_OK) {
    zarnel_pull_free(p);
    return nullptr;
  }
  return p;
}

extern "C" const zarnel_event *zarnel_pull_next(zarnel_pull *pull) {
  if (!pull) return nullptr;
  while (pull->reading == pull->reading_end)
    if (!read_next_block(pull)) return nullptr;
  to_event(pull, pull->reading++, &pull->current);
  return &pull->current;
}

extern "C" size_t zarnel_pull_next_batch(zarnel_pull *pull, zarnel_event *out, size_t n) {
  if (!pull || !out) return 0;
  size_t taken = 0;
  while (taken < n) {
    while (pull->reading == pull->reading_end)
      if (!read_next_block(pull)) return taken;
    to_event(pull, pull->reading++, &out[taken++]);
  }
  return taken;
}

extern "C" int zarnel_pull_status(const zarnel_pull *pull, unsigned *line, unsigned *column) {
  if (!pull) return ZARNEL_ERR_ARGUMENT;
  if (line) *line = pull->error_line;
  if (column) *column = pull->error_column;
  return pull->status;
}

extern "C" void zarnel_pull_free(zarnel_pull *pull) {
  if (!pull) return;
  for (size_t b = 0; b < pull->block_count; ++b) zrn_release(pull->rec.alloc, pull->blocks[b].records);
  zrn_release(pull->rec.alloc, pull->blocks);
  zrn_release(pull->rec.alloc, pull->records);
  zrn_release(pull->rec.alloc, pull->props);
  zrn_rec_free(&pull->rec);
  zrn_release(&zrn_system_allocator, pull->owned_text);
  zrn_release(&zrn_system_allocator, pull);
}
