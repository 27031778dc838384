// The portable run finder of the emitter's escapes: where a double-quoted or
// JSON string's text stops being a run it can copy as it stands.
#include "text/kernels.h"
#include "text/skip_clean.h"

ptrdiff_t zrn_text_escape_find_scalar(const char *data, size_t len, int json) noexcept {
  const auto *t = reinterpret_cast<const unsigned char *>(data);
  const uint64_t at = json ? zrn_skip_clean<zrn_stops_json>(t, 0, len) : zrn_skip_clean<zrn_stops_dq>(t, 0, len);
  return at == len ? -1 : static_cast<ptrdiff_t>(at);
}
