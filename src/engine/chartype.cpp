/*
 * Works out the class bits of all 256 byte values at compile time and exports them as the array
 * that the inline tests in the header index. Bits are ORed in, so a byte gathers several classes:
 * '5' ends up as digit, hex and printable. NUL gets none.
 */
#include "engine/chartype.h"

namespace {

struct chartype_table {
  uint16_t v[256];
};

constexpr chartype_table build() {
  chartype_table t{};
  auto add = [&t](const char *members, uint16_t bits) {
    // The cast keeps the index from going negative where char is signed.
    for (const char *p = members; *p; ++p) t.v[static_cast<unsigned char>(*p)] |= bits;
  };
  add(" \t", ZRN_CT_BLANK | ZRN_CT_BLANK2);
  add("\n\r", ZRN_CT_BREAK | ZRN_CT_BREAK2);
  add("0123456789", ZRN_CT_DIGIT | ZRN_CT_HEX);
  add("abcdefABCDEF", ZRN_CT_HEX);
  add("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", ZRN_CT_ALPHA);
  add("!\"#%&'*,-:>?@[]`{|}", ZRN_CT_INDICATOR);
  add(",[]{}", ZRN_CT_FLOW);
  add("\t\n\r", ZRN_CT_PRINT);
  for (unsigned c = 0x20; c <= 0x7E; ++c) t.v[c] |= ZRN_CT_PRINT;
  for (unsigned c = 0x80; c <= 0xFF; ++c) t.v[c] |= ZRN_CT_HIGH;
  return t;
}

constexpr chartype_table k_chartype = build();

}  // namespace

// Each row expands to 8 entries and 32 rows fill the table in order; dropping one from the middle
// would shift later classes without a compile error.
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
