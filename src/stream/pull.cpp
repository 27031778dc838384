// The pull parser: one run records every event, handed out on demand.
#include <cstring>

#include "core/limits.h"
#include "engine/engine.h"
#include "stream/record.h"
#include "stream/run_status.h"
#include "stream/untyped_schema.h"
#include "text/kernels.h"

// Records filled before the ones being recorded. Recording moves on to a new
// block twice as large instead of copying everything into a larger array.
struct pull_block {
  zrn_rec *records;
  size_t count;
};

struct zarnel_pull {
  zrn_rec_state rec;  // its record array is the block filled last
  pull_block *blocks;
  size_t block_count;
  size_t block_cap;
  size_t block;  // of the next event; block_count stands for rec's array
  size_t next;   // index of the next event in that block
  int status;
  uint32_t error_line;
  uint32_t error_column;
  zarnel_event current;
};

namespace {

// The first block is sized for the text: block YAML gives two or three
// events a line. Pages of a guess that is too large are never touched.
constexpr size_t k_events_per_line_guess = 3;
constexpr size_t k_first_guess = 64;

bool seal_block(zarnel_pull *p) noexcept {
  const zrn_allocator *alloc = p->rec.alloc;
  if (p->block_count == p->block_cap) {
    size_t cap = p->block_cap ? p->block_cap * 2 : 16;
    auto *grown = static_cast<pull_block *>(zrn_alloc(alloc, cap * sizeof(pull_block)));
    if (!grown) return false;
    if (p->block_count) std::memcpy(grown, p->blocks, p->block_count * sizeof(pull_block));
    zrn_release(alloc, p->blocks);
    p->blocks = grown;
    p->block_cap = cap;
  }
  // Blocks double, so that their count stays small.
  if (p->rec.cap > SIZE_MAX / 2 / sizeof(zrn_rec)) return false;
  const size_t cap = p->rec.cap * 2;
  auto *fresh = static_cast<zrn_rec *>(zrn_alloc(alloc, cap * sizeof(zrn_rec)));
  if (!fresh) return false;
  p->blocks[p->block_count++] = pull_block{p->rec.records, p->rec.count};
  p->rec.records = fresh;
  p->rec.count = 0;
  p->rec.cap = cap;
  return true;
}

int pull_on_event(void *user, const zrn_event *ev) noexcept {
  auto *p = static_cast<zarnel_pull *>(user);
  if (p->rec.count == p->rec.cap && p->rec.cap && !seal_block(p)) [[unlikely]] {
    p->rec.failed = 1;
    return -1;
  }
  return zrn_rec_on_event(&p->rec, ev);
}

// The records of block b and their count.
const zrn_rec *block_records(const zarnel_pull *p, size_t b, size_t *count) noexcept {
  if (b < p->block_count) {
    *count = p->blocks[b].count;
    return p->blocks[b].records;
  }
  *count = p->rec.count;
  return p->rec.records;
}

int run(zarnel_pull *p, const char *data, size_t len) noexcept {
  zrn_engine *e = zrn_engine_create(&zrn_system_allocator);
  if (!e) return zrn_stream_nomem();
  // Public events carry no tag id: nothing needs resolving.
  e->schema = &k_untyped_schema;
  zrn_sink sink{};
  sink.on_event = pull_on_event;
  sink.user = p;
  if (len > 0) zrn_nametab_presize(&e->anchors, zrn_text_active()->count_char(data, len, '&'));
  // Texts in the caller's bytes are kept by offset; a normalized copy is the
  // engine's and dies with it, so texts in it land in the arena.
  p->rec.source = data;
  p->rec.source_len = len;
  zrn_run_outcome out = zrn_run_outcome_of(engine_run_impl(e, data, len, &sink, 1, 1), &p->rec, e);
  zrn_engine_destroy(e);
  p->status = out.status;
  p->error_line = out.line;
  p->error_column = out.column;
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
    size_t cap = lines * k_events_per_line_guess;
    p->rec.records = static_cast<zrn_rec *>(zrn_alloc(&zrn_system_allocator, cap * sizeof(zrn_rec)));
    if (p->rec.records) p->rec.cap = cap;
  }
  if (run(p, data ? data : "", len) != ZARNEL_OK) {
    zarnel_pull_free(p);
    return nullptr;
  }
  return p;
}

extern "C" const zarnel_event *zarnel_pull_next(zarnel_pull *pull) {
  if (!pull) return nullptr;
  for (;;) {
    size_t count = 0;
    const zrn_rec *recs = block_records(pull, pull->block, &count);
    if (pull->next < count) {
      zrn_rec_to_event(&pull->rec, &recs[pull->next++], &pull->current);
      return &pull->current;
    }
    if (pull->block == pull->block_count) return nullptr;
    pull->block++;
    pull->next = 0;
  }
}

extern "C" size_t zarnel_pull_next_batch(zarnel_pull *pull, zarnel_event *out, size_t n) {
  if (!pull || !out) return 0;
  size_t taken = 0;
  while (taken < n) {
    size_t count = 0;
    const zrn_rec *recs = block_records(pull, pull->block, &count);
    while (taken < n && pull->next < count) zrn_rec_to_event(&pull->rec, &recs[pull->next++], &out[taken++]);
    if (taken == n || pull->block == pull->block_count) break;
    pull->block++;
    pull->next = 0;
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
  zrn_rec_free(&pull->rec);
  zrn_release(&zrn_system_allocator, pull);
}
