// The push parser on arbitrary text, and the engine's fast paths against it.
// The first byte chooses the nesting limit (a small one or the default),
// whether the callback stops the parse early, and whether the engine's run
// is checked against the general path alone (events, positions and the
// failure's place), against a run with every fast slot offered and against
// feeding the text in two pieces. The callback reads every byte of every event's
// texts so that a bad pointer or length shows up under AddressSanitizer;
// every path's events must form a well-formed stream.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/engine.h"
#include "engine/push.h"
#include "event_checks.h"
#include "json/json_walk.h"
#include "vozarezaz.h"

namespace {

struct fuzz_state {
  uint64_t events = 0;
  uint64_t stop_at = 0;  // 0: never stop
  unsigned checksum = 0;
  event_checker checker;
};

void touch(fuzz_state *s, const char *p, uint64_t n) {
  if (n && !p) __builtin_trap();
  for (uint64_t i = 0; i < n; ++i) s->checksum += static_cast<unsigned char>(p[i]);
}

int on_event(void *user, const zarnel_event *ev) {
  auto *s = static_cast<fuzz_state *>(user);
  touch(s, ev->value, ev->value_len);
  touch(s, ev->anchor, ev->anchor_len);
  touch(s, ev->tag, ev->tag_len);
  if (ev->kind < ZARNEL_EVENT_STREAM_START || ev->kind > ZARNEL_EVENT_ALIAS || ev->start_line == 0)
    __builtin_trap();
  s->checker.take(ev->kind);
  return ++s->events == s->stop_at;
}

// A digest of the events a sink saw, the same whichever path delivered them.
struct digest {
  uint64_t hash = 1469598103934665603u;
  uint64_t positions = 1469598103934665603u;  // of the events that come whole
  uint64_t count = 0;
  unsigned flow_mode = 0;  // 0 build, 1 let the engine walk, 2 decline
  event_checker checker;
  void mix(uint64_t v) { hash = (hash ^ v) * 1099511628211u; }
  void bytes(const zrn_slice &s) {
    mix(s.len);
    for (uint32_t i = 0; i < s.len; ++i) mix(static_cast<unsigned char>(s.ptr[i]));
  }
  void scalar(const zrn_slice &value, const zrn_slice &anchor, const zrn_slice &tag, unsigned style) {
    ++count;
    checker.take(ZARNEL_EVENT_SCALAR);
    mix(ZARNEL_EVENT_SCALAR);
    bytes(value);
    bytes(anchor);
    bytes(tag);
    mix(style);
  }
};

digest *dg(void *u) {
  return static_cast<digest *>(u);
}

int d_event(void *u, const zrn_event *ev) noexcept {
  for (uint32_t v : {ev->start_line, ev->start_column, ev->end_line, ev->end_column})
    dg(u)->positions = (dg(u)->positions ^ v) * 1099511628211u;
  if (ev->kind == ZARNEL_EVENT_SCALAR) {
    dg(u)->scalar(ev->value, ev->anchor, ev->tag, ev->style);
    return 0;
  }
  dg(u)->count++;
  dg(u)->checker.take(static_cast<int>(ev->kind));
  dg(u)->mix(ev->kind);
  dg(u)->bytes(ev->value);
  dg(u)->bytes(ev->anchor);
  dg(u)->bytes(ev->tag);
  dg(u)->mix(ev->flow);
  return 0;
}

int d_scalar(void *u, const zrn_slice *value, const zrn_slice *tag, const zrn_slice *anchor, unsigned,
             unsigned, unsigned style, unsigned, unsigned, unsigned) noexcept {
  dg(u)->scalar(*value, *anchor, *tag, style);
  return 0;
}

int d_open(void *u, const zrn_slice *key, unsigned, unsigned, uint64_t) noexcept {
  zrn_event start{};
  start.kind = ZARNEL_EVENT_MAPPING_START;
  d_event(u, &start);
  dg(u)->scalar(*key, zrn_slice{}, zrn_slice{}, ZARNEL_STYLE_PLAIN);
  return 1;
}

void d_value(void *u, const zrn_block_value *v) {
  dg(u)->scalar(v->value, zrn_slice{}, zrn_slice{}, ZARNEL_STYLE_PLAIN);
}

int d_pair(void *u, const zrn_slice *key, const zrn_block_value *value, unsigned, unsigned,
           unsigned) noexcept {
  dg(u)->scalar(*key, zrn_slice{}, zrn_slice{},
                value->key_quoted ? ZARNEL_STYLE_DOUBLE_QUOTED : ZARNEL_STYLE_PLAIN);
  d_value(u, value);
  return 1;
}

int d_item(void *u, const zrn_block_value *item, const zrn_slice *) noexcept {
  d_value(u, item);
  return 1;
}

// Declines or hands the walk back to the engine: the engine's own JSON walk
// is what this checks; building is covered by the unit tests.
int d_build(void *u, const char *, uint64_t, uint64_t, unsigned, uint64_t, zrn_slice, zrn_slice, unsigned,
            int, uint64_t *) noexcept {
  return dg(u)->flow_mode == 1 ? 2 : 0;
}
int d_commit(void *) noexcept {
  return 1;
}
void d_rollback(void *) noexcept {}

zrn_sink plain_sink(digest *d) {
  zrn_sink s{};
  s.on_event = d_event;
  s.user = d;
  return s;
}

zrn_sink fast_sink(digest *d) {
  zrn_sink s = plain_sink(d);
  s.on_scalar = d_scalar;
  s.on_block_open = d_open;
  s.on_block_pair = d_pair;
  s.needs = ZRN_NEED_ALL | ZRN_NEED_QUOTED_PAIRS;
  s.on_block_item = d_item;
  s.on_flow_build = d_build;
  s.on_flow_commit = d_commit;
  s.on_flow_rollback = d_rollback;
  return s;
}

struct run_outcome {
  int result;
  uint32_t line, column;  // of the failure
  bool operator!=(const run_outcome &o) const {
    return result != o.result || line != o.line || column != o.column;
  }
};

run_outcome engine_run(const char *text, size_t len, const zrn_sink *sink, int depth_limit,
                       bool general_only = false) {
  zrn_engine_options options{};
  options.depth_limit = depth_limit;
  options.general_only = general_only;
  zrn_engine *e = zrn_engine_create(&zrn_system_allocator, &options);
  if (!e) return {-3, 0, 0};
  int r = engine_run_impl(e, text, len, sink, 1, 1);
  const zrn_error *failure = zrn_engine_failure(e);
  run_outcome out{r, failure->line, failure->column};
  zrn_engine_destroy(e);
  return out;
}

int engine_fed(const char *text, size_t len, size_t cut, const zrn_sink *sink, int depth_limit) {
  zrn_engine_options options{};
  options.depth_limit = depth_limit;
  zrn_engine *e = zrn_engine_create(&zrn_system_allocator, &options);
  if (!e) return -3;
  int r = zrn_engine_step(e, text, cut, 0, sink);
  if (r == 0) r = zrn_engine_step(e, text + cut, len - cut, 1, sink);
  zrn_engine_destroy(e);
  return r;
}

void check_paths(const char *text, size_t len, int depth_limit, unsigned options) {
  digest plain;
  zrn_sink ps = plain_sink(&plain);
  const run_outcome outcome = engine_run(text, len, &ps, depth_limit);
  const int r = outcome.result;
  plain.checker.finish(r == 0);
  digest general;
  zrn_sink gs = plain_sink(&general);
  if (engine_run(text, len, &gs, depth_limit, true) != outcome || general.hash != plain.hash ||
      general.positions != plain.positions || general.count != plain.count)
    __builtin_trap();
  digest fast;
  fast.flow_mode = options & 1;
  zrn_sink fs = fast_sink(&fast);
  if (engine_run(text, len, &fs, depth_limit).result != r || fast.hash != plain.hash || fast.count != plain.count)
    __builtin_trap();
  fast.checker.finish(r == 0);
  // A NUL byte fails one run before any document; a feed has delivered the
  // documents before it by the time it arrives.
  if (std::memchr(text, 0, len)) return;
  digest fed;
  zrn_sink es = plain_sink(&fed);
  size_t cut = len ? (static_cast<size_t>(options) * 7919u) % (len + 1) : 0;
  if (engine_fed(text, len, cut, &es, depth_limit) != r || fed.hash != plain.hash) __builtin_trap();
  fed.checker.finish(r == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  unsigned options = data[0];
  int depth_limit = (options & 0x80) ? 1000 : static_cast<int>(1 + (options & 0x0F));
  const char *text = reinterpret_cast<const char *>(data + 1);
  if (options & 0x20) {
    check_paths(text, size - 1, depth_limit, options);
    return 0;
  }
  fuzz_state state;
  if (options & 0x40) state.stop_at = 1 + ((options >> 4) & 0x03) * 7;
  int status = zrn_push_parse_limited(&zrn_system_allocator, text, size - 1, on_event, &state, depth_limit);
  state.checker.finish(status == ZARNEL_OK);
  return 0;
}
