// Escape tables: for every byte, the text that replaces it (empty: copied).
#pragma once

#include <cstdint>

struct zrn_escape_table {
  char text[256][6];
  uint8_t len[256];  // 0: the byte is copied; 0xFF: a UTF-8 lead byte, looked at whole
};

constexpr char k_hex_lower[] = "0123456789abcdef";
