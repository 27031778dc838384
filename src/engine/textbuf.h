// Growable output of the scalar finishers, in an arena pool.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/pool.h"

struct zrn_textbuf {
  zrn_pool *pool;  // may be null: then nothing beyond cap fits
  char *data;
  uint64_t len;
  uint64_t cap;
  uint64_t dropped;  // bytes that did not fit; non-zero means the text is cut
};

inline zrn_textbuf zrn_textbuf_make(zrn_pool *pool) noexcept {
  return zrn_textbuf{pool, nullptr, 0, 0, 0};
}
// The same with a first room of cap bytes taken from the pool at once: the
// pool keeps every finished text for the run, so a short one should cost
// its length, not a growing buffer's first room.
inline zrn_textbuf zrn_textbuf_sized(zrn_pool *pool, uint64_t cap) noexcept {
  auto *room = cap ? static_cast<char *>(zrn_pool_alloc(pool, cap, 1)) : nullptr;
  return zrn_textbuf{pool, room, 0, room ? cap : 0, 0};
}
// Writes into the caller's buffer; what does not fit is counted in dropped.
inline zrn_textbuf zrn_textbuf_fixed(char *dst, uint64_t cap) noexcept {
  return zrn_textbuf{nullptr, dst, 0, cap, 0};
}

// Grows the buffer for n more bytes; false when it cannot.
bool zrn_textbuf_grow(zrn_textbuf *b, uint64_t n) noexcept;
// Keeps what fits of bytes that did not fit, counting the rest.
void zrn_textbuf_overflow(zrn_textbuf *b, const char *bytes, uint64_t n) noexcept;

inline void zrn_textbuf_put(zrn_textbuf *b, const char *bytes, uint64_t n) noexcept {
  if (b->cap - b->len < n && !zrn_textbuf_grow(b, n)) {
    zrn_textbuf_overflow(b, bytes, n);
    return;
  }
  if (n) std::memcpy(b->data + b->len, bytes, n);
  b->len += n;
}

inline void zrn_textbuf_byte(zrn_textbuf *b, char c) noexcept {
  if (b->len == b->cap && !zrn_textbuf_grow(b, 1)) {
    b->dropped++;
    return;
  }
  b->data[b->len++] = c;
}

// Appends n copies of c.
inline void zrn_textbuf_fill(zrn_textbuf *b, char c, uint64_t n) noexcept {
  for (; n; --n) zrn_textbuf_byte(b, c);
}
