/*
 * Builds the byte class table behind zrn_ct at compile time, by testing each of the 256 byte
 * values against the grammar classes of text/charclass.h and gathering the engine's bits for those
 * that match. The exported array is then filled from that result, eight entries per row, so a
 * lookup at run time is a single load.
 */
#include "engine/chartype.h"

#include "text/charclass.h"

namespace {

// Wraps the array because a function cannot return a bare one.
struct chartype_table {
  uint16_t v[256];
};

// The engine's bits, one or two per grammar class (the second bit of blanks
// and breaks lets callers test combined masks).
constexpr chartype_table build() {
  constexpr struct {
    uint32_t cls;   // a ZRN_CC_* class
    uint16_t bits;  // the ZRN_CT_* bits its bytes get
  } k_map[] = {
      {ZRN_CC_BLANK, ZRN_CT_BLANK | ZRN_CT_BLANK2},
      {ZRN_CC_BREAK, ZRN_CT_BREAK | ZRN_CT_BREAK2},
      {ZRN_CC_DIGIT, ZRN_CT_DIGIT},
      {ZRN_CC_HEX, ZRN_CT_HEX},
      {ZRN_CC_ALPHA, ZRN_CT_ALPHA},
      {ZRN_CC_INDICATOR, ZRN_CT_INDICATOR},
      {ZRN_CC_FLOW, ZRN_CT_FLOW},
      {ZRN_CC_PRINT, ZRN_CT_PRINT},
      {ZRN_CC_HIGH, ZRN_CT_HIGH},
  };
  chartype_table t{};
  // Classes overlap, so bits add up: 'A' is alpha, hex and print, giving 0x020 | 0x040 | 0x400 =
  // 0x460.
  for (unsigned c = 0; c < 256; ++c)
    for (const auto &m : k_map)
      if (zrn_cc(c, m.cls)) t.v[c] |= m.bits;
  return t;
}

constexpr chartype_table k_chartype = build();

}  // namespace

const uint16_t zrn_chartype_table[256] = {
#define ZRN_ROW(i)                                                                                     \
  k_chartype.v[i], k_chartype.v[i + 1], k_chartype.v[i + 2], k_chartype.v[i + 3], k_chartype.v[i + 4], \
      k_chartype.v[i + 5], k_chartype.v[i + 6], k_chartype.v[i + 7]
    ZRN_ROW(0),   ZRN_ROW(8),   ZRN_ROW(16),  ZRN_ROW(24),  ZRN_ROW(32),  ZRN_ROW(40),  ZRN_ROW(48),
    ZRN_ROW(56),  ZRN_ROW(64),  ZRN_ROW(72),  ZRN_ROW(80),  ZRN_ROW(88),  ZRN_ROW(96),  ZRN_ROW(104),
    ZRN_ROW(112), ZRN_ROW(120), ZRN_ROW(128), ZRN_ROW(136), ZRN_ROW(144), ZRN_ROW(152), ZRN_ROW(160),
    ZRN_ROW(168), ZRN_ROW(176), ZRN_ROW(184), ZRN_ROW(192), ZRN_ROW(200), ZRN_ROW(208), ZRN_ROW(216),
    ZRN_ROW(224), ZRN_ROW(232), ZRN_ROW(240), ZRN_ROW(248),
#undef ZRN_ROW
};
