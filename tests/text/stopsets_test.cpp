/*
 * Checks that a stop set answers membership the same way through zrn_stopset_has and through its
 * nibble tables. The first test compares both lookups with a plain list of members for the
 * predefined sets, over all 256 byte values. The second builds sets at compile time around the
 * size where the tables are given up.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/stopsets.h"

namespace {

// A byte is a member when one pair has a common bit in both nibble entries: '#' (0x23) tests
// low[j][3] against high[j][2]. A pair_count of 0 yields false for every byte.
bool in_tables(const zrn_stopset &set, unsigned b) {
  for (unsigned j = 0; j < set.pair_count; ++j)
    if (set.low[j][b & 15] & set.high[j][b >> 4]) return true;
  return false;
}

struct Named {
  const char *name;
  const zrn_stopset *set;
  std::string members;
  unsigned pairs;
};

TEST(Stopsets, BitmapHoldsExactlyTheMembersAndTablesAgreeForEveryByte) {
  const Named sets[] = {
      {"break", &zrn_break_stopset, "\n\r", 1},
      {"plain block", &zrn_plain_stop_block, "\n\r#:", 1},
      {"plain flow", &zrn_plain_stop_flow, "\n\r#,:[]{}", 2},
      {"break leads", &zrn_norm_break_leads, "\xC2\xE2", 1},
  };
  for (const Named &s : sets) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.set->pair_count, s.pairs);
    for (unsigned b = 0; b < 256; ++b) {
      bool member = s.members.find(static_cast<char>(b)) != std::string::npos;
      EXPECT_EQ(zrn_stopset_has(*s.set, static_cast<unsigned char>(b)), member) << b;
      EXPECT_EQ(in_tables(*s.set, b), member) << b;
    }
  }
}

TEST(Stopsets, BuilderUsesTwoPairsAtMostAndTheBitmapBeyond) {
  // Sixteen members still fit two pairs; the seventeenth drops pair_count to 0, so that set is
  // checked through zrn_stopset_has alone.
  constexpr zrn_stopset sixteen = zrn_stopset_build("abcdefghijklmnop");
  constexpr zrn_stopset seventeen = zrn_stopset_build("abcdefghijklmnopq");
  constexpr zrn_stopset high = zrn_stopset_build("\x80\xBF\xC0\xFF\x01");
  EXPECT_EQ(sixteen.pair_count, 2);
  EXPECT_EQ(seventeen.pair_count, 0);
  EXPECT_EQ(high.pair_count, 1);
  for (unsigned b = 0; b < 256; ++b) {
    EXPECT_EQ(in_tables(sixteen, b), b >= 'a' && b <= 'p') << b;
    EXPECT_EQ(zrn_stopset_has(seventeen, static_cast<unsigned char>(b)), b >= 'a' && b <= 'q') << b;
    bool h = b == 0x80 || b == 0xBF || b == 0xC0 || b == 0xFF || b == 0x01;
    EXPECT_EQ(zrn_stopset_has(high, static_cast<unsigned char>(b)), h) << b;
    EXPECT_EQ(in_tables(high, b), h) << b;
  }
}

}  // namespace
