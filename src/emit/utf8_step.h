// One UTF-8 sequence of a scalar's text, and whether output must escape it.
#pragma once

#include <cstdint>

inline bool zrn_in_range(unsigned char c, unsigned lo, unsigned hi) noexcept {
  return c >= lo && c <= hi;
}

// Length of the UTF-8 sequence at t[i] (1 for an ill-formed lead byte), and
// whether it needs an escape: ill-formed, U+0080..U+009F, U+2028, U+2029,
// U+FEFF, U+FFFE, U+FFFF.
inline uint64_t zrn_utf8_step(const unsigned char *t, uint64_t i, uint64_t n, bool *escape) noexcept {
  const unsigned char c = t[i];
  const uint64_t left = n - i;
  *escape = true;
  auto cont = [&](uint64_t k) { return k < left && zrn_in_range(t[i + k], 0x80, 0xBF); };
  if (zrn_in_range(c, 0xC2, 0xDF)) {
    if (!cont(1)) return 1;
    *escape = c == 0xC2 && t[i + 1] <= 0x9F;
    return 2;
  }
  if (zrn_in_range(c, 0xE0, 0xEF)) {
    if (left < 3 || !cont(2)) return 1;
    const unsigned char d = t[i + 1];
    const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    if (!zrn_in_range(d, lo, hi)) return 1;
    const unsigned char e = t[i + 2];
    *escape = (c == 0xE2 && d == 0x80 && (e == 0xA8 || e == 0xA9)) || (c == 0xEF && d == 0xBB && e == 0xBF) ||
              (c == 0xEF && d == 0xBF && e >= 0xBE);
    return 3;
  }
  if (zrn_in_range(c, 0xF0, 0xF4)) {
    if (left < 4 || !cont(2) || !cont(3)) return 1;
    const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    if (!zrn_in_range(t[i + 1], lo, hi)) return 1;
    *escape = false;
    return 4;
  }
  return 1;
}
