// The word-at-a-time digit class of number scanning, against the byte-wise
// class it stands for: every byte value in every lane, beside neighbours
// that would show a carry or borrow leaking out of a lane.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "json/json_lex.h"

namespace {

// Neighbours: the ends of the byte range, digits, and the bytes either side
// of the digits and of the high bit.
constexpr unsigned char k_neighbours[] = {0x00, '/', '0', '9', ':', 0x7F, 0x80, 0xB0, 0xFF};

uint64_t word_of(unsigned char fill, unsigned lane, unsigned char b) {
  uint64_t w = k_swar_ones * fill;
  w &= ~(uint64_t{0xFF} << (8 * lane));
  return w | uint64_t{b} << (8 * lane);
}

TEST(NumberLanes, NondigitLanesAreTheBytesNoDigit) {
  for (unsigned char fill : k_neighbours) {
    for (unsigned lane = 0; lane < 8; ++lane) {
      for (unsigned b = 0; b < 256; ++b) {
        const uint64_t w = word_of(fill, lane, static_cast<unsigned char>(b));
        const uint64_t flagged = js_nondigit_lanes(w);
        ASSERT_EQ(flagged & ~k_swar_high, 0u) << "bits outside the lanes' high bits";
        for (unsigned k = 0; k < 8; ++k) {
          const unsigned char byte = static_cast<unsigned char>(w >> (8 * k));
          const bool outside = (flagged >> (8 * k + 7)) & 1;
          ASSERT_EQ(outside, !js_is(byte, JS_DIGIT))
              << "byte " << b << " in lane " << lane << ", fill " << int{fill} << ", lane " << k;
        }
      }
    }
  }
}

// The skip stops exactly where a byte loop stops, whatever the run's length
// and wherever the stop falls in a word, and at the end of a text that ends
// inside the run.
TEST(NumberLanes, DigitSkipStopsAtTheFirstNondigit) {
  for (size_t run = 0; run < 20; ++run) {
    for (char stop : {',', '.', 'e', '/', ':', '\0', '\x80'}) {
      const std::string text = std::string(run, '7') + stop + "12345678";
      const auto *p = reinterpret_cast<const unsigned char *>(text.data());
      EXPECT_EQ(js_skip_digits(p, text.size(), 0), run) << run << " then " << int{stop};
      EXPECT_EQ(js_skip_digits(p, run, 0), run) << run;
      EXPECT_EQ(js_skip_digits(p, text.size(), run + 1), text.size()) << run;
    }
  }
}

}  // namespace
