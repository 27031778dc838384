// The pull parser: one run records every event, handed out on demand.
#include <cstddef>
#include <cstring>

#include "core/limits.h"
#include "engine/engine.h"
#include "engine/line_scan.h"
#include "stream/record.h"
#include "stream/run_status.h"
#include "text/kernels.h"

// A recorded event, kept smaller than a zrn_rec: a pull parser hands out no
// tag ids, and anchors and tags are rare enough to live aside. The positions
// lead, as in the public event, so that they move as one block.
struct pull_rec {
  uint32_t start_line, start_column;
  uint32_t end_line, end_column;
  uint32_t value_off, value_len;
  uint8_t kind;
  uint8_t style;
  uint8_t flags;  // ZRN_REC_* bits, and k_has_props when props were kept aside
  uint8_t base;   // where value_off counts from: one of pull_base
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
  zrn_rec_state rec;  // the texts: arena, source and memory failure; no records
  pull_rec *records;  // the block filled last
  size_t count;
  size_t cap;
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
  int status;
  uint32_t error_line;
  uint32_t error_column;
  zarnel_event current;
};

namespace {

constexpr uint8_t k_has_props = 64;

// What each event kind keeps of the engine's fields: the style of a scalar
// only, the marker of a document start or end only.
struct kind_keep {
  uint8_t scalar_mask;   // 0xff for a scalar, else 0
  uint8_t explicit_bit;  // ZRN_REC_EXPLICIT where style 1 means a marker line
};
constexpr kind_keep k_kind_keep[ZARNEL_EVENT_ALIAS + 1] = {
    {0, 0}, {0, 0},    {0, 0}, {0, ZRN_REC_EXPLICIT}, {0, ZRN_REC_EXPLICIT}, {0, 0}, {0, 0}, {0, 0},
    {0, 0}, {0xff, 0}, {0, 0}};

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

pull_rec *new_records(const zarnel_pull *p, size_t cap) noexcept {
  if (cap > SIZE_MAX / sizeof(pull_rec)) return nullptr;
  return static_cast<pull_rec *>(zrn_alloc(p->rec.alloc, cap * sizeof(pull_rec)));
}

// The size of the block after the filled ones: the events still to come at
// the rate seen so far, with a margin, and at least an eighth of those
// recorded so that blocks stay few whatever the estimate.
size_t next_block_size(const zarnel_pull *p) noexcept {
  const size_t done = p->recorded + p->count;
  size_t cap = done / 8 + k_first_guess;
  const zrn_engine *e = p->engine;
  if (e && e->pos > 0 && e->pos < e->size) {
    // Texts are under 2^31 bytes, with a few events a byte at most: no wrap.
    const uint64_t rest = static_cast<uint64_t>(done) * (e->size - e->pos) / e->pos;
    if (rest + rest / 8 > cap) cap = static_cast<size_t>(rest + rest / 8);
  }
  return cap;
}

// Room for one more record: the first block, or a fresh one.
bool next_block(zarnel_pull *p) noexcept {
  const zrn_allocator *alloc = p->rec.alloc;
  if (!p->cap) {
    p->records = new_records(p, k_first_guess);
    if (!p->records) return false;
    p->cap = k_first_guess;
    return true;
  }
  if (p->block_count == p->block_cap) {
    size_t cap = p->block_cap ? p->block_cap * 2 : 16;
    auto *grown = static_cast<pull_block *>(zrn_alloc(alloc, cap * sizeof(pull_block)));
    if (!grown) return false;
    if (p->block_count) std::memcpy(grown, p->blocks, p->block_count * sizeof(pull_block));
    zrn_release(alloc, p->blocks);
    p->blocks = grown;
    p->block_cap = cap;
  }
  const size_t cap = next_block_size(p);
  pull_rec *fresh = new_records(p, cap);
  if (!fresh) return false;
  p->blocks[p->block_count++] = pull_block{p->records, p->count};
  p->recorded += p->count;
  p->records = fresh;
  p->count = 0;
  p->cap = cap;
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
bool keep_props(zarnel_pull *p, const zrn_event *ev, uint8_t *flags) noexcept {
  if (p->props_count == p->props_cap) {
    const size_t cap = p->props_cap ? p->props_cap * 2 : k_first_props;
    if (cap > SIZE_MAX / sizeof(pull_props)) return false;
    auto *grown = static_cast<pull_props *>(zrn_alloc(p->rec.alloc, cap * sizeof(pull_props)));
    if (!grown) return false;
    if (p->props_count) std::memcpy(grown, p->props, p->props_count * sizeof(pull_props));
    zrn_release(p->rec.alloc, p->props);
    p->props = grown;
    p->props_cap = cap;
  }
  pull_props *pp = &p->props[p->props_count];
  if (!zrn_rec_keep_text(&p->rec, ev->anchor, &pp->anchor_off, &pp->anchor_len, flags,
                         ZRN_REC_ANCHOR_IN_SOURCE) ||
      !zrn_rec_keep_text(&p->rec, ev->tag, &pp->tag_off, &pp->tag_len, flags, ZRN_REC_TAG_IN_SOURCE))
    return false;
  p->props_count++;
  *flags = static_cast<uint8_t>(*flags | k_has_props);
  return true;
}

int pull_on_event(void *user, const zrn_event *ev) noexcept {
  if (ev->kind < ZARNEL_EVENT_STREAM_START || ev->kind > ZARNEL_EVENT_ALIAS) return 0;
  auto *p = static_cast<zarnel_pull *>(user);
  if (p->count == p->cap && !next_block(p)) [[unlikely]] {
    p->rec.failed = 1;
    return -1;
  }
  pull_rec *r = &p->records[p->count];
  const kind_keep keep = k_kind_keep[ev->kind];
  uint8_t flags = static_cast<uint8_t>((ev->flow != 0) | (ev->style == 1 ? keep.explicit_bit : 0) |
                                       ((ev->implicit != 0) & keep.scalar_mask) << 2);
  r->kind = static_cast<uint8_t>(ev->kind);
  r->style = ev->style & keep.scalar_mask;
  r->start_line = ev->start_line;
  r->start_column = ev->start_column;
  r->end_line = ev->end_line;
  r->end_column = ev->end_column;
  bool kept = keep_value(p, ev->value, r);
  // Most events have neither anchor nor tag: one test for both.
  if ((ev->anchor.len | ev->tag.len) != 0) [[unlikely]]
    kept = kept && keep_props(p, ev, &flags);
  if (!kept) [[unlikely]] {
    p->rec.failed = 1;
    return -1;
  }
  r->flags = flags;
  p->count++;
  return 0;
}

// A plain scalar within one line, recorded straight from its text: the way
// of both halves of most one-line pairs.
int put_plain(zarnel_pull *p, zrn_slice value, unsigned line, unsigned column, unsigned end_column) noexcept {
  if (p->count == p->cap && !next_block(p)) [[unlikely]] {
    p->rec.failed = 1;
    return -1;
  }
  pull_rec *r = &p->records[p->count];
  r->kind = ZARNEL_EVENT_SCALAR;
  r->style = ZARNEL_STYLE_PLAIN;
  r->flags = ZRN_REC_IMPLICIT;
  r->start_line = r->end_line = line;
  r->start_column = column;
  r->end_column = end_column;
  if (!keep_value(p, value, r)) [[unlikely]] {
    p->rec.failed = 1;
    return -1;
  }
  p->count++;
  return 0;
}

// The value of a one-line pair that is an alias or carries an anchor, as
// the engine would have given it: kept apart so that plain pairs need no
// event built on the stack.
[[gnu::noinline]] int put_alias_or_anchored(zarnel_pull *p, const zrn_block_value *value, unsigned line,
                                            unsigned value_column) noexcept {
  zrn_event ev;
  ev.kind = ZARNEL_EVENT_SCALAR;
  ev.value = value->value;
  ev.anchor = ev.tag = zrn_slice{nullptr, 0};
  ev.style = ZARNEL_STYLE_PLAIN;
  ev.implicit = 1;
  ev.flow = ev.multiline = ev.tag_id = 0;
  ev.in_source = 1;
  ev.anchor_id = 0;
  ev.start_line = ev.end_line = line;
  ev.start_column = value_column + 1;
  if (value->kind == ZRN_VALUE_ALIAS) {
    ev.kind = ZARNEL_EVENT_ALIAS;
    ev.style = ev.implicit = 0;
    ev.end_column = ev.start_column + 1 + value->value.len;  // the star, then the name
  } else {
    // An anchored value starts at its '&'.
    const char *start = value->anchor.len ? value->anchor.ptr - 1 : value->value.ptr;
    ev.anchor = value->anchor;
    ev.end_column = ev.start_column + static_cast<uint32_t>(value->value.ptr + value->value.len - start);
  }
  return pull_on_event(p, &ev) ? -1 : 1;
}

// A one-line pair "key: value" with a plain or aliased value, taken whole:
// the engine then builds no key event and settles no tag. Both lie on the
// given line, so their ends follow from their lengths. A value that is not
// a slice of the text was folded over later lines: that pair is left to the
// engine, which alone knows where it ends.
int pull_on_block_pair(void *user, const zrn_slice *key, const zrn_block_value *value, unsigned line,
                       unsigned indent, unsigned value_column) noexcept {
  if (!value->in_source) return 0;
  auto *p = static_cast<zarnel_pull *>(user);
  if (put_plain(p, *key, line, indent + 1, indent + 1 + key->len)) return -1;
  if (value->kind == ZRN_VALUE_PLAIN)
    return put_plain(p, value->value, line, value_column + 1, value_column + 1 + value->value.len) ? -1 : 1;
  return put_alias_or_anchored(p, value, line, value_column);
}

// The flow, explicit and implicit fields of a public event, by the low
// three flag bits of a record: copied whole instead of taken apart.
struct flag_fields {
  int32_t flow, explicit_, implicit;
};
constexpr flag_fields k_flag_fields[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                          {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
static_assert(offsetof(zarnel_event, explicit_) == offsetof(zarnel_event, flow) + 4 &&
                  offsetof(zarnel_event, implicit) == offsetof(zarnel_event, flow) + 8,
              "the flag fields of an event follow each other");
static_assert(offsetof(zarnel_event, anchor_len) == offsetof(zarnel_event, anchor) + 8 &&
                  offsetof(zarnel_event, tag) == offsetof(zarnel_event, anchor) + 16 &&
                  offsetof(zarnel_event, tag_len) == offsetof(zarnel_event, anchor) + 24,
              "the anchor and tag of an event follow each other");
static_assert(offsetof(zarnel_event, end_column) == offsetof(zarnel_event, start_line) + 12 &&
                  offsetof(pull_rec, end_column) == offsetof(pull_rec, start_line) + 12,
              "positions lie in the same order in a record and an event");

// The public event of the next record r, whose props are the next ones kept.
[[gnu::always_inline]] inline void to_event(zarnel_pull *p, const pull_rec *r, zarnel_event *out) noexcept {
  const unsigned f = r->flags;
  out->kind = r->kind;
  out->style = r->style;
  std::memcpy(&out->flow, &k_flag_fields[f & 7], sizeof(flag_fields));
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
  *count = p->count;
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
  zrn_engine *e = zrn_engine_create(&zrn_system_allocator);
  if (!e) return zrn_stream_nomem();
  // Public events carry no tag id: nothing needs settling.
  e->no_tag_ids = 1;
  zrn_sink sink{};
  sink.on_event = pull_on_event;
  sink.on_block_pair = pull_on_block_pair;
  sink.user = p;
  if (len > 0) zrn_nametab_presize(&e->anchors, zrn_text_active()->count_char(data, len, '&'));
  // Texts in the caller's bytes are kept by offset; a normalized copy is the
  // engine's and dies with it, so texts in it land in the arena.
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
  if (!data && len > 0) return nullptr;
  if (zrn_check_text_length(len)) return nullptr;
  auto *p = static_cast<zarnel_pull *>(zrn_alloc(&zrn_system_allocator, sizeof(zarnel_pull)));
  if (!p) {
    zrn_stream_nomem();
    return nullptr;
  }
  std::memset(static_cast<void *>(p), 0, sizeof *p);
  zrn_rec_init(&p->rec, &zrn_system_allocator);
  const size_t lines = len ? zrn_text_active()->count_char(data, len, '\n') : 0;
  if (lines > k_first_guess / k_events_per_line_guess) {
    // A failed guess is harmless: recording then grows from nothing. Lines
    // are fewer than 2^31, so the product cannot wrap.
    size_t cap = lines * k_events_per_line_guess + lines / 8;
    p->records = new_records(p, cap);
    if (p->records) p->cap = cap;
  }
  if (run(p, data ? data : "", len) != ZARNEL_OK) {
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
  zrn_release(&zrn_system_allocator, pull);
}
