/*
 * Slow paths of the inline append helpers: growth copies the text into a larger pool block, and
 * when that fails the bytes that fit are kept and the rest counted.
 */
#include "engine/textbuf.h"

bool zrn_textbuf_grow(zrn_textbuf *b, uint64_t n) noexcept {
  // Once something was dropped nothing more is kept, so the text stays a prefix.
  if (b->dropped || !b->pool) return false;
  uint64_t need = b->len + n;
  // A wrapped sum is refused first; the upper bound keeps the doubling below from overflowing.
  if (need < b->len || need > (uint64_t{1} << 40)) return false;
  uint64_t cap = 256;
  while (cap < need) cap <<= 1;
  auto *grown = static_cast<char *>(zrn_pool_alloc(b->pool, cap, 16));
  if (!grown) return false;
  if (b->len) std::memcpy(grown, b->data, b->len);
  b->data = grown;
  b->cap = cap;
  return true;
}

void zrn_textbuf_overflow(zrn_textbuf *b, const char *bytes, uint64_t n) noexcept {
  uint64_t room = b->dropped ? 0 : b->cap - b->len;
  if (room > n) room = n;
  if (room) std::memcpy(b->data + b->len, bytes, room);
  b->len += room;
  b->dropped += n - room;
}
