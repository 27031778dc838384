// Escape tables: for every byte, the text that replaces it (empty: copied).
#pragma once

#include <cstdint>
#include <cstring>

#include "emit/emit.h"
#include "text/kernels.h"
#include "text/skip_clean.h"

struct zrn_escape_table {
  char text[256][6];
  uint8_t len[256];  // 0: the byte is copied; 0xFF: a UTF-8 lead byte, looked at whole
};

constexpr char k_hex_lower[] = "0123456789abcdef";

// One byte and the escape that replaces it.
struct zrn_named_escape {
  unsigned char byte;  // the byte escaped
  const char *text;    // its escape, at most 6 bytes
};

// The table in which each control byte is hex_prefix and its two hex
// digits, each high byte is looked at whole, the named escapes replace
// their bytes' entries and every other byte is copied.
template <unsigned N>
constexpr zrn_escape_table zrn_escape_table_of(const char *hex_prefix, const zrn_named_escape (&named)[N]) {
  zrn_escape_table t{};
  const auto set = [&t](unsigned c, const char *s) {
    uint8_t n = 0;
    for (; s[n]; ++n) t.text[c][n] = s[n];
    t.len[c] = n;
  };
  for (unsigned c = 0; c < 0x20; ++c) {
    char hex[7] = {};
    unsigned n = 0;
    for (; hex_prefix[n]; ++n) hex[n] = hex_prefix[n];
    hex[n] = k_hex_lower[c >> 4];
    hex[n + 1] = k_hex_lower[c & 15];
    set(c, hex);
  }
  for (const zrn_named_escape &e : named) set(e.byte, e.text);
  for (unsigned c = 0x80; c < 0x100; ++c) t.len[c] = 0xFF;
  return t;
}

// The next byte at or after i that an escape loop must look at (n when
// none): a long rest goes to the kernel table's run finder, a short one is
// skipped in line. Stops is the ASCII set of the escapes (json says which).
template <typename Stops>
inline uint64_t zrn_escape_next(const unsigned char *t, uint64_t i, uint64_t n, int json) noexcept {
  if (n - i >= 64) {
    const ptrdiff_t at = zrn_text_active()->escape_find(reinterpret_cast<const char *>(t) + i, n - i, json);
    return at < 0 ? n : i + static_cast<uint64_t>(at);
  }
  return zrn_skip_clean<Stops>(t, i, n);
}

// Texts up to this long are escaped into one reservation of their longest
// escaped form; longer ones are written piece by piece.
constexpr uint64_t ZRN_ESCAPE_RESERVED_MAX = 4096;

// Writes text between double quotes, walk(text, len, put_run, put_escape)
// handing out its clean runs and its escapes: into one reservation of
// growth bytes per text byte when the text is short and the writer has
// room, else through the writer piece by piece.
template <class Walk>
inline void zrn_escape_quoted(zrn_writer *w, const char *text, uint64_t len, uint64_t growth, Walk walk) noexcept {
  if (len <= ZRN_ESCAPE_RESERVED_MAX) [[likely]] {
    if (char *p = wr_reserve(w, len * growth + 2)) {
      *p++ = '"';
      const auto escape = [&p](const char *s, uint64_t n) {
        std::memcpy(p, s, n);
        p += n;
      };
      walk(
          text, len,
          [&p](const char *s, uint64_t n) {
            zrn_copy_run(p, s, n);
            p += n;
          },
          escape);
      *p++ = '"';
      return wr_commit(w, p);
    }
  }
  wr_byte(w, '"');
  const auto put = [w](const char *s, uint64_t n) { wr_put(w, s, n); };
  walk(text, len, put, put);
  wr_byte(w, '"');
}
