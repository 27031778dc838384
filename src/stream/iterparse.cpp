// The iterating parser: one document's events per call.
#include <cstring>

#include "core/error.h"
#include "stream/iter_state.h"
#include "stream/iterparse.h"
#include "stream/run_status.h"
#include "text/prepare.h"

namespace {

// A step's first window: documents of a usual stream fit, and a larger one
// only makes every step scan bytes of the documents after it.
constexpr uint64_t k_min_window = 4096;

zarnel_event stream_event(int32_t kind, uint32_t line, uint32_t column) noexcept {
  zarnel_event ev;
  std::memset(&ev, 0, sizeof ev);
  ev.kind = kind;
  ev.start_line = ev.end_line = line;
  ev.start_column = ev.end_column = column;
  return ev;
}

const zarnel_event *give(const zarnel_event *events, size_t n, size_t *count) noexcept {
  if (count) *count = n;
  return events;
}

// The document's events, with the STREAM_START before them.
const zarnel_event *hand_out(zarnel_iterparse *it, size_t *count) noexcept {
  it->started = 1;
  return give(it->events, it->count, count);
}

}  // namespace

zarnel_iterparse *zrn_iterparse_new_windowed(const char *data, size_t len, uint64_t min_window) noexcept {
  if (!zrn_stream_text_ok(data, len)) return nullptr;
  auto *it = static_cast<zarnel_iterparse *>(zrn_stream_alloc(sizeof(zarnel_iterparse)));
  if (!it) return nullptr;
  it->data = data ? data : "";
  it->len = len;
  it->min_window = min_window ? min_window : 1;
  it->stream_end = stream_event(ZARNEL_EVENT_STREAM_END, 1, 1);
  // The text is prepared once, here: the steps then resume at offsets of the
  // very text they ran over, and no step copies the rest again.
  zrn_prepared in{};
  const int status = zrn_prepare_input(&zrn_system_allocator, it->data, len, &in);
  if (status == ZARNEL_ERR_NOMEM) {
    zarnel_iterparse_free(it);
    return nullptr;
  }
  if (status != ZARNEL_OK) {
    // Nothing of an ill-formed text is parsed: no step runs, no event comes.
    it->done = 1;
    it->status = status;
    it->error_line = zrn_tls_error()->line;
    it->error_column = zrn_tls_error()->column;
    return it;
  }
  it->data = in.text;
  it->len = in.len;
  it->prepared = in.owned;
  return it;
}

extern "C" zarnel_iterparse *zarnel_iterparse_new(const char *data, size_t len) {
  return zrn_iterparse_new_windowed(data, len, k_min_window);
}

extern "C" const zarnel_event *zarnel_iterparse_next(zarnel_iterparse *it, size_t *count) {
  if (!it) return give(nullptr, 0, count);
  if (!it->done) {
    switch (zrn_iter_step(it)) {
      case ZRN_ITER_DOCUMENT:
        break;
      case ZRN_ITER_END:
        it->done = 1;
        it->end_pending = 1;
        break;
      default:
        it->done = 1;
        break;
    }
    if (it->count > it->lead) return hand_out(it, count);
    // A failure before any event still opens the stream once.
    if (!it->end_pending && it->status != ZARNEL_OK) {
      if (it->started) return give(nullptr, 0, count);
      it->started = 1;
      it->single = stream_event(ZARNEL_EVENT_STREAM_START, 1, 1);
      return give(&it->single, 1, count);
    }
  }
  if (!it->end_pending) return give(nullptr, 0, count);
  it->end_pending = 0;
  if (it->started) {
    it->single = it->stream_end;
    return give(&it->single, 1, count);
  }
  it->started = 1;
  it->pair[0] = stream_event(ZARNEL_EVENT_STREAM_START, 1, 1);
  it->pair[1] = it->stream_end;
  return give(it->pair, 2, count);
}

extern "C" int zarnel_iterparse_status(const zarnel_iterparse *it, unsigned *line, unsigned *column) {
  if (!it) return ZARNEL_ERR_ARGUMENT;
  if (line) *line = it->error_line;
  if (column) *column = it->error_column;
  return it->status;
}

extern "C" void zarnel_iterparse_free(zarnel_iterparse *it) {
  if (!it) return;
  zrn_engine_destroy(it->engine);
  zrn_release(&zrn_system_allocator, it->events);
  zrn_release(&zrn_system_allocator, it->prepared);
  zrn_release(&zrn_system_allocator, it);
}
