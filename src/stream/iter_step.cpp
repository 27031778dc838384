// One step of the iterating parser: the events of the next document.
//
// Running the engine over the whole rest of the text at every step would
// make each step cost the rest's length (its scans for NUL bytes and line
// breaks, the anchor count), quadratic over a long stream. A step therefore
// runs over a window that ends at a line break and doubles it until the
// document ends at a marker line inside the window: the engine reads a
// marker line only as a whole and nothing before it depends on what follows
// it, so those events are the ones a run over the whole rest would give.
#include <cstring>

#include "core/error.h"
#include "engine/public_event.h"
#include "stream/iter_state.h"
#include "stream/run_status.h"
#include "text/kernels.h"

namespace {

// A reused engine keeps its scratch pool and anchor table; past these sizes
// a fresh one is cheaper than carrying them through every later step.
constexpr uint64_t k_engine_pool_blocks = 16;
constexpr uint32_t k_engine_anchor_slots = 4096;
constexpr size_t k_first_events = 64;

bool events_room(zarnel_iterparse *it) noexcept {
  return it->count < it->events_cap || zrn_sys_grow_to(&it->events, &it->events_cap, it->count + 1, k_first_events);
}

int iter_on_event(void *user, const zrn_event *ev) noexcept {
  auto *it = static_cast<zarnel_iterparse *>(user);
  if (ev->kind == ZARNEL_EVENT_STREAM_START) return 0;
  if (ev->kind == ZARNEL_EVENT_STREAM_END) {
    it->stream_end.start_line = ev->start_line;
    it->stream_end.start_column = ev->start_column;
    it->stream_end.end_line = ev->end_line;
    it->stream_end.end_column = ev->end_column;
    return 0;
  }
  if (ev->kind < ZARNEL_EVENT_STREAM_START || ev->kind > ZARNEL_EVENT_ALIAS) return 0;
  if (!events_room(it)) [[unlikely]] {
    it->failed = 1;
    return -1;
  }
  zarnel_event *out = &it->events[it->count++];
  zrn_public_event(ev, out);
  out->end_line = ev->end_line;
  out->end_column = ev->end_column;
  if (ev->kind != ZARNEL_EVENT_DOCUMENT_END) return 0;
  it->stopped = 1;
  return 1;
}

// Forgets the events of a run, keeping their array, and puts the stream's
// start first while none was handed out.
bool events_clear(zarnel_iterparse *it) noexcept {
  it->count = 0;
  it->failed = 0;
  it->lead = 0;
  if (it->started) return true;
  if (!events_room(it)) return false;
  zarnel_event &start = it->events[it->count++];
  std::memset(&start, 0, sizeof start);
  start.kind = ZARNEL_EVENT_STREAM_START;
  start.start_line = start.end_line = start.start_column = start.end_column = 1;
  it->lead = 1;
  return true;
}

zrn_engine *engine_for_step(zarnel_iterparse *it) noexcept {
  zrn_engine *e = it->engine;
  if (e && e->pool->block_count <= k_engine_pool_blocks && e->anchors.slot_count <= k_engine_anchor_slots)
    return e;
  zrn_engine_destroy(e);
  it->engine = zrn_engine_create(&zrn_system_allocator, &k_stream_engine);
  return it->engine;
}

// The end of a window of at least want bytes from `from`: just past a line
// feed, or the end of the text.
uint64_t window_end(const zarnel_iterparse *it, uint64_t from, uint64_t want) noexcept {
  if (want >= it->len - from) return it->len;
  uint64_t at = from + want - 1;
  const void *lf = std::memchr(it->data + at, '\n', static_cast<size_t>(it->len - at));
  if (!lf) return it->len;
  return static_cast<uint64_t>(static_cast<const char *>(lf) - it->data) + 1;
}

int fail(zarnel_iterparse *it, zrn_run_outcome out) noexcept {
  it->status = out.status;
  it->error_line = out.line;
  it->error_column = out.column;
  return ZRN_ITER_FAILED;
}

}  // namespace

int zrn_iter_step(zarnel_iterparse *it) noexcept {
  const uint64_t from = it->consumed;
  uint64_t want = it->last_document * 2 > it->min_window ? it->last_document * 2 : it->min_window;
  zrn_sink sink{};
  sink.needs = k_stream_needs;
  sink.on_event = iter_on_event;
  sink.user = it;
  for (;;) {
    // Cleared first, so that a step failing before its run never hands the
    // last document's events out again.
    it->stopped = 0;
    zrn_engine *e = events_clear(it) ? engine_for_step(it) : nullptr;
    if (!e) {
      it->count = it->lead = 0;
      return fail(it, zrn_run_outcome{zrn_stream_nomem(), 0, 0});
    }
    const uint64_t end = window_end(it, from, want);
    const bool whole_rest = end == it->len;
    const uint64_t size = end - from;
    // Lines count from the start of the whole text, not of the step.
    int r = engine_run_impl(e, it->data + from, size, &sink, 0, whole_rest, it->consumed_lines);
    if (it->stopped && r == ZRN_STOP && (whole_rest || e->cur.pos < size)) {
      // Stopped at the marker line that ends the document (or at the end
      // of the text): the next step starts on that line.
      it->consumed = from + e->cur.pos;
      it->consumed_lines = e->cur.line - 1;
      it->last_document = e->cur.pos;
      if (e->cur.pos < size) return ZRN_ITER_DOCUMENT;
      // The text ended the document, and the stop kept STREAM_END from
      // coming; it would have stood where that DOCUMENT_END stands.
      const zarnel_event &last = it->events[it->count - 1];
      it->stream_end.start_line = last.start_line;
      it->stream_end.start_column = last.start_column;
      it->stream_end.end_line = last.end_line;
      it->stream_end.end_column = last.end_column;
      return ZRN_ITER_END;
    }
    if (r == 0 && whole_rest) return ZRN_ITER_END;
    // Failures are final unless the window may have cut the document short;
    // a memory failure is final in any case.
    if (r != 0 && (whole_rest || it->failed)) return fail(it, zrn_run_outcome_sink(r, it->failed, e));
    want = size * 2;
  }
}
