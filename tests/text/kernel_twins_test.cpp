// The vector table against the portable one, slot by slot: every length
// from 0 to 200 at every alignment within a 32-byte block. Each text ends
// where its buffer ends, so a sanitizer sees any read past it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "text/cpu.h"
#include "text/kernels.h"
#include "text/stopsets.h"

namespace {

#ifdef ZRN_TEXT_HAVE_AVX2

// Six whole 32-byte blocks, or three whole 64-byte ones, make 192 bytes, so 200 leaves a tail of 8
// after several full blocks of either size.
constexpr size_t k_max_len = 200;
constexpr size_t k_alignments = 32;

// In this file a bare vector means the AVX2 table; the container is written std::vector
// throughout.
const zrn_text_kernels &portable = zrn_text_kernels_scalar;
const zrn_text_kernels &vector = zrn_text_kernels_avx2;

// Both values must have the same type, with an == and a form gtest can print. It returns the
// result instead of asserting, so each caller up the chain can append the position, alignment or
// text that it knows.
template <class T>
testing::AssertionResult same(const char *slot, const T &got, const T &want) {
  if (got == want) return testing::AssertionSuccess();
  return testing::AssertionFailure() << slot << ": vector " << testing::PrintToString(got) << ", portable "
                                     << testing::PrintToString(want);
}

// The C structs have no ==, so this and the three helpers below flatten them into vectors that
// same() can compare and print. Going field by field keeps padding bytes out of the comparison. A
// field added to a struct is not compared until it is listed here too.
std::vector<uint32_t> facts_of(const zrn_line_facts &f) {
  return {f.line_end, f.first_nonspace, f.first_mark, f.has_mark};
}

// A failure prints the counts in this order, so the fourth number is the colons.
std::vector<uint64_t> stats_of(const zrn_scan_stats &s) {
  return {s.newlines,      s.commas,        s.dashes, s.colons,     s.brackets,  s.braces,
          s.double_quotes, s.single_quotes, s.pipes,  s.ampersands, s.non_ascii, s.control};
}

std::vector<uint32_t> chunk_of(const zrn_json_chunk &c) {
  return {c.quotes, c.backslashes, c.structurals, c.scalar_starts, c.controls, c.valid};
}

// Flattens only the first count blocks, five values for each, so index 7 in a failure is the
// operators mask of block 1. The vector must hold at least count blocks.
std::vector<uint64_t> blocks_of(const std::vector<zrn_json_block_masks> &blocks, size_t count) {
  std::vector<uint64_t> out;
  for (size_t i = 0; i < count; ++i)
    out.insert(out.end(), {blocks[i].quotes, blocks[i].backslashes, blocks[i].operators, blocks[i].controls,
                           blocks[i].structural});
  return out;
}

// Leaves the calling function at the first difference, so it works only where an AssertionResult
// is returned. The do-while makes it one statement, as the loops and ifs without braces below
// need. A braced list must stand inside parentheses, or the preprocessor splits it at its commas.
#define ZRN_SAME(slot, got, want)    \
  do {                               \
    auto r_ = same(slot, got, want); \
    if (!r_) return r_;              \
  } while (0)

// Every slot through both tables on the n bytes at p.
testing::AssertionResult twins_agree(const char *p, size_t n) {
  // '\xe2' is negative where char is signed and becomes 0xE2 here, so a kernel that mixes up
  // signed and unsigned bytes shows on it.
  for (unsigned char c : {' ', ':', '\n', '\xe2'}) {
    ZRN_SAME("contains", vector.contains(p, n, c), portable.contains(p, n, c));
    ZRN_SAME("find", vector.find(p, n, c), portable.find(p, n, c));
    ZRN_SAME("find_not", vector.find_not(p, n, c), portable.find_not(p, n, c));
    ZRN_SAME("count_char", vector.count_char(p, n, c), portable.count_char(p, n, c));
  }
  ZRN_SAME("find3", vector.find3(p, n, '-', '-', '-'), portable.find3(p, n, '-', '-', '-'));
  ZRN_SAME("find3", vector.find3(p, n, ':', ' ', 'a'), portable.find3(p, n, ':', ' ', 'a'));

  // One vector per table holds all three counts, so a single comparison covers them.
  std::vector<size_t> got(3), want(3);
  vector.count3(p, n, ':', ',', '\n', &got[0], &got[1], &got[2]);
  portable.count3(p, n, ':', ',', '\n', &want[0], &want[1], &want[2]);
  ZRN_SAME("count3", got, want);
  std::unique_ptr<char[]> copy(new char[n + 1]);
  copy[n] = '!';  // must survive: nothing is written past len
  // The expected counts come from the plain portable count3 and the expected bytes from p itself,
  // so the copy is held to its source and not to another copy.
  vector.copy_count3(copy.get(), p, n, '-', '"', '\x80', &got[0], &got[1], &got[2]);
  portable.count3(p, n, '-', '"', '\x80', &want[0], &want[1], &want[2]);
  ZRN_SAME("copy_count3", got, want);
  // Comparing n + 1 bytes checks the copied text and the '!' behind it together.
  ZRN_SAME("copy_count3 bytes", std::string(copy.get(), n + 1), std::string(p, n) + '!');

  for (const zrn_stopset *set :
       {&zrn_break_stopset, &zrn_plain_stop_block, &zrn_plain_stop_flow, &zrn_norm_break_leads})
    ZRN_SAME("stopset_find", vector.stopset_find(set, p, n), portable.stopset_find(set, p, n));

  for (unsigned char q : {'"', '\'', '#'}) {
    // Both flags start at 7, so if one table writes the flag and the other leaves it alone, they
    // differ.
    int esc_got = 7, esc_want = 7;
    ZRN_SAME("quote_scan", vector.quote_scan(p, n, q, &esc_got), portable.quote_scan(p, n, q, &esc_want));
    ZRN_SAME("quote_scan escaped", esc_got, esc_want);
    // The flag is optional: with a null pointer the scan must still return the same position.
    ZRN_SAME("quote_scan without flag", vector.quote_scan(p, n, q, nullptr),
             portable.quote_scan(p, n, q, nullptr));
  }

  zrn_scan_stats stats_got, stats_want;
  // Filled with junk because the kernel has to set each count: one that added to the old value, or
  // skipped a field, would not match.
  std::memset(&stats_got, 0x5A, sizeof stats_got);
  vector.scan_stats(p, n, &stats_got);
  portable.scan_stats(p, n, &stats_want);
  ZRN_SAME("scan_stats", stats_of(stats_got), stats_of(stats_want));

  ZRN_SAME("qbc_find", vector.qbc_find(p, n), portable.qbc_find(p, n));
  ZRN_SAME("gate_scan", vector.gate_scan(p, n), portable.gate_scan(p, n));

  // Runs up to pos == n, where nothing is left to read, so even an empty text gives one call.
  for (size_t pos = 0; pos <= n; ++pos) {
    // The nines show a field that the vector kernel failed to write.
    zrn_line_facts facts_got{9, 9, 9, 9}, facts_want{};
    vector.line_facts(p, n, pos, &facts_got);
    portable.line_facts(p, n, pos, &facts_want);
    // Written out instead of using ZRN_SAME so that the failure can name the starting position.
    if (auto r = same("line_facts", facts_of(facts_got), facts_of(facts_want)); !r)
      return r << " from " << pos;
  }

  // A chunk is at most 32 bytes, so longer texts skip this slot; an empty one is still compared.
  if (n <= 32) ZRN_SAME("json_chunk", chunk_of(vector.json_chunk(p, n)), chunk_of(portable.json_chunk(p, n)));

  // One entry more than there are bytes, so the array is never empty, even for n = 0.
  std::vector<uint32_t> pos_got(n + 1, 0), pos_want(n + 1, 0);
  size_t count_got = 99, count_want = 99;
  uint8_t flags_got = 0x40, flags_want = 0x40;  // a caller's bit, which must stay
  ZRN_SAME("json_stage1", vector.json_stage1(p, n, pos_got.data(), &count_got, &flags_got),
           portable.json_stage1(p, n, pos_want.data(), &count_want, &flags_want));
  ZRN_SAME("json_stage1 count", count_got, count_want);
  // Only the first count entries are results; whatever a kernel leaves behind them is not
  // compared.
  pos_got.resize(count_got);
  pos_want.resize(count_want);
  ZRN_SAME("json_stage1 positions", pos_got, pos_want);
  ZRN_SAME("json_stage1 flags", flags_got, flags_want);

  // Rounds up for a partial last block: 200 bytes give 4 blocks. An exact multiple of 64 has one
  // to spare, and an empty text still has one.
  std::vector<zrn_json_block_masks> blocks_got(n / 64 + 1), blocks_want(n / 64 + 1);
  flags_got = flags_want = 0;
  ZRN_SAME("json_stage1_masks", vector.json_stage1_masks(p, n, blocks_got.data(), &count_got, &flags_got),
           portable.json_stage1_masks(p, n, blocks_want.data(), &count_want, &flags_want));
  ZRN_SAME("json_stage1_masks count", count_got, count_want);
  ZRN_SAME("json_stage1_masks blocks", blocks_of(blocks_got, count_got), blocks_of(blocks_want, count_want));
  ZRN_SAME("json_stage1_masks flags", flags_got, flags_want);

  // The token index in one call, and one block per call.
  for (size_t step : {size_t{1024}, size_t{64}}) {
    // Each step size starts from a zeroed state, which then carries escapes, strings and runs from
    // one call to the next.
    std::vector<uint32_t> tokens_got, tokens_want;
    zrn_json_token_state state_got{}, state_want{};
    std::vector<uint32_t> buf(step + 8);
    for (size_t from = 0; from < n; from += step) {
      // The last range is cut to the text: 130 bytes in steps of 64 give 0 to 64, 64 to 128 and
      // 128 to 130.
      const size_t to = n - from < step ? n : from + step;
      const size_t n_got = vector.json_tokens(p, from, to, &state_got, buf.data());
      // Copied out before the portable call below, which reuses the same buffer.
      tokens_got.insert(tokens_got.end(), buf.begin(), buf.begin() + static_cast<ptrdiff_t>(n_got));
      const size_t n_want = portable.json_tokens(p, from, to, &state_want, buf.data());
      tokens_want.insert(tokens_want.end(), buf.begin(), buf.begin() + static_cast<ptrdiff_t>(n_want));
    }
    ZRN_SAME("json_tokens positions", tokens_got, tokens_want);
    // Compared after the last range as well, because a wrong carry may not have changed any
    // position yet.
    ZRN_SAME("json_tokens state",
             std::vector<uint64_t>({state_got.escape_carry, state_got.string_carry, state_got.run_carry,
                                    state_got.flags}),
             std::vector<uint64_t>({state_want.escape_carry, state_want.string_carry, state_want.run_carry,
                                    state_want.flags}));
  }
  return testing::AssertionSuccess();
}

// Runs the comparison on s placed at every alignment, each time at the very
// end of a buffer of its own.
testing::AssertionResult agree_at_every_alignment(const std::string &s) {
  for (size_t a = 0; a < k_alignments; ++a) {
    // The buffer has no spare byte at the end. With an empty text q is one past the end, so even a
    // single read there is out of bounds.
    std::unique_ptr<char[]> exact(new char[a + s.size()]);
    char *q = exact.get() + a;
    if (!s.empty()) std::memcpy(q, s.data(), s.size());
    if (auto r = twins_agree(q, s.size()); !r) return r << " at alignment " << a;
  }
  return testing::AssertionSuccess();
}

// Skipping in SetUp keeps the test bodies from running: an AVX2 instruction on a processor without
// it would end the program.
class KernelTwins : public testing::Test {
 protected:
  void SetUp() override {
    if (!(zrn_cpu_features() & ZRN_CPU_AVX2)) GTEST_SKIP() << "this processor has no AVX2";
  }
};

// Texts drawn from an alphabet; a dense alphabet puts hits everywhere, a
// sparse one leaves long runs before the first hit.
TEST_F(KernelTwins, AgreeOnRandomTextsOfEveryLength) {
  struct Alphabet {
    const char *what;
    std::string bytes;
  };
  // A byte's share of the string is its chance of being drawn. In the third alphabet 60 of 64
  // bytes are spaces, so something else comes about once in 16 bytes. The first needs its explicit
  // length of 23 to match the literal.
  const Alphabet alphabets[] = {
      {"yaml and json specials", std::string("\n\r :#\"'\\,-[]{}|&a\t\x01\x7f\x80\xc3\xe2", 23)},
      {"mostly letters", std::string(40, 'a') + std::string(20, ' ') + ":\n#\"\\'-\xc2"},
      {"spaces, then rare marks", std::string(60, ' ') + "x:#\n"},
      {"quotes and escapes", "\"\\'ab"},
  };
  // The fixed seed and the plain modulo give the same texts on every run and with every standard
  // library, so a failure can be repeated.
  std::mt19937 rng(2718);
  for (const Alphabet &alpha : alphabets)
    for (size_t len = 0; len <= k_max_len; ++len)
      for (int rep = 0; rep < 3; ++rep) {
        std::string s(len, '\0');
        for (char &c : s) c = alpha.bytes[rng() % alpha.bytes.size()];
        // Stops at the first failing text, since thousands more would follow.
        ASSERT_TRUE(agree_at_every_alignment(s))
            << alpha.what << ", length " << len << ", text " << testing::PrintToString(s);
      }
}

// Hits placed on and around the block edges, where one block hands over to
// the next or to the portable tail.
TEST_F(KernelTwins, AgreeAcrossBlockEdges) {
  struct Case {
    const char *what;
    std::string text;
  };
  // After 31 bytes the next one is byte 31, the last of the first 32-byte block, and the one after
  // it opens the second. After 30, a three-byte pattern covers bytes 30 to 32.
  const std::string a31(31, 'a'), a30(30, 'a'), sp33(33, ' ');
  const Case cases[] = {
      {"backslash ends a block, escaped quote starts the next", a31 + "\\\"bc\"" + a31},
      {"doubled single quote over the edge", a31 + "''x'" + a31},
      {"pattern straddles the edge", a30 + "---" + a31},
      {"line without a break, marks in the first block", "  key: v #" + std::string(190, 'x')},
      {"line end just past a block of spaces", sp33 + "\n" + sp33},
      {"mark after a break in the same block", "ab\n:#" + a31},
      {"break as the last byte of the block", a31 + "\n" + a31},
      {"carriage return ends the line", "k: v\r\n" + a31 + a31},
      {"backslash as byte 63 of a JSON block", std::string("[\"") + std::string(61, 'x') + "\\\"\"]" + a31},
      {"high and control bytes at the edge", a31 + "\x80\x7f\x01" + a31},
  };
  // Expects instead of asserting, so one failing edge does not hide the others.
  for (const Case &c : cases) EXPECT_TRUE(agree_at_every_alignment(c.text)) << c.what;
}

#else

// Keeps the suite visible as skipped in a build without the AVX2 table. A plain TEST can use this
// suite name because the fixture exists only in the other branch.
TEST(KernelTwins, ThisBuildHasNoVectorTable) {
  GTEST_SKIP() << "the vector kernels are built for x86-64 only";
}

#endif

}  // namespace
