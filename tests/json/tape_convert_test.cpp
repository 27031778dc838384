// Number records of a tape into arrays: values, the arrays each kind goes
// to, and ranges and records a converter must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "json/exact_text.h"
#include "json/tape_support.h"

namespace {

// Runs zarnel_tape_convert over tapes of short texts and checks which slots it fills and what it
// returns. The convert helper goes from text to tape to arrays and hands back copies, while the
// tests of ranges and of altered records hold a tape themselves. Slots are numbered by tape
// record, not by number: record 0 is the root and record 1 the opening bracket, so the first
// element of an array text lands at index 2. The slots start with values that no test text holds,
// so an untouched one shows.
constexpr double k_unset = -7.25;
constexpr int64_t k_unset_int = -77;

struct converted {
  int64_t result;
  std::vector<int64_t> ints;
  std::vector<double> doubles;
  uint64_t has_big;
};

// The arrays get one slot per tape record, since the converter writes at record indexes. The
// status check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
converted convert(const char *json, bool ints, bool doubles, bool lenient = false) {
  exact_text text(json);
  tape_holder h;
  const int status = lenient ? zarnel_parse_json_tape_lenient(text.data(), text.size(), &h.tape)
                             : zarnel_parse_json_tape(text.data(), text.size(), &h.tape);
  EXPECT_EQ(status, ZARNEL_OK) << json;
  converted c{0, std::vector<int64_t>(h.tape.count, k_unset_int), std::vector<double>(h.tape.count, k_unset), 0};
  c.result = zarnel_tape_convert(&h.tape, 0, h.tape.count, ints ? c.ints.data() : nullptr,
                                 doubles ? c.doubles.data() : nullptr);
  c.has_big = h.tape.has_big;
  return c;
}

TEST(TapeConvert, EachKindGoesToItsArray) {
  const char *json = "[1, 2.5, 1e400, 18446744073709551616]";
  for (bool lenient : {false, true}) {
    SCOPED_TRACE(lenient ? "lenient" : "strict");
    converted both = convert(json, true, true, lenient);
    EXPECT_EQ(both.result, 4);
    EXPECT_EQ(both.ints[2], 1);
    EXPECT_EQ(both.doubles[3], 2.5);
    EXPECT_EQ(both.doubles[4], INFINITY);
    EXPECT_EQ(both.doubles[5], 1.8446744073709552e19);
    EXPECT_EQ(both.has_big, 1u);
    EXPECT_EQ(both.ints[3], k_unset_int);
    EXPECT_EQ(both.doubles[2], k_unset);

    // Numbers whose array is missing are still counted, hence 4 and not 1.
    converted ints = convert(json, true, false, lenient);
    EXPECT_EQ(ints.result, 4);
    EXPECT_EQ(ints.ints[2], 1);
    EXPECT_EQ(ints.ints[3], k_unset_int);
    EXPECT_EQ(ints.ints[5], k_unset_int);
    EXPECT_EQ(ints.has_big, 1u);

    converted doubles = convert(json, false, true, lenient);
    EXPECT_EQ(doubles.result, 4);
    EXPECT_EQ(doubles.doubles[2], k_unset);
    EXPECT_EQ(doubles.doubles[3], 2.5);
    EXPECT_EQ(doubles.doubles[5], 1.8446744073709552e19);
  }
}

// Long numbers are rounded correctly, never read as 0.
TEST(TapeConvert, LongNumbersRoundCorrectly) {
  const std::string digits = "1" + std::string(400, '0');
  // The first number has 30 + 17 decimals, so it is 17976931348623157e292, the largest finite
  // double. The third is 2^53 + 1, a tie that would go to the even 2^53 if its far last digit did
  // not tip it up. The fourth is one below the int64 range, so it becomes a double.
  const std::string json = "[0." + std::string(30, '0') + "17976931348623157e339, " + digits + "e-400, " +
                           "9007199254740993.000000000000000000001, -9223372036854775809]";
  converted c = convert(json.c_str(), true, true, true);
  EXPECT_EQ(c.result, 4);
  EXPECT_EQ(c.doubles[2], 1.7976931348623157e308);
  EXPECT_EQ(c.doubles[3], 1.0);
  EXPECT_EQ(c.doubles[4], 9007199254740994.0);
  EXPECT_EQ(c.doubles[5], -9223372036854775808.0);
  EXPECT_EQ(c.has_big, 1u);
}

TEST(TapeConvert, RangesAndWordForm) {
  exact_text text("[1, \"a\", 2]");
  tape_holder h;
  ASSERT_EQ(zarnel_parse_json_tape_lenient(text.data(), text.size(), &h.tape), ZARNEL_OK);
  ASSERT_EQ(h.tape.columns_ready, 0u);
  int64_t ints[7] = {0, 0, 0, 0, 0, 0, 0};
  // The range is half open: records 3 and 4 are the string and the 2, so one number is counted.
  // This first call also derives the columns of the lenient tape.
  EXPECT_EQ(zarnel_tape_convert(&h.tape, 3, 5, ints, nullptr), 1);
  EXPECT_EQ(h.tape.columns_ready, 1u);
  EXPECT_EQ(ints[4], 2);
  EXPECT_EQ(ints[2], 0);
  EXPECT_EQ(zarnel_tape_convert(&h.tape, 2, 2, ints, nullptr), 0);
  // The tape has 6 records, so an end of 7 is refused.
  EXPECT_EQ(zarnel_tape_convert(&h.tape, 0, 7, ints, nullptr), -1);
  EXPECT_EQ(zarnel_tape_convert(&h.tape, 3, 2, ints, nullptr), -1);
  EXPECT_EQ(zarnel_tape_convert(nullptr, 0, 0, ints, nullptr), -1);
  EXPECT_EQ(h.tape.has_big, 0u);
}

TEST(TapeConvert, RefusesWhatIsNoNumber) {
  for (const char *json : {"[1.2.3]", "[01]", "[1e]", "hello", "[1-2]", "[1e5e5]"}) {
    SCOPED_TRACE(json);
    converted c = convert(json, true, true, true);
    EXPECT_EQ(c.result, -1);
  }
}

// Records altered by the caller cannot make the converter read outside.
TEST(TapeConvert, ChecksRecordsAgainstTheTape) {
  exact_text text("[12, 34]");
  tape_holder h;
  ASSERT_EQ(zarnel_parse_json_tape(text.data(), text.size(), &h.tape), ZARNEL_OK);
  int64_t ints[5] = {};
  h.tape.starts[2] = 7;  // past the text's end with its length
  EXPECT_EQ(zarnel_tape_convert(&h.tape, 0, 5, ints, nullptr), -1);
  h.tape.starts[2] = 1;
  h.tape.types[3] = 200;
  EXPECT_EQ(zarnel_tape_convert(&h.tape, 0, 5, ints, nullptr), -1);
  h.tape.types[3] = ZARNEL_TAPE_INT;
  EXPECT_EQ(zarnel_tape_convert(&h.tape, 0, 5, ints, nullptr), 2);
  EXPECT_EQ(ints[3], 34);
}

}  // namespace
