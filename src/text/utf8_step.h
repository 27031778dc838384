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

// Sequence length for lead bytes whose continuation bytes may each be any
// of 0x80..0xBF and which begin no escaped character; 0 for ASCII, for
// ill-formed leads and for the leads that need zrn_utf8_step's checks.
struct zrn_utf8_leads {
  uint8_t len[256];
};

constexpr zrn_utf8_leads make_utf8_leads() {
  zrn_utf8_leads t{};
  for (unsigned c = 0xC3; c <= 0xDF; ++c) t.len[c] = 2;
  for (unsigned c = 0xE1; c <= 0xEE; ++c) t.len[c] = 3;
  t.len[0xE2] = t.len[0xED] = 0;
  for (unsigned c = 0xF1; c <= 0xF3; ++c) t.len[c] = 4;
  return t;
}

inline constexpr zrn_utf8_leads k_utf8_leads = make_utf8_leads();

// Continuation bits of a sequence of length k read as a little-endian word:
// the bytes after the lead must be 10xxxxxx.
inline constexpr uint32_t k_utf8_cont_mask[5] = {0, 0, 0xC000u, 0xC0C000u, 0xC0C0C000u};
inline constexpr uint32_t k_utf8_cont_bits[5] = {0, 0, 0x8000u, 0x808000u, 0x80808000u};

// From a high byte at t[i]: the end of the run of well-formed sequences that
// need no escape (i itself when the first one does).
inline uint64_t zrn_utf8_clean_run(const unsigned char *t, uint64_t i, uint64_t n) noexcept {
  while (i < n && t[i] >= 0x80) {
    const uint8_t k = k_utf8_leads.len[t[i]];
    if (k != 0 && n - i >= 4) {
      const uint32_t w =
          uint32_t{t[i]} | uint32_t{t[i + 1]} << 8 | uint32_t{t[i + 2]} << 16 | uint32_t{t[i + 3]} << 24;
      if ((w & k_utf8_cont_mask[k]) != k_utf8_cont_bits[k]) return i;
      i += k;
      continue;
    }
    bool escape;
    const uint64_t step = zrn_utf8_step(t, i, n, &escape);
    if (escape) return i;
    i += step;
  }
  return i;
}
