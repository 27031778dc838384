/*
 * Drives zrn_transcode_to_utf8 over UTF-16 and UTF-32 input in both byte orders and compares
 * return code, text and fault offset with expected values. The transcode helper makes the call
 * through a counting allocator, copies the output and releases it, so a test can then require that
 * no allocation is left. Separate tests cover null arguments, the size of the output buffer and a
 * failing allocator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/counting_allocator.h"
#include "text/encodings.h"
#include "text/transcode.h"

namespace {

struct Result {
  int rc;
  std::string text;  // the output when rc is 0
  uint64_t offset;   // the fault when rc is -2
  bool operator==(const Result &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Result &r) {
  return os << "rc " << r.rc << " text " << testing::PrintToString(r.text) << " offset " << r.offset;
}

// Runs one conversion and folds it into a Result that can be compared whole. The offset is kept
// only for ill-formed input and is 0 otherwise.
Result transcode(int encoding, const std::string &in, CountingAllocator &counter) {
  zrn_allocator alloc = counter.table();
  // Out and out_len start as junk, so an empty success passes only if the call itself sets them to
  // null and 0.
  char *out = reinterpret_cast<char *>(1);
  uint64_t out_len = 77, offset = 0;
  int rc = zrn_transcode_to_utf8(&alloc, encoding, in.data(), in.size(), &out, &out_len, &offset);
  Result r{rc, "", rc == ZRN_TRANSCODE_ILL_FORMED ? offset : 0};
  if (rc == ZRN_TRANSCODE_OK && out) {
    r.text.assign(out, out_len);
    // The terminator lies just past out_len and is not counted in it.
    EXPECT_EQ(out[out_len], '\0');
    zrn_release(&alloc, out);
  } else if (rc == ZRN_TRANSCODE_OK) {
    EXPECT_EQ(out_len, 0u);
  }
  return r;
}

TEST(Transcode, EveryEncodingAndEveryFaultWithItsOffset) {
  struct Case {
    const char *what;
    int encoding;
    std::string in;
    Result want;
  };
  // 0xD83D, 0xDE00 is the surrogate pair for U+1F600: 0x10000 + (0x3D << 10) + 0x200.
  const std::vector<uint16_t> mixed16 = {'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, 0xFFFD};
  const std::vector<uint32_t> mixed32 = {'a', 0xE9, 0x20AC, 0x1F600, 0x10FFFF};
  // The characters take 1, 2, 3, 4 and 3 bytes. The UTF-32 cases keep the first 10, up to U+1F600,
  // and append U+10FFFF in place of U+FFFD.
  const std::string mixed_utf8 = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbd";
  // Offsets count input bytes. A high surrogate at the end is reported at its own offset, but one
  // followed by a wrong unit is reported at that following unit: 'a', 0xD800, 0xD800 gives 4, not
  // 2. A partial unit is reported where it starts, and an unsupported encoding at 0 even when the
  // input is empty.
  const Case cases[] = {
      {"16le ascii", ZRN_ENC_UTF16LE, units16(ascii16("a: 1"), false), {0, "a: 1", 0}},
      {"16be ascii", ZRN_ENC_UTF16BE, units16(ascii16("a: 1"), true), {0, "a: 1", 0}},
      {"16le mixed", ZRN_ENC_UTF16LE, units16(mixed16, false), {0, mixed_utf8, 0}},
      {"16be mixed", ZRN_ENC_UTF16BE, units16(mixed16, true), {0, mixed_utf8, 0}},
      {"16 nul", ZRN_ENC_UTF16LE, units16({0, 'a'}, false), {0, std::string("\0a", 2), 0}},
      {"16 odd length", ZRN_ENC_UTF16LE, std::string("a\0b\0c", 5), {-2, "", 4}},
      {"16 one byte", ZRN_ENC_UTF16BE, "a", {-2, "", 0}},
      {"16 high surrogate at the end", ZRN_ENC_UTF16LE, units16({'a', 0xD800}, false), {-2, "", 2}},
      {"16 high surrogate then a letter", ZRN_ENC_UTF16BE, units16({0xDBFF, 'a'}, true), {-2, "", 2}},
      {"16 two high surrogates", ZRN_ENC_UTF16LE, units16({'a', 0xD800, 0xD800, 0xDC00}, false), {-2, "", 4}},
      {"16 lone low surrogate", ZRN_ENC_UTF16LE, units16({'a', 'b', 0xDC00}, false), {-2, "", 4}},
      {"32le ascii", ZRN_ENC_UTF32LE, units32(ascii32("a: 1"), false), {0, "a: 1", 0}},
      {"32le mixed",
       ZRN_ENC_UTF32LE,
       units32(mixed32, false),
       {0, mixed_utf8.substr(0, 10) + "\xf4\x8f\xbf\xbf", 0}},
      {"32be mixed",
       ZRN_ENC_UTF32BE,
       units32(mixed32, true),
       {0, mixed_utf8.substr(0, 10) + "\xf4\x8f\xbf\xbf", 0}},
      {"32 above U+10FFFF", ZRN_ENC_UTF32LE, units32({'a', 0x110000}, false), {-2, "", 4}},
      {"32 surrogate", ZRN_ENC_UTF32BE, units32({'a', 'b', 0xDFFF}, true), {-2, "", 8}},
      {"32 high byte set", ZRN_ENC_UTF32BE, units32({0x80000041}, true), {-2, "", 0}},
      {"32 partial unit", ZRN_ENC_UTF32LE, units32({'a'}, false) + "bc", {-2, "", 4}},
      {"32 three bytes", ZRN_ENC_UTF32BE, std::string(3, '\0'), {-2, "", 0}},
      {"empty", ZRN_ENC_UTF16LE, "", {0, "", 0}},
      {"encoding 1", ZRN_ENC_UTF8, "ab", {-2, "", 0}},
      {"encoding 6", 6, "ab", {-2, "", 0}},
      {"encoding 0", 0, "", {-2, "", 0}},
  };
  for (const Case &c : cases) {
    CountingAllocator counter;
    EXPECT_EQ(transcode(c.encoding, c.in, counter), c.want) << c.what;
    // Checked for the faults too: a refused text must leave no buffer behind.
    EXPECT_EQ(counter.live, 0) << c.what;
  }
}

// Null input is refused only when its length is not 0; with length 0 it is an empty success and
// out stays null.
TEST(Transcode, NullArgumentsAreRefused) {
  char *out = nullptr;
  uint64_t len = 0;
  const zrn_allocator *a = &zrn_system_allocator;
  EXPECT_EQ(zrn_transcode_to_utf8(a, ZRN_ENC_UTF16LE, "a\0", 2, nullptr, &len, nullptr), -1);
  EXPECT_EQ(zrn_transcode_to_utf8(nullptr, ZRN_ENC_UTF16LE, "a\0", 2, &out, &len, nullptr), -1);
  EXPECT_EQ(zrn_transcode_to_utf8(a, ZRN_ENC_UTF16LE, "a\0", 2, &out, nullptr, nullptr), -1);
  EXPECT_EQ(zrn_transcode_to_utf8(a, ZRN_ENC_UTF16LE, nullptr, 2, &out, &len, nullptr), -1);
  EXPECT_EQ(zrn_transcode_to_utf8(a, ZRN_ENC_UTF16LE, nullptr, 0, &out, &len, nullptr), 0);
  EXPECT_EQ(out, nullptr);
}

TEST(Transcode, WorstCaseGrowthFitsTheBuffer) {
  // Three output bytes for every two input bytes, and a pair at the very end.
  std::vector<uint16_t> units(999, 0xFFFD);
  units.push_back(0xDBFF);
  units.push_back(0xDFFF);
  for (bool be : {false, true}) {
    CountingAllocator counter;
    std::string in = units16(units, be);
    Result r = transcode(be ? ZRN_ENC_UTF16BE : ZRN_ENC_UTF16LE, in, counter);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.text.size(), 999u * 3 + 4);
    EXPECT_EQ(r.text.substr(r.text.size() - 4), "\xf4\x8f\xbf\xbf");
    // The 1001 units ask for 1001 * 3 + 1 = 3004 bytes. The text needs 3001 plus its terminator,
    // because the final pair turns two units into only four bytes.
    EXPECT_EQ(counter.last_size, in.size() / 2 * 3 + 1);
  }
  CountingAllocator counter;
  // UTF-32 does not grow: U+10FFFF takes four bytes in either form, so the output is as long as
  // the input.
  std::string in = units32(std::vector<uint32_t>(100, 0x10FFFF), false);
  Result r = transcode(ZRN_ENC_UTF32LE, in, counter);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.text.size(), in.size());
}

TEST(Transcode, FailedAllocationIsReportedAsSuch) {
  for (int encoding : {ZRN_ENC_UTF16LE, ZRN_ENC_UTF32BE}) {
    CountingAllocator counter;
    counter.fail_after = 0;
    // Eight 'a' bytes are sound UTF-16 but, read as UTF-32, give 0x61616161, which is above
    // U+10FFFF. The allocation failure must be reported there rather than the fault.
    EXPECT_EQ(transcode(encoding, std::string(8, 'a'), counter).rc, ZRN_TRANSCODE_NOMEM);
    EXPECT_EQ(counter.live, 0);
  }
}

}  // namespace
