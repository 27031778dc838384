// Scalar content: escapes, doubled quotes, folding, chomping, and what
// happens when the pool cannot grow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "engine/finish.h"
#include "support/counting_allocator.h"
#include "vozarezaz.h"

namespace {

// Calls the scalar finishers directly, without an engine, and compares the finished content. The
// small helpers each make a pool, run one finisher and turn the outcome into a string, so decoded
// text, errors and unchanged content can all be compared alike. Results may lie in the pool, so
// the helpers copy them before the pool is destroyed on return. The last tests limit the allocator
// and expect failure to be reported as length -1 or as an error code.
struct pool_holder {
  zrn_pool *pool;
  explicit pool_holder(const zrn_allocator *a = &zrn_system_allocator) : pool(zrn_pool_create(a)) {}
  ~pool_holder() { zrn_pool_destroy(pool); }
};

// Decodes content with fold set; "!C@N" for error code C at offset N.
std::string decode(const std::string &content, int fold = 1) {
  pool_holder p;
  zrn_textbuf out = zrn_textbuf_make(p.pool);
  uint64_t bad = 0;
  unsigned err =
      finish_double_body(content.data(), 0, static_cast<uint32_t>(content.size()), fold, &out, &bad);
  if (err) return "!" + std::to_string(err) + "@" + std::to_string(bad);
  // Empty content may leave the buffer without data, and a string must not be made from a null
  // pointer.
  return std::string(out.data ? out.data : "", out.len);
}

struct escape_case {
  const char *content;
  // This is a std::string because one expected result begins with a NUL byte, which a C string
  // could not carry.
  std::string decoded;
};

class DoubleQuoted : public ::testing::TestWithParam<escape_case> {};

TEST_P(DoubleQuoted, Decodes) {
  EXPECT_EQ(decode(GetParam().content), GetParam().decoded) << GetParam().content;
}

// The pair D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. A wrong digit is reported at
// its own offset, as in "\x4g" at 3, while a missing one points to the backslash. Blanks made by
// an escape survive folding: "a\t \n b" keeps its tab and loses the bare space after it.
INSTANTIATE_TEST_SUITE_P(
    Escapes, DoubleQuoted,
    ::testing::Values(
        escape_case{"a\\tb", "a\tb"}, escape_case{"a\\\tb", "a\tb"},
        escape_case{"\\0\\a\\b\\v\\f\\r\\e", std::string("\0\a\b\v\f\r\x1b", 7)},
        escape_case{"\\ \\\"\\/\\\\", " \"/\\"},
        escape_case{"\\N\\_\\L\\P", "\xC2\x85\xC2\xA0\xE2\x80\xA8\xE2\x80\xA9"},
        escape_case{"\\xA9", "\xC2\xA9"}, escape_case{"\\u00e9", "\xC3\xA9"},
        escape_case{"\\U0001F600", "\xF0\x9F\x98\x80"}, escape_case{"\\uD83D\\uDE00", "\xF0\x9F\x98\x80"},
        escape_case{"\\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        // Escape errors: unknown letters, bad or missing digits, surrogates, beyond U+10FFFF.
        escape_case{"a\\q", "!10@1"}, escape_case{"\\x4", "!10@0"}, escape_case{"\\x4g", "!10@3"},
        escape_case{"\\uDE00", "!10@0"}, escape_case{"\\uD800", "!10@0"},
        escape_case{"\\uD800\\u0041", "!10@0"}, escape_case{"\\U0000D800", "!10@0"},
        escape_case{"\\U00110000", "!10@0"}, escape_case{"ab\\", "!10@2"},
        // Folding: one break is a space, more keep all but one; blanks around breaks go.
        escape_case{"a  \n   b", "a b"}, escape_case{"a\n\nb", "a\nb"}, escape_case{"a\r\n \r\n b", "a\nb"},
        escape_case{"a\\ \nb", "a  b"}, escape_case{"a\\t \n b", "a\t b"}, escape_case{"a\\\n   b", "ab"},
        escape_case{"a\\\n\n b", "a\nb"}, escape_case{"a\n  ", "a "}, escape_case{" lead ", " lead "}));

TEST(DoubleQuoted, WithoutFoldBreaksAreCopied) {
  EXPECT_EQ(decode("a\n b", 0), "a\n b");
}

TEST(DoubleQuoted, IntoCallerBuffer) {
  const char *text = "abc\\n";
  char buf[8];
  // The odd start value shows whether the call really writes the length.
  unsigned len = 99;
  EXPECT_EQ(zrn_finish_double_into(text, 0, 5, buf, sizeof buf, &len), ZARNEL_OK);
  EXPECT_EQ(std::string(buf, len), "abc\n");
  // Too small: a cut prefix and the length needed.
  EXPECT_EQ(zrn_finish_double_into(text, 0, 3, buf, 2, &len), ZARNEL_ERR_NOMEM);
  // The length is the one needed, not the one written: 3 bytes against a buffer of 2.
  EXPECT_EQ(len, 3u);
  EXPECT_EQ(std::string(buf, 2), "ab");
  // A capital U needs eight digits and finds four.
  EXPECT_EQ(zrn_finish_double_into("\\U00E9", 0, 6, buf, sizeof buf, &len), ZARNEL_ERR_PARSE);
  // The start 3 lies behind the end 2, which is a wrong argument and not empty content.
  EXPECT_EQ(zrn_finish_double_into(text, 3, 2, buf, sizeof buf, &len), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zrn_finish_double_into(text, 0, 3, buf, sizeof buf, nullptr), ZARNEL_ERR_ARGUMENT);
  // A null buffer is accepted when its size is 0, as empty content needs no room.
  EXPECT_EQ(zrn_finish_double_into("", 0, 0, nullptr, 0, &len), ZARNEL_OK);
  EXPECT_EQ(len, 0u);
}

std::string single(const std::string &content, int fold) {
  pool_holder p;
  // No finisher is expected to return -2, so a length left unwritten comes out as a failure.
  int len = -2;
  const char *v =
      zrn_finish_single(content.data(), 0, static_cast<uint32_t>(content.size()), fold, p.pool, &len);
  // Null has two meanings here: with length 0 the content needs no change and can be used where it
  // stands, otherwise the call failed.
  if (!v) return len == 0 ? "<in place>" : "<failed>";
  return std::string(v, static_cast<size_t>(len));
}

TEST(SingleQuoted, DoubledQuotesAndFolding) {
  EXPECT_EQ(single("abc", 0), "<in place>");
  EXPECT_EQ(single("a''b", 0), "a'b");
  EXPECT_EQ(single("a  \n  b", 1), "a b");
  // Three breaks keep two line feeds, and the doubled quote at the end becomes one.
  EXPECT_EQ(single("a\n\n\nb''", 1), "a\n\nb'");
}

// Gives a braced list its type. A line holds its text, its length, the number of breaks before it
// and a flag for being more indented.
std::vector<zrn_block_line> lines(std::initializer_list<zrn_block_line> l) {
  return l;
}

std::string block(const std::vector<zrn_block_line> &l, int folded, int chomping, int trailing) {
  pool_holder p;
  int len = -2;
  const char *v = zrn_finish_block(l.data(), l.size(), folded, chomping, trailing, p.pool, &len);
  // The length decides before the pointer does, since null with length 0 is a valid empty scalar.
  if (len < 0) return "<failed>";
  return v ? std::string(v, static_cast<size_t>(len)) : std::string();
}

TEST(Block, LiteralChomping) {
  auto ab = lines({{"a", 1, 0, 0}, {"b", 1, 1, 0}});
  EXPECT_EQ(block(ab, 0, ZRN_CHOMP_CLIP, 1), "a\nb\n");
  EXPECT_EQ(block(ab, 0, ZRN_CHOMP_STRIP, 1), "a\nb");
  // Keep writes as many line feeds as there are trailing breaks, here two. Clip writes one and
  // strip none.
  EXPECT_EQ(block(ab, 0, ZRN_CHOMP_KEEP, 2), "a\nb\n\n");
  // Content that runs into the end of the text still ends with one line feed.
  EXPECT_EQ(block(ab, 0, ZRN_CHOMP_CLIP, 0), "a\nb\n");
  EXPECT_EQ(block({}, 0, ZRN_CHOMP_CLIP, 3), "");
  // With no lines at all, keep still returns the trailing breaks, while clip above returns
  // nothing.
  EXPECT_EQ(block({}, 0, ZRN_CHOMP_KEEP, 2), "\n\n");
}

TEST(Block, FoldedKeepsBreaksAroundMoreIndentedLines) {
  EXPECT_EQ(block(lines({{"a", 1, 0, 0}, {"b", 1, 1, 0}}), 1, ZRN_CHOMP_CLIP, 1), "a b\n");
  // Two breaks before b leave one line feed, where a single break becomes a space.
  EXPECT_EQ(block(lines({{"a", 1, 0, 0}, {"b", 1, 2, 0}}), 1, ZRN_CHOMP_CLIP, 1), "a\nb\n");
  // The flagged line keeps the break on both its sides, so neither turns into a space.
  EXPECT_EQ(block(lines({{"a", 1, 0, 0}, {" b", 2, 1, 1}, {"c", 1, 1, 0}}), 1, ZRN_CHOMP_CLIP, 1),
            "a\n b\nc\n");
  // Breaks before the first line have nothing to join, so both of them stay.
  EXPECT_EQ(block(lines({{"a", 1, 2, 0}}), 1, ZRN_CHOMP_STRIP, 1), "\n\na");
}

TEST(Fold, PlainLinesAndBreakRuns) {
  auto l = lines({{"a", 1, 0, 0}, {"b", 1, 1, 0}, {"c", 1, 3, 0}});
  pool_holder p;
  int len = -2;
  const char *v = zrn_fold_plain(l.data(), l.size(), p.pool, &len);
  ASSERT_NE(v, nullptr);
  // One break before b becomes a space, and three before c become two line feeds.
  EXPECT_EQ(std::string(v, static_cast<size_t>(len)), "a b\n\nc");
  EXPECT_EQ(zrn_fold_plain(l.data(), 0, p.pool, &len), nullptr);
  // Length 0 sets this apart from a failed allocation, which gives null with -1.
  EXPECT_EQ(len, 0);
}

// Every finisher reports a pool that cannot grow, instead of a cut text.
TEST(AllocationFailure, EveryFinisherReportsIt) {
  CountingAllocator none(1);  // the pool record only
  pool_holder p(&none.alloc);
  auto l = lines({{"a", 1, 0, 0}, {"b", 1, 1, 0}});
  int len = 0;
  EXPECT_EQ(zrn_fold_plain(l.data(), l.size(), p.pool, &len), nullptr);
  EXPECT_EQ(len, -1);
  EXPECT_EQ(zrn_finish_block(l.data(), l.size(), 0, ZRN_CHOMP_CLIP, 1, p.pool, &len), nullptr);
  EXPECT_EQ(len, -1);
  // The doubled quote matters: content without one is used in place and would need no memory to
  // fail on.
  EXPECT_EQ(zrn_finish_single("a''b", 0, 4, 0, p.pool, &len), nullptr);
  EXPECT_EQ(len, -1);
  zrn_textbuf out = zrn_textbuf_make(p.pool);
  uint64_t bad = 0;
  // This finisher reports through its return value, so the code is checked here and not a length.
  EXPECT_EQ(finish_double_body("a\\nb", 0, 4, 1, &out, &bad), unsigned{ZRN_ERR_NOMEM});
}

TEST(AllocationFailure, GrowthBeyondTheFirstBlock) {
  // The first block holds the first 256 bytes; doubling past 8192 needs a second block.
  CountingAllocator one_block(2);
  pool_holder p(&one_block.alloc);
  std::string line(5000, 'x');
  // Folding gives 5000 + 1 + 5000 = 10001 bytes. The first line alone fits below 8192, so it is
  // the second that forces the growth. The entries point into line, which must outlive them.
  auto l = lines({{line.data(), 5000, 0, 0}, {line.data(), 5000, 1, 0}});
  int len = 0;
  EXPECT_EQ(zrn_fold_plain(l.data(), l.size(), p.pool, &len), nullptr);
  EXPECT_EQ(len, -1);
}

}  // namespace
