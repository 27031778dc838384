// The push parser: engine events turned into public events for a callback.
#include "engine/push.h"
#include "core/error.h"
#include "engine/engine.h"
#include "engine/public_event.h"
#include "text/prepare.h"

namespace {

struct push_user {
  zarnel_push_callback callback;
  void *user;
};

int push_on_event(void *user, const zrn_event *ev) noexcept {
  if (ev->kind < ZARNEL_EVENT_STREAM_START || ev->kind > ZARNEL_EVENT_ALIAS) return 0;
  auto *pu = static_cast<push_user *>(user);
  zarnel_event out;
  zrn_public_event(ev, &out);
  return pu->callback(pu->user, &out);
}

int push_on_block_pair(void *user, const zrn_slice *key, const zrn_block_value *value, unsigned line,
                       unsigned indent, unsigned value_column) noexcept {
  auto *pu = static_cast<push_user *>(user);
  zarnel_event out;
  // Built straight into public events: the engine's own records of them are never made.
  zrn_public_plain(*key, line, indent + 1, &out);
  if (pu->callback(pu->user, &out)) return -1;
  zrn_public_plain(value->value, line, value_column + 1, &out);
  return pu->callback(pu->user, &out) ? -1 : 1;
}

}  // namespace

// Runs the push parser with a nesting limit of its own (the public entry uses the default).
int zrn_push_parse_limited(const zrn_allocator *alloc, const char *data, size_t len,
                           zarnel_push_callback callback, void *user, int depth_limit) noexcept {
  if (!callback || (!data && len > 0)) return ZARNEL_ERR_ARGUMENT;
  zrn_prepared in{};
  if (int status = zrn_prepare_input(alloc, data ? data : "", len, &in)) return status;
  zrn_engine_options options{};
  options.depth_limit = depth_limit;
  options.breaks_normalized = 1;
  options.presize_anchors = 1;
  options.text_checked = 1;
  zrn_engine *e = zrn_engine_create(alloc, &options);
  if (!e) {
    zrn_release(alloc, in.owned);
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
    return ZARNEL_ERR_NOMEM;
  }
  push_user pu{callback, user};
  zrn_sink sink{};
  // Public records carry neither tag ids nor end positions.
  sink.needs = ZRN_NEED_START_POSITIONS;
  sink.on_event = push_on_event;
  sink.on_block_pair = push_on_block_pair;
  sink.on_public = callback;
  sink.public_user = user;
  sink.user = &pu;
  int r = engine_run_impl(e, in.text, in.len, &sink, 1, 1);
  zrn_engine_destroy(e);
  zrn_release(alloc, in.owned);
  return r == 0 ? ZARNEL_OK : ZARNEL_ERR_PARSE;
}

extern "C" int zarnel_push_parse(const char *data, size_t len, zarnel_push_callback callback, void *user) {
  return zrn_push_parse_limited(&zrn_system_allocator, data, len, callback, user, ZRN_NESTING_MAX);
}
