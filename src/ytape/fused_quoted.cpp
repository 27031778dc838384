// Quoted scalars decoded by the engine's own finishers, so that the recorder
// reads every escape and doubled quote exactly as the engine does.
#include "ytape/fused_quoted.h"

#include "core/error.h"
#include "engine/finish.h"
#include "ytape/fused_lines.h"

namespace fused {

uint64_t quote_close(const char *x, uint64_t at, uint64_t end, bool *simple) noexcept {
  // Long scalars go to the vector kernel, which steps over escapes and doubled quotes alike.
  if (end - at > 64) {
    int escaped = 0;
    const ptrdiff_t close =
        zrn_text_active()->quote_scan(x + at + 1, end - at - 1, static_cast<unsigned char>(x[at]), &escaped);
    *simple = !escaped;
    return close < 0 ? 0 : at + 1 + static_cast<uint64_t>(close);
  }
  *simple = true;
  if (x[at] == '"') {
    for (uint64_t i = at + 1;; i += 2) {
      i = next_of<'"', '\\', '\\'>(x, i, end);
      if (i == end) return 0;
      if (x[i] == '"') return i;
      *simple = false;
      if (i + 1 == end) return 0;
    }
  }
  for (uint64_t i = at + 1;; i += 2) {
    i = next_of<'\'', '\'', '\''>(x, i, end);
    if (i == end) return 0;
    if (i + 1 == end || x[i + 1] != '\'') return i;
    *simple = false;
  }
}

bool quoted_text(run &r, uint64_t open, uint64_t close, zrn_slice *text, bool *in_source) noexcept {
  const char *x = r.text;
  const auto start = static_cast<uint32_t>(open + 1), end = static_cast<uint32_t>(close);
  if (close > ZRN_TEXT_LIMIT) return false;
  if (!r.pool && !(r.pool = zrn_pool_create(&zrn_system_allocator))) return false;
  if (x[open] == '\'') {
    int len = 0;
    const char *v = zrn_finish_single(x, start, end, 0, r.pool, &len);
    if (len < 0) return false;
    *in_source = v == nullptr;
    *text = v ? zrn_slice{v, static_cast<uint32_t>(len)} : zrn_slice{x + start, end - start};
    return true;
  }
  zrn_textbuf out = zrn_textbuf_sized(r.pool, end - start);
  uint64_t bad = 0;
  if (finish_double_body(x, start, end, 0, &out, &bad) != 0 || out.dropped) return false;
  *in_source = false;
  *text = zrn_slice{out.data ? out.data : x + start, static_cast<uint32_t>(out.len)};
  return true;
}

}  // namespace fused
