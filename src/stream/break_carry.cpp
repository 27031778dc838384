#include "stream/break_carry.h"

#include <cstring>

#include "text/normalize.h"

namespace {

// Length of the whole NEL, LS or PS that starts with lead byte b.
size_t break_length(unsigned char b) noexcept {
  return b == 0xC2 ? 2 : 3;
}

// Whether p[0, n) begins a NEL (C2 85), LS (E2 80 A8) or PS (E2 80 A9); n <= 3.
bool begins_break(const unsigned char *p, size_t n) noexcept {
  static const unsigned char k_nel[] = {0xC2, 0x85};
  static const unsigned char k_ls[] = {0xE2, 0x80, 0xA8};
  static const unsigned char k_ps[] = {0xE2, 0x80, 0xA9};
  return (n <= 2 && std::memcmp(p, k_nel, n) == 0) || std::memcmp(p, k_ls, n) == 0 ||
         std::memcmp(p, k_ps, n) == 0;
}

// Bytes at the end of p[0, len) that may be the start of a break.
size_t partial_tail(const unsigned char *p, size_t len) noexcept {
  if (len >= 2 && p[len - 2] == 0xE2 && p[len - 1] == 0x80) return 2;
  if (len >= 1 && (p[len - 1] == 0xC2 || p[len - 1] == 0xE2)) return 1;
  return 0;
}

int feed_plain(const zrn_allocator *alloc, const char *bytes, size_t n, bool last,
               int (*feed)(void *, const char *, size_t, bool) noexcept, void *user) noexcept {
  char *copy = nullptr;
  uint64_t copy_len = 0;
  int norm = zrn_engine_normalize_breaks(alloc, bytes, n, &copy, &copy_len);
  if (norm == ZRN_NORM_NOMEM) return ZRN_CARRY_NOMEM;
  if (norm == ZRN_NORM_NONE) return feed(user, bytes, n, last);
  int r = feed(user, copy, static_cast<size_t>(copy_len), last);
  zrn_release(alloc, copy);
  return r;
}

}  // namespace

int zrn_feed_normalized(zrn_break_carry *carry, const zrn_allocator *alloc, const char *piece, size_t len,
                        bool final, int (*feed)(void *, const char *, size_t, bool) noexcept,
                        void *user) noexcept {
  const auto *p = reinterpret_cast<const unsigned char *>(piece);
  if (carry->len) {
    unsigned char joined[3];
    const size_t need = break_length(carry->bytes[0]);
    const size_t from_piece = need - carry->len < len ? need - carry->len : len;
    std::memcpy(joined, carry->bytes, carry->len);
    if (from_piece) std::memcpy(joined + carry->len, p, from_piece);
    const size_t have = carry->len + from_piece;
    if (begins_break(joined, have) && (have == need || !final)) {
      if (have < need) {  // still cut short: wait for more
        std::memcpy(carry->bytes, joined, have);
        carry->len = static_cast<uint8_t>(have);
        return 0;
      }
      carry->len = 0;
      if (int r = feed(user, "\n", 1, false)) return r;
      p += from_piece;
      len -= from_piece;
    } else {
      // Not a break after all: the held bytes go as they are.
      const uint8_t held = carry->len;
      carry->len = 0;
      if (int r = feed(user, reinterpret_cast<const char *>(carry->bytes), held, false)) return r;
    }
  }
  const size_t tail = final ? 0 : partial_tail(p, len);
  if (tail) {
    std::memcpy(carry->bytes, p + len - tail, tail);
    carry->len = static_cast<uint8_t>(tail);
  }
  if (len - tail == 0 && !final) return 0;
  return feed_plain(alloc, reinterpret_cast<const char *>(p), len - tail, final, feed, user);
}
