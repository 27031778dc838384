/*
 * Checks that NEL, LS and PS each become one line feed, and that a text without them is reported
 * as such instead of being copied. A helper makes the call with a counting allocator, checks the
 * output pointer and terminator, and releases any copy, so a live count other than zero afterwards
 * means a leak. Fixed cases cover cut-off and neighbouring sequences, and random texts are
 * compared with a simple reference.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/counting_allocator.h"
#include "text/normalize.h"

namespace {

using namespace std::string_literals;

// Replaces the three sequences left to right, the way a reader would.
std::string reference(const std::string &s) {
  // compare() clamps its length at the end of s, so a sequence cut off there does not match and
  // its bytes are copied one at a time.
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, 2, "\xc2\x85") == 0) {
      out += '\n', i += 2;
    } else if (s.compare(i, 3, "\xe2\x80\xa8") == 0 || s.compare(i, 3, "\xe2\x80\xa9") == 0) {
      out += '\n', i += 3;
    } else {
      out += s[i++];
    }
  }
  return out;
}

struct Outcome {
  int rc;
  std::string text;
};

Outcome normalize(const std::string &in, CountingAllocator &counter) {
  zrn_allocator alloc = counter.table();
  // Starts as a non-null junk pointer, so the null check below proves that the call cleared it.
  char *out = reinterpret_cast<char *>(1);
  uint64_t len = 77;
  int rc = zrn_engine_normalize_breaks(&alloc, in.data(), in.size(), &out, &len);
  Outcome o{rc, ""};
  if (rc == ZRN_NORM_COPIED) {
    o.text.assign(out, len);
    // The terminator lies beyond len and is not counted in it.
    EXPECT_EQ(out[len], '\0');
    zrn_release(&alloc, out);
  } else {
    EXPECT_EQ(out, nullptr);
  }
  return o;
}

TEST(NormalizeBreaks, ReplacesNelLsPsByOneLineFeedEach) {
  struct Case {
    std::string in;
    int rc;
    std::string out;
  };
  const Case cases[] = {
      {"", ZRN_NORM_NONE, ""},
      {"a: 1\nb: 2\r\n", ZRN_NORM_NONE, ""},
      {"caf\xc3\xa9 \xe2\x82\xac", ZRN_NORM_NONE, ""},
      {"a: 1\xc2\x85"
       "b: 2",
       ZRN_NORM_COPIED, "a: 1\nb: 2"},
      {"a\xe2\x80\xa8"
       "b\xe2\x80\xa9"
       "c",
       ZRN_NORM_COPIED, "a\nb\nc"},
      {"\xc2\x85\xe2\x80\xa8\xe2\x80\xa9", ZRN_NORM_COPIED, "\n\n\n"},
      {"x\xc2\x85", ZRN_NORM_COPIED, "x\n"},
      {"\xc2\xc2\x85", ZRN_NORM_COPIED, "\xc2\n"},  // a lead byte right before a real NEL
      {"\xe2\xe2\x80\xa9", ZRN_NORM_COPIED, "\xe2\n"},
      {"x\xc2", ZRN_NORM_NONE, ""},  // cut off by the end
      {"x\xe2\x80", ZRN_NORM_NONE, ""},
      {"\xc2\x86\xe2\x80\xaa\xe2\x81\xa8", ZRN_NORM_NONE, ""},  // neighbours of the three
      {"a\0\xc2\x85"s, ZRN_NORM_COPIED, "a\0\n"s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    CountingAllocator counter;
    Outcome o = normalize(c.in, counter);
    EXPECT_EQ(o.rc, c.rc);
    EXPECT_EQ(o.text, c.out);
    EXPECT_EQ(counter.live, 0);
  }
}

TEST(NormalizeBreaks, LengthIsOptional) {
  char *out = nullptr;
  std::string in = "a\xc2\x85";
  ASSERT_EQ(zrn_engine_normalize_breaks(&zrn_system_allocator, in.data(), in.size(), &out, nullptr),
            ZRN_NORM_COPIED);
  EXPECT_STREQ(out, "a\n");
  zrn_release(&zrn_system_allocator, out);
}

TEST(NormalizeBreaks, FailedAllocationIsToldApartFromNothingToDo) {
  CountingAllocator counter;
  counter.fail_after = 0;
  EXPECT_EQ(normalize("a\xe2\x80\xa8", counter).rc, ZRN_NORM_NOMEM);
  // This text needs no allocation, so an allocator set to fail does not matter.
  EXPECT_EQ(normalize("plain", counter).rc, ZRN_NORM_NONE);
  EXPECT_EQ(counter.live, 0);
}

TEST(NormalizeBreaks, RandomTextsAgreeWithTheReference) {
  std::mt19937 rng(3);
  // Built from the bytes of the three sequences, so whole, broken and overlapping ones all turn up
  // often.
  const std::string alphabet = "a\n\xc2\x85\xe2\x80\xa8\xa9";
  for (int rep = 0; rep < 5000; ++rep) {
    std::string s(rep % 200, ' ');
    for (char &c : s) c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
    CountingAllocator counter;
    Outcome o = normalize(s, counter);
    std::string want = reference(s);
    // Each replacement shortens the text, so equality means there was nothing to replace.
    if (want == s) {
      ASSERT_EQ(o.rc, ZRN_NORM_NONE) << testing::PrintToString(s);
    } else {
      ASSERT_EQ(o.rc, ZRN_NORM_COPIED) << testing::PrintToString(s);
      ASSERT_EQ(o.text, want) << testing::PrintToString(s);
    }
  }
}

}  // namespace
