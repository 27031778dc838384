#include "stream/run_status.h"

#include <cstring>

#include "core/error.h"
#include "core/limits.h"

zrn_run_outcome zrn_run_outcome_of(int result, const zrn_rec_state *rec, const zrn_engine *e) noexcept {
  return zrn_run_outcome_sink(result, rec->failed != 0, e);
}

zrn_run_outcome zrn_run_outcome_sink(int result, bool sink_failed, const zrn_engine *e) noexcept {
  if (result == 0) return zrn_run_outcome{ZARNEL_OK, 0, 0};
  if (sink_failed) {
    // The sink ran out of memory at the engine's position: the engine itself
    // recorded nothing, since to it the sink merely asked to stop.
    uint32_t line = 0, column = 0;
    e_position(e, e->cur.pos < e->cur.size ? e->cur.pos : e->cur.size, &line, &column);
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, line, column, e->cur.pos, nullptr);
    return zrn_run_outcome{ZARNEL_ERR_NOMEM, line, column};
  }
  const zrn_error &err = *zrn_engine_failure(e);
  // A run stopped for want of memory leaves the record in the engine only;
  // feeding may fail for memory before any run, leaving no code at all.
  if (err.code == ZRN_ERR_NOMEM || err.code == ZRN_ERR_NONE) {
    if (err.code == ZRN_ERR_NOMEM)
      *zrn_tls_error() = err;
    else
      zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
    return zrn_run_outcome{ZARNEL_ERR_NOMEM, err.line, err.column};
  }
  return zrn_run_outcome{ZARNEL_ERR_PARSE, err.line, err.column};
}

int zrn_stream_nomem() noexcept {
  zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
  return ZARNEL_ERR_NOMEM;
}

void *zrn_stream_alloc(size_t size) noexcept {
  void *record = zrn_alloc(&zrn_system_allocator, size);
  if (!record) {
    zrn_stream_nomem();
    return nullptr;
  }
  std::memset(record, 0, size);
  return record;
}

bool zrn_stream_text_ok(const char *data, size_t len) noexcept {
  return (data || len == 0) && zrn_check_text_length(len) == 0;
}
