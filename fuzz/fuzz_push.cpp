// The push parser on arbitrary text. The first byte chooses the nesting limit
// (a small one or the default) and whether the callback stops the parse
// early; the callback reads every byte of every event's texts so that a bad
// pointer or length shows up under AddressSanitizer.
#include <cstddef>
#include <cstdint>

#include "engine/push.h"
#include "vozarezaz.h"

namespace {

struct fuzz_state {
  uint64_t events = 0;
  uint64_t stop_at = 0;  // 0: never stop
  unsigned checksum = 0;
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
  return ++s->events == s->stop_at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  unsigned options = data[0];
  int depth_limit = (options & 0x80) ? 1000 : static_cast<int>(1 + (options & 0x0F));
  fuzz_state state;
  if (options & 0x40) state.stop_at = 1 + ((options >> 4) & 0x03) * 7;
  zrn_push_parse_limited(reinterpret_cast<const char *>(data + 1), size - 1, on_event, &state, depth_limit);
  return 0;
}
