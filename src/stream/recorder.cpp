// The recorder: text fed in pieces, the events of each feed kept as records.

#include "core/limits.h"
#include "engine/engine.h"
#include "scalar/schema.h"
#include "stream/break_carry.h"
#include "stream/record.h"
#include "stream/run_status.h"
#include "text/prepare_stream.h"

struct zarnel_recorder {
  zrn_rec_state rec;
  zrn_engine *engine;
  uint64_t fed;  // bytes fed so far: the whole stream keeps to the text limit
  zrn_input_stream input;
  zrn_break_carry carry;
  zrn_sink sink;
  int step_result;  // of the last engine step
  uint8_t finished;
  uint8_t compat11;
  uint8_t schema_by_directive;
};

namespace {

// What a recorder without records or texts hands out, so that a live
// recorder never answers with a null pointer.
const zrn_rec k_no_records[1] = {};

bool start_engine(zarnel_recorder *r) noexcept {
  zrn_engine_options options{};
  options.schema = r->compat11 ? &k_compat11 : &k_core12;
  options.compat = r->compat11;
  options.schema_by_directive = r->schema_by_directive;
  options.breaks_normalized = 1;  // the pieces reach it through the break carry
  r->engine = zrn_engine_create(&zrn_system_allocator, &options);
  return r->engine != nullptr;
}

int step(void *user, const char *bytes, size_t n, bool last) noexcept {
  auto *r = static_cast<zarnel_recorder *>(user);
  r->step_result = zrn_engine_step(r->engine, bytes, n, last, &r->sink);
  return r->step_result;
}

int take_prepared(void *user, const char *text, size_t n, bool last) noexcept {
  auto *r = static_cast<zarnel_recorder *>(user);
  return zrn_feed_normalized(&r->carry, &zrn_system_allocator, text, n, last, step, r);
}

}  // namespace

extern "C" zarnel_recorder *zarnel_recorder_new_ex(int schema) {
  auto *r = static_cast<zarnel_recorder *>(zrn_stream_alloc(sizeof(zarnel_recorder)));
  if (!r) return nullptr;
  r->input = zrn_input_stream{};  // its cursor starts on line 1
  zrn_rec_init(&r->rec, &zrn_system_allocator);
  r->compat11 = schema == ZARNEL_SCHEMA_COMPAT11;
  r->schema_by_directive = schema == ZARNEL_SCHEMA_AUTO;
  r->sink = zrn_sink{};
  r->sink.on_event = zrn_rec_on_event;
  r->sink.user = &r->rec;
  return r;
}

extern "C" zarnel_recorder *zarnel_recorder_new(void) {
  return zarnel_recorder_new_ex(ZARNEL_SCHEMA_CORE12);
}

extern "C" int zarnel_recorder_feed(zarnel_recorder *r, const char *data, size_t len, int final) {
  if (!r || (!data && len > 0) || r->finished) return ZARNEL_ERR_ARGUMENT;
  const uint64_t total = len > UINT64_MAX - r->fed ? UINT64_MAX : r->fed + len;
  if (int status = zrn_check_text_length(total)) return status;
  if (!r->engine && !start_engine(r)) return zrn_stream_nomem();
  r->fed += len;
  if (final) r->finished = 1;
  zrn_rec_clear(&r->rec);
  r->step_result = 0;
  const int fed =
      zrn_input_feed(&r->input, &zrn_system_allocator, data ? data : "", len, final != 0, take_prepared, r);
  if (fed > 0) {  // the input itself is at fault, and its record is set
    r->finished = 1;
    return fed;
  }
  if (fed == ZRN_CARRY_NOMEM) {
    r->finished = 1;
    return zrn_stream_nomem();
  }
  // The failure's position is in the thread's error record; a failed
  // recorder takes no more text.
  int status = zrn_run_outcome_of(r->step_result, &r->rec, r->engine).status;
  if (status != ZARNEL_OK) r->finished = 1;
  return status;
}

extern "C" const zrn_rec *zarnel_recorder_records(const zarnel_recorder *r, size_t *count) {
  if (count) *count = r ? r->rec.count : 0;
  if (!r) return nullptr;
  return r->rec.count ? r->rec.records : k_no_records;
}

extern "C" const char *zarnel_recorder_arena(const zarnel_recorder *r, size_t *len) {
  if (len) *len = r ? static_cast<size_t>(r->rec.arena_len) : 0;
  if (!r) return nullptr;
  return r->rec.arena_len ? r->rec.arena : "";
}

extern "C" void zarnel_recorder_free(zarnel_recorder *r) {
  if (!r) return;
  zrn_engine_destroy(r->engine);
  zrn_rec_free(&r->rec);
  zrn_release(&zrn_system_allocator, r);
}
