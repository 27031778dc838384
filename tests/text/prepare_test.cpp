/*
 * Feeds byte strings in several encodings to zrn_prepare_input and checks either the prepared text
 * and its owner, or the return status and the thread's error record. A table of cases drives one
 * parameterized test, while separate tests pass bad arguments and make allocations fail one at a
 * time. Ownership links them: a text in place points into the caller's bytes and leaves owned
 * null, while a converted one comes from the given allocator and goes back through zrn_release.
 * The live count of CountingAllocator shows that nothing remains after a release or a failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/limits.h"
#include "support/counting_allocator.h"
#include "text/encodings.h"
#include "text/prepare.h"

namespace {

using namespace std::string_literals;

const std::string k_bom16le = "\xff\xfe", k_bom16be = "\xfe\xff";
// The s suffix keeps the NUL bytes; without it the 32-bit little-endian mark would shrink to the
// 16-bit one. That mark also begins with the 16-bit one, so the longer must be recognized first:
// read as UTF-16, its last two bytes would be a NUL character.
const std::string k_bom32le = "\xff\xfe\0\0"s, k_bom32be = "\0\0\xfe\xff"s, k_bom8 = "\xef\xbb\xbf";

// IN_PLACE means the text points into the input, OWNED that it was allocated. Failing cases carry
// IN_PLACE only as a filler.
enum Where { IN_PLACE, OWNED };

struct Case {
  const char *what;
  std::string in;
  int status;
  std::string text;               // the prepared text, on success
  Where where;                    // on success
  std::string message;            // on failure
  // Leaves out the byte order mark, and its unit depends on the fault. Ill-formed UTF-16 or UTF-32
  // counts source bytes: 'a', 'b' and a lone surrogate give 4. A non-printable character counts
  // bytes of the UTF-8 text: 'a' and a NUL give 1.
  uint64_t offset;                // on failure
  // The column is one more than the UTF-8 bytes before the fault on its line, not the characters:
  // U+00E9 takes two bytes, so a fault after it stands in column 3.
  unsigned line = 0, column = 0;  // on failure: where the fault stands in the UTF-8 text
};

// Successes come first, then failures. Marks with nothing after them stay in place, as there is
// nothing to convert. NEL, LS and PS each become one newline, which shortens the text and so
// forces a copy even for UTF-8. Some literals are split because a hex escape would swallow a
// following letter such as b. Input without a mark is read as UTF-8, so unmarked UTF-16 fails at
// its first zero byte, byte 1.
const Case k_cases[] = {
    {"plain ascii", "a: 1\n", ZARNEL_OK, "a: 1\n", IN_PLACE, "", 0},
    {"empty", "", ZARNEL_OK, "", IN_PLACE, "", 0},
    {"utf-8 text", "k: caf\xc3\xa9\n", ZARNEL_OK, "k: caf\xc3\xa9\n", IN_PLACE, "", 0},
    {"utf-8 mark", k_bom8 + "a: 1", ZARNEL_OK, "a: 1", IN_PLACE, "", 0},
    {"utf-8 mark alone", k_bom8, ZARNEL_OK, "", IN_PLACE, "", 0},
    {"utf-16le", k_bom16le + units16(ascii16("a: 1"), false), ZARNEL_OK, "a: 1", OWNED, "", 0},
    {"utf-16be", k_bom16be + units16(ascii16("a: 1"), true), ZARNEL_OK, "a: 1", OWNED, "", 0},
    {"utf-32le", k_bom32le + units32(ascii32("a: 1"), false), ZARNEL_OK, "a: 1", OWNED, "", 0},
    {"utf-32be", k_bom32be + units32(ascii32("a: 1"), true), ZARNEL_OK, "a: 1", OWNED, "", 0},
    {"utf-16 pair", k_bom16le + units16({'x', 0xD83D, 0xDE00}, false), ZARNEL_OK, "x\xf0\x9f\x98\x80", OWNED,
     "", 0},
    {"utf-16le mark alone", k_bom16le, ZARNEL_OK, "", IN_PLACE, "", 0},
    {"utf-16be mark alone", k_bom16be, ZARNEL_OK, "", IN_PLACE, "", 0},
    {"utf-32le mark alone", k_bom32le, ZARNEL_OK, "", IN_PLACE, "", 0},
    {"nel",
     "a: 1\xc2\x85"
     "b: 2",
     ZARNEL_OK, "a: 1\nb: 2", OWNED, "", 0},
    {"ls and ps after a mark",
     k_bom8 + "a\xe2\x80\xa8"
              "b\xe2\x80\xa9",
     ZARNEL_OK, "a\nb\n", OWNED, "", 0},
    {"utf-16 nel", k_bom16be + units16({'a', 0x85, 'b', 0x2029}, true), ZARNEL_OK, "a\nb\n", OWNED, "", 0},
    {"utf-32 ls", k_bom32le + units32({0x2028, 'z'}, false), ZARNEL_OK, "\nz", OWNED, "", 0},

    {"utf-16 odd length", k_bom16le + "a\0b"s, ZARNEL_ERR_ENCODING, "", IN_PLACE, "ill-formed input encoding",
     2, 1, 2},
    {"utf-16 one byte after FF FE",
     "\xff\xfe"
     "a",
     ZARNEL_ERR_ENCODING, "", IN_PLACE, "ill-formed input encoding", 0, 1, 1},
    {"utf-16 high surrogate at the end", k_bom16be + units16({'a', 0xD800}, true), ZARNEL_ERR_ENCODING, "",
     IN_PLACE, "ill-formed input encoding", 2, 1, 2},
    {"utf-16 unpaired high surrogate", k_bom16le + units16({0xD800, 'a', 'b'}, false), ZARNEL_ERR_ENCODING,
     "", IN_PLACE, "ill-formed input encoding", 2, 1, 1},
    {"utf-16 lone low surrogate", k_bom16le + units16({'a', 'b', 0xDC00}, false), ZARNEL_ERR_ENCODING, "",
     IN_PLACE, "ill-formed input encoding", 4, 1, 3},
    {"utf-32 partial unit", k_bom32be + units32({'a'}, true) + "\0\0"s, ZARNEL_ERR_ENCODING, "", IN_PLACE,
     "ill-formed input encoding", 4, 1, 2},
    {"utf-32 beyond U+10FFFF", k_bom32le + units32({'a', 0x110000}, false), ZARNEL_ERR_ENCODING, "", IN_PLACE,
     "ill-formed input encoding", 4, 1, 2},
    {"utf-32 surrogate", k_bom32be + units32({0xD800}, true), ZARNEL_ERR_ENCODING, "", IN_PLACE,
     "ill-formed input encoding", 0, 1, 1},
    {"utf-16 nul", k_bom16le + units16({'a', 0, 'b'}, false), ZARNEL_ERR_ENCODING, "", IN_PLACE,
     "non-printable character at byte 1", 1, 1, 2},
    {"utf-16 U+FFFE", k_bom16be + units16({0xE9, 0xFFFE}, true), ZARNEL_ERR_ENCODING, "", IN_PLACE,
     "non-printable character at byte 2", 2, 1, 3},
    {"utf-32 control", k_bom32le + units32({'a', 'b', 0x1B}, false), ZARNEL_ERR_ENCODING, "", IN_PLACE,
     "non-printable character at byte 2", 2, 1, 3},
    {"raw 01", "a: \x01", ZARNEL_ERR_ENCODING, "", IN_PLACE, "ill-formed or non-printable UTF-8 at byte 3", 3,
     1, 4},
    {"raw DEL", "a\x7f", ZARNEL_ERR_ENCODING, "", IN_PLACE, "ill-formed or non-printable UTF-8 at byte 1", 1,
     1, 2},
    {"raw NUL", "a: 1\0"s, ZARNEL_ERR_ENCODING, "", IN_PLACE, "ill-formed or non-printable UTF-8 at byte 4",
     4, 1, 5},
    {"encoded surrogate", "x\xed\xa0\x80", ZARNEL_ERR_ENCODING, "", IN_PLACE,
     "ill-formed or non-printable UTF-8 at byte 2", 2, 1, 3},
    {"overlong", "\xc0\x80", ZARNEL_ERR_ENCODING, "", IN_PLACE, "ill-formed or non-printable UTF-8 at byte 0",
     0, 1, 1},
    {"cut sequence", "ab\xe2\x80", ZARNEL_ERR_ENCODING, "", IN_PLACE,
     "ill-formed or non-printable UTF-8 at byte 2", 2, 1, 3},
    {"offset after a utf-8 mark", k_bom8 + "ab\xff", ZARNEL_ERR_ENCODING, "", IN_PLACE,
     "ill-formed or non-printable UTF-8 at byte 2", 2, 1, 3},
    {"utf-16 without a mark", units16(ascii16("a: 1"), false), ZARNEL_ERR_ENCODING, "", IN_PLACE,
     "ill-formed or non-printable UTF-8 at byte 1", 1, 1, 2},
};

class Prepare : public testing::TestWithParam<Case> {};

// A gtest name may hold only letters, digits and underscores, so "utf-8 mark" becomes utf_8_mark.
// Two descriptions that differ only in punctuation would collide, and test names must be unique.
INSTANTIATE_TEST_SUITE_P(Inputs, Prepare, testing::ValuesIn(k_cases),
                         [](const testing::TestParamInfo<Case> &param) {
                           std::string name = param.param.what;
                           for (char &c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_P(Prepare, GivesTheTextOrTheErrorWithItsOffset) {
  const Case &c = GetParam();
  CountingAllocator counter;
  zrn_allocator alloc = counter.table();
  // A known message shows who wrote the error: success must leave it alone, and failure must
  // replace it.
  zrn_error_set(zrn_tls_error(), 0, 0, 0, 0, "untouched");
  zrn_prepared p{};
  // The size is passed explicitly, since many inputs contain zero bytes.
  int status = zrn_prepare_input(&alloc, c.in.data(), c.in.size(), &p);
  // Stops on a wrong status, because each branch below reads results that only its own outcome
  // fills in.
  ASSERT_EQ(status, c.status);
  if (status == ZARNEL_OK) {
    EXPECT_EQ(std::string(p.text, p.len), c.text);
    EXPECT_STREQ(zrn_tls_error()->message, "untouched");
    if (c.where == OWNED) {
      // Asserted, since the checks below read through the pointer.
      ASSERT_NE(p.owned, nullptr);
      EXPECT_EQ(p.text, p.owned);
      EXPECT_EQ(p.owned_len, p.len);
      // The terminator lies past owned_len, so the allocation has room for at least one byte more
      // than the text.
      EXPECT_EQ(p.owned[p.len], '\0');
      // Exactly one block, even where the input is transcoded and then has its line breaks
      // replaced: the intermediate text must be gone by now.
      EXPECT_EQ(counter.live, 1);
    } else {
      EXPECT_EQ(p.owned, nullptr);
      EXPECT_EQ(p.owned_len, 0u);
      // With a three-byte mark and "a: 1" the input has 7 bytes and the text 4, so the pointer
      // must be 3 bytes in.
      EXPECT_EQ(p.text, c.in.data() + (c.in.size() - c.text.size()));  // the caller's bytes past the mark
      EXPECT_EQ(counter.live, 0);
    }
    // For a text in place this passes null, and the live count must still be 0 afterwards.
    zrn_release(&alloc, p.owned);
  } else {
    const zrn_error *err = zrn_tls_error();
    // The record has its own set of codes, apart from the status that the call returns.
    EXPECT_EQ(err->code, ZRN_ERR_ENCODING);
    EXPECT_EQ(std::string(err->message), c.message);
    EXPECT_EQ(err->offset, c.offset);
    EXPECT_EQ(err->line, c.line);
    EXPECT_EQ(err->column, c.column);
  }
  // Covers both branches: after a failure there is no release here, so the call itself must have
  // freed what it took.
  EXPECT_EQ(counter.live, 0);
}

// A null text is an error only when a length comes with it; null with length 0 is a valid empty
// input. A missing result or allocator is refused as well.
TEST(PrepareArguments, NullTextWithALengthIsAnArgumentError) {
  zrn_prepared p{};
  EXPECT_EQ(zrn_prepare_input(&zrn_system_allocator, nullptr, 3, &p), ZARNEL_ERR_ARGUMENT);
  // Only asks that some message was set, so its wording may change.
  EXPECT_NE(zrn_tls_error()->message[0], '\0');
  EXPECT_EQ(zrn_prepare_input(&zrn_system_allocator, "a", 1, nullptr), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zrn_prepare_input(nullptr, "a", 1, &p), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zrn_prepare_input(&zrn_system_allocator, nullptr, 0, &p), ZARNEL_OK);
  EXPECT_EQ(p.len, 0u);
  EXPECT_EQ(p.owned, nullptr);
}

TEST(PrepareArguments, InputAboveTheLengthLimitIsRefusedUnread) {
  char one = 'a';  // any read beyond this byte would fault
  zrn_prepared p{};
  // The length alone must decide the refusal, before the text is looked at.
  EXPECT_EQ(zrn_prepare_input(&zrn_system_allocator, &one, ZRN_TEXT_LIMIT + 1, &p), ZARNEL_ERR_ARGUMENT);
  EXPECT_NE(std::strstr(zrn_tls_error()->message, "exceeds the limit"), nullptr);
}

// Each input first allocates in transcoding or normalization; failing the
// n-th allocation must give NOMEM with nothing left allocated.
TEST(PrepareMemory, EveryFailedAllocationIsOutOfMemory) {
  // The second input matters most: when its later allocation fails, the transcoded text is still
  // held and has to be freed on the way out.
  const std::string inputs[] = {
      k_bom16le + units16(ascii16("a: 1"), false),
      k_bom16le + units16({'a', 0x85, 'b'}, false),  // transcoding, then normalization
      k_bom32be + units32({0x2029}, true),
      "a: 1\xc2\x85"
      "b: 2",
  };
  for (const std::string &in : inputs) {
    SCOPED_TRACE(testing::PrintToString(in));
    // A first run without failures counts the allocations this input needs, which sets the bounds
    // of the loop below.
    CountingAllocator probe;
    zrn_allocator probe_alloc = probe.table();
    zrn_prepared p{};
    ASSERT_EQ(zrn_prepare_input(&probe_alloc, in.data(), in.size(), &p), ZARNEL_OK);
    zrn_release(&probe_alloc, p.owned);
    // Without an allocation the loop would run zero times and the test would pass without checking
    // anything.
    ASSERT_GT(probe.allocations, 0);
    for (long n = 0; n < probe.allocations; ++n) {
      CountingAllocator counter;
      // Lets n allocations succeed and fails the next, so 0 hits the first and allocations - 1 the
      // last.
      counter.fail_after = n;
      zrn_allocator alloc = counter.table();
      EXPECT_EQ(zrn_prepare_input(&alloc, in.data(), in.size(), &p), ZARNEL_ERR_NOMEM) << n;
      EXPECT_EQ(zrn_tls_error()->code, ZRN_ERR_NOMEM);
      EXPECT_STREQ(zrn_tls_error()->message, "out of memory");
      // Nothing is released here, so the failed call must have cleaned up after itself.
      EXPECT_EQ(counter.live, 0);
    }
  }
}

}  // namespace
