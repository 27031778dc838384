// The UTF-8 bytes of a code point, surrogates and all: tests build both
// sound and ill-formed texts from it.
#pragma once

#include <cstdint>
#include <string>

inline std::string encode_utf8(uint32_t cp) {
  std::string s;
  auto put = [&](uint32_t v) { s.push_back(static_cast<char>(v)); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | cp >> 6), put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | cp >> 12), put(0x80 | (cp >> 6 & 0x3F)), put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | cp >> 18), put(0x80 | (cp >> 12 & 0x3F)), put(0x80 | (cp >> 6 & 0x3F)),
        put(0x80 | (cp & 0x3F));
  }
  return s;
}
