// Escape tables: for every byte, the text that replaces it (empty: copied).
#pragma once

#include <cstdint>

struct zrn_escape_table {
  char text[256][6];
  uint8_t len[256];  // 0: the byte is copied; 0xFF: a UTF-8 lead byte, looked at whole
};

constexpr char k_hex_lower[] = "0123456789abcdef";

// Words of eight bytes where no byte below 0x20, DEL, a high byte, '"' or
// '\\' occurs: what both escapers copy as they are.
inline bool zrn_word_unescaped(uint64_t v) noexcept {
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  auto zero = [](uint64_t x) { return (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull; };
  const uint64_t below_space = (v - ones * 0x20) & ~v & highs;
  return ((v | below_space) & highs) == 0 && !zero(v ^ (ones * 0x7F)) && !zero(v ^ (ones * '"')) &&
         !zero(v ^ (ones * '\\'));
}
