// Byte classes of YAML text: one 256-entry table, one load per byte.
#pragma once

#include <cstdint>

enum : uint16_t {
  ZRN_CT_BLANK = 0x001,      // space, tab
  ZRN_CT_BLANK2 = 0x002,     // space, tab (a second bit for combined masks)
  ZRN_CT_BREAK = 0x004,      // LF, CR
  ZRN_CT_BREAK2 = 0x008,     // LF, CR (a second bit for combined masks)
  ZRN_CT_DIGIT = 0x010,      // 0-9
  ZRN_CT_ALPHA = 0x020,      // A-Z, a-z
  ZRN_CT_HEX = 0x040,        // 0-9, A-F, a-f
  ZRN_CT_INDICATOR = 0x080,  // ! " # % & ' * , - : > ? @ [ ] ` { | }
  ZRN_CT_FLOW = 0x100,       // , [ ] { }
  ZRN_CT_HIGH = 0x200,       // 0x80-0xFF
  ZRN_CT_PRINT = 0x400,      // tab, LF, CR, 0x20-0x7E
};

// Bytes that end an anchor or alias name or a tag shorthand: blanks, breaks
// and flow indicators.
constexpr uint16_t ZRN_CT_NAME_END =
    ZRN_CT_BLANK | ZRN_CT_BLANK2 | ZRN_CT_BREAK | ZRN_CT_BREAK2 | ZRN_CT_FLOW;

extern const uint16_t zrn_chartype_table[256];

inline bool zrn_ct(unsigned char c, uint16_t mask) noexcept {
  return (zrn_chartype_table[c] & mask) != 0;
}
inline bool zrn_is_blank(unsigned char c) noexcept {
  return zrn_ct(c, ZRN_CT_BLANK);
}
inline bool zrn_is_break(unsigned char c) noexcept {
  return zrn_ct(c, ZRN_CT_BREAK);
}
// Blank, break, or nothing at all (the end of the text).
inline bool zrn_is_blank_or_end(const char *text, uint64_t size, uint64_t at) noexcept {
  return at >= size || zrn_ct(static_cast<unsigned char>(text[at]), ZRN_CT_BLANK | ZRN_CT_BREAK);
}
