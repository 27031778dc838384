#include "text/normalize.h"

#include <cstddef>
#include <cstring>

#include "text/kernels.h"
#include "text/stopsets.h"

namespace {

// Length of the NEL, LS or PS at p[i], or 0.
inline size_t break_at(const unsigned char *p, size_t len, size_t i) noexcept {
  if (p[i] == 0xC2) return len - i >= 2 && p[i + 1] == 0x85 ? 2 : 0;
  return len - i >= 3 && p[i + 1] == 0x80 && (p[i + 2] == 0xA8 || p[i + 2] == 0xA9) ? 3 : 0;
}

// Offset of the first NEL, LS or PS at or after from, or len; *size gets its length.
size_t next_break(const zrn_text_kernels *k, const char *text, size_t len, size_t from,
                  size_t *size) noexcept {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  while (from < len) {
    ptrdiff_t hit = k->stopset_find(&zrn_norm_break_leads, text + from, len - from);
    if (hit < 0) break;
    from += static_cast<size_t>(hit);
    *size = break_at(p, len, from);
    if (*size) return from;
    ++from;
  }
  return len;
}

}  // namespace

int zrn_engine_normalize_breaks(const zrn_allocator *alloc, const char *text, uint64_t len, char **out,
                                uint64_t *out_len) noexcept {
  *out = nullptr;
  const size_t n = static_cast<size_t>(len);  // the bytes are in memory, so len fits
  const zrn_text_kernels *k = zrn_text_active();
  size_t size = 0;
  size_t at = next_break(k, text, n, 0, &size);
  if (at == n) return ZRN_NORM_NONE;

  // The copy is never longer than the text: n + 1 cannot wrap for bytes in memory.
  char *copy = static_cast<char *>(zrn_alloc(alloc, n + 1));
  if (!copy) return ZRN_NORM_NOMEM;
  size_t from = 0, o = 0;
  while (at < n) {
    std::memcpy(copy + o, text + from, at - from);
    o += at - from;
    copy[o++] = '\n';
    from = at + size;
    at = next_break(k, text, n, from, &size);
  }
  std::memcpy(copy + o, text + from, n - from);
  o += n - from;
  copy[o] = '\0';
  *out = copy;
  if (out_len) *out_len = o;
  return ZRN_NORM_COPIED;
}
