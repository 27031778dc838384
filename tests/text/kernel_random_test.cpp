// Every kernel of every table against the byte-at-a-time references, over
// texts of 0 to 300 bytes with the first hit at every position. Each text
// lives in a buffer of exactly its size, so a sanitizer sees any read past it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "text/kernel_tables.h"
#include "text/kernels.h"
#include "text/naive_kernels.h"
#include "text/stopsets.h"

namespace {

// Compares the kernels with the slow functions in naive:: on generated texts. A Pick chooses
// bytes, every_first_hit and random_texts build texts from fixed seeds and pass each one to a
// check as an Exact, and the check calls a kernel and its reference and returns an
// AssertionResult. A failed result makes the generator report that text and stop, so one fault
// does not flood the log. TEST_P bodies run once per table through the fixture's k, and both JSON
// structural indexers are checked by stage1_agrees.
constexpr size_t k_max_len = 300;

// Holds the text twice: the kernels read the heap array, which has no terminator, while the
// references and messages use the string. A std::string alone would hide a read one byte past the
// end, since a zero byte is stored there.
struct Exact {
  std::unique_ptr<char[]> bytes;
  std::string text;
  // For an empty text the array has zero length: the pointer is not null, but nothing may be read
  // through it.
  explicit Exact(const std::string &s) : bytes(new char[s.size()]), text(s) {
    if (!s.empty()) std::memcpy(bytes.get(), s.data(), s.size());
  }
  const char *data() const { return bytes.get(); }
  size_t size() const { return text.size(); }
};

// Byte pickers: uniformly from a list of byte values.
struct Pick {
  // Must not be empty, or size() - 1 would wrap round. A value listed more than once is picked
  // more often.
  std::vector<unsigned char> from;
  char operator()(std::mt19937 &rng) const {
    return static_cast<char>(from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)]);
  }
};

template <class Pred>
Pick bytes_where(Pred pred) {
  Pick p;
  // The counter is wider than a byte on purpose: an unsigned char would wrap from 255 to 0 and the
  // loop would not end.
  for (unsigned b = 0; b < 256; ++b)
    if (pred(static_cast<unsigned char>(b))) p.from.push_back(static_cast<unsigned char>(b));
  return p;
}

// Keeps repeated characters, so a caller can weight its alphabet: "  \t\n\r:#ab\x80" yields a
// space twice in ten picks.
Pick bytes_of(const std::string &s) {
  return Pick{std::vector<unsigned char>(s.begin(), s.end())};
}

// For every length and every first-hit position (the length itself meaning
// no hit): background bytes before the hit, then anything after it. Stops
// at the first failing text.
template <class Check>
void every_first_hit(const Pick &background, const Pick &hit, Check check) {
  // A fixed seed gives the same texts for every table and every run, so a failure can be repeated.
  std::mt19937 rng(12345);
  std::bernoulli_distribution coin;
  for (size_t len = 0; len <= k_max_len; ++len) {
    // One background and one tail per length; each text takes its prefix
    // from the first and its rest from the second.
    std::string before(len, '\0'), after(len, '\0');
    for (size_t i = 0; i < len; ++i) {
      before[i] = background(rng);
      // About half of the tail bytes are hits, so a kernel that reports a later hit instead of the
      // first one is found out.
      after[i] = coin(rng) ? hit(rng) : background(rng);
    }
    // h == len leaves the text all background, the case without a hit. With len 5 and h 2 the text
    // is two background bytes, one hit and the last two bytes of the tail.
    for (size_t h = 0; h <= len; ++h) {
      std::string s = before.substr(0, h);
      // The guard is needed for substr as well: h + 1 may equal the length, which gives an empty
      // rest, but one more would throw.
      if (h < len) s += hit(rng) + after.substr(h + 1);
      testing::AssertionResult r = check(Exact(s));
      // The loops make 45,451 texts, so the first failure ends them.
      if (!r) {
        ADD_FAILURE() << "len " << len << ", first hit at " << h << ": " << r.message() << "\n  text "
                      << testing::PrintToString(s);
        return;
      }
    }
  }
}

// Random texts of every length from an alphabet, several per length.
template <class Check>
void random_texts(const Pick &alphabet, Check check, int per_length = 8) {
  // Separate from the seed above; with the default of 8 per length this gives 2,408 texts.
  std::mt19937 rng(777);
  for (size_t len = 0; len <= k_max_len; ++len)
    for (int rep = 0; rep < per_length; ++rep) {
      std::string s(len, '\0');
      for (char &c : s) c = alphabet(rng);
      testing::AssertionResult r = check(Exact(s));
      if (!r) {
        ADD_FAILURE() << "len " << len << ": " << r.message() << "\n  text " << testing::PrintToString(s);
        return;
      }
    }
}

// Both values must have the same type T, which is why callers turn a bool-like expectation into 1
// or 0 and copy structs into vectors. Vectors also make the message print every element.
template <class T>
testing::AssertionResult same(const char *what, const T &got, const T &want) {
  if (got == want) return testing::AssertionSuccess();
  return testing::AssertionFailure() << what << " gave " << testing::PrintToString(got) << ", expected "
                                     << testing::PrintToString(want);
}

class KernelsVsReference : public testing::TestWithParam<NamedTable> {
 protected:
  const zrn_text_kernels &k = *GetParam().table;
};

INSTANTIATE_TEST_SUITE_P(Tables, KernelsVsReference, testing::ValuesIn(kernel_tables()), table_name);

TEST_P(KernelsVsReference, FindContainsCount) {
  // One byte below 0x80 and one above it, where a signed char would turn negative.
  for (unsigned char c : {static_cast<unsigned char>(':'), static_cast<unsigned char>(0xE2)}) {
    Pick others = bytes_where([c](unsigned char b) { return b != c; });
    every_first_hit(others, Pick{{c}}, [&](const Exact &t) {
      // The expected offset comes from the reference and also decides what contains must give: 1
      // for any offset from 0 up, 0 for -1.
      ptrdiff_t want = naive::find(t.text, c);
      if (auto r = same("find", k.find(t.data(), t.size(), c), want); !r) return r;
      if (auto r = same("contains", k.contains(t.data(), t.size(), c), want >= 0 ? 1 : 0); !r) return r;
      return same("count_char", k.count_char(t.data(), t.size(), c), naive::count(t.text, c));
    });
  }
}

// Counts are gathered in byte counters over groups of bytes; texts that
// fill the counters, and lengths around the group and refill sizes.
TEST_P(KernelsVsReference, CountsOfLongTexts) {
  std::mt19937 rng(5);
  const std::string alphabet = "\n,-:[{\"'|&a \x01\x7f\xc3";
  // A byte counter holds at most 255, and 255 rounds of 16 bytes are 4080; 8160 is twice that. The
  // lengths lie one below, at and one above these points.
  for (size_t len : {15, 16, 17, 4079, 4080, 4081, 8159, 8160, 8161, 20000}) {
    std::vector<std::string> texts;
    for (char c : alphabet) texts.emplace_back(len, c);  // every lane counter at its highest
    std::string mixed(len, '\0');
    for (char &c : mixed) c = alphabet[rng() % alphabet.size()];
    texts.push_back(mixed);
    for (const std::string &s : texts) {
      Exact t(s);
      // '&' and 0xC3 are both in the alphabet, so for each of them one text consists of that byte
      // alone and the count must equal the length.
      EXPECT_EQ(k.count_char(t.data(), t.size(), '&'), naive::count(s, '&')) << "len " << len;
      EXPECT_EQ(k.count_char(t.data(), t.size(), 0xC3), naive::count(s, 0xC3)) << "len " << len;
      // got is left unset, so the kernel must store each counter rather than add to what is there.
      zrn_scan_stats got, want = naive::scan_stats(s);
      k.scan_stats(t.data(), t.size(), &got);
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
          << "len " << len << ", text of " << testing::PrintToString(s.substr(0, 2));
    }
  }
}

TEST_P(KernelsVsReference, FindNot) {
  for (unsigned char c : {static_cast<unsigned char>(' '), static_cast<unsigned char>(0x80)}) {
    Pick others = bytes_where([c](unsigned char b) { return b != c; });
    // The roles are swapped against the find test: c itself is the background and every other byte
    // value is a hit.
    every_first_hit(Pick{{c}}, others, [&](const Exact &t) {
      return same("find_not", k.find_not(t.data(), t.size(), c), naive::find_not(t.text, c));
    });
  }
}

TEST_P(KernelsVsReference, Find3) {
  // Dashes and dots make many near misses of "---" before the first match.
  every_first_hit(bytes_of("-.x"), bytes_of("-"), [&](const Exact &t) {
    // The background contains dashes too, so a match may start before the planted hit; the
    // reference, not the hit position, gives the expected offset.
    return same("find3", k.find3(t.data(), t.size(), '-', '-', '-'), naive::find3(t.text, '-', '-', '-'));
  });
  // With two letters about one position in eight starts a match, and failed starts overlap true
  // ones: "aaba" fails at 0 and matches at 1.
  random_texts(bytes_of("ab"), [&](const Exact &t) {
    return same("find3", k.find3(t.data(), t.size(), 'a', 'b', 'a'), naive::find3(t.text, 'a', 'b', 'a'));
  });
}

TEST_P(KernelsVsReference, Count3AndCopyCount3) {
  random_texts(bytes_of(":,\n-a\xe2"), [&](const Exact &t) {
    size_t want[3] = {naive::count(t.text, ':'), naive::count(t.text, ','), naive::count(t.text, 0xE2)};
    size_t got[3] = {9, 9, 9};
    k.count3(t.data(), t.size(), ':', ',', 0xE2, &got[0], &got[1], &got[2]);
    if (auto r = same("count3", std::vector<size_t>(got, got + 3), std::vector<size_t>(want, want + 3)); !r)
      return r;
    // Exactly as long as the text, so that a write past the end is seen as well as a read.
    std::unique_ptr<char[]> dst(new char[t.size()]);
    // got still holds the totals of count3, so a kernel that added to its outputs would return
    // them doubled.
    k.copy_count3(dst.get(), t.data(), t.size(), ':', ',', 0xE2, &got[0], &got[1], &got[2]);
    if (auto r = same("copy", std::string(dst.get(), t.size()), t.text); !r) return r;
    return same("copy_count3", std::vector<size_t>(got, got + 3), std::vector<size_t>(want, want + 3));
  });
}

TEST_P(KernelsVsReference, StopsetFind) {
  for (const zrn_stopset *set :
       {&zrn_break_stopset, &zrn_plain_stop_block, &zrn_plain_stop_flow, &zrn_norm_break_leads}) {
    bool member[256];
    // Turns the set into a plain table of 256 answers. The table picks the bytes for the texts and
    // drives the reference search, so both agree on what a member is.
    for (unsigned b = 0; b < 256; ++b) member[b] = zrn_stopset_has(*set, static_cast<unsigned char>(b));
    Pick members = bytes_where([&](unsigned char b) { return member[b]; });
    Pick others = bytes_where([&](unsigned char b) { return !member[b]; });
    auto check = [&](const Exact &t) {
      return same("stopset_find", k.stopset_find(set, t.data(), t.size()),
                  naive::find_in_set(t.text, member));
    };
    every_first_hit(others, members, check);
    // Long stretches of ASCII, which a set without ASCII members passes over
    // in words and groups of words, and non-members at and above 0x80.
    every_first_hit(bytes_where([&](unsigned char b) { return b < 0x80 && !member[b]; }), members, check);
    every_first_hit(bytes_of("ab\xc3\xe3"), members, check);
  }
}

TEST_P(KernelsVsReference, QuoteScan) {
  // Each closer has its own escape rule: backslash for '"', doubling for '\'', none for ')'.
  for (unsigned char q : {'"', '\'', ')'}) {
    Pick plain = bytes_of("ab ");
    // Backslash and both quotes are planted for every closer, since a byte that is special under
    // one rule must be passed over under another.
    Pick specials = bytes_of(std::string("\\\"'") + static_cast<char>(q));
    auto check = [&](const Exact &t) {
      naive::QuoteResult want = naive::quote_scan(t.text, q);
      int escaped = 9;
      if (auto r = same("quote_scan", k.quote_scan(t.data(), t.size(), q, &escaped), want.index); !r)
        return r;
      // Checked even when no closing byte was found, because escapes seen on the way must still be
      // reported.
      if (auto r = same("escaped", escaped, want.escaped); !r) return r;
      return same("quote_scan without flag", k.quote_scan(t.data(), t.size(), q, nullptr), want.index);
    };
    every_first_hit(plain, specials, check);
    // Short alphabets make runs of backslashes and of quotes common, where odd and even lengths
    // give different answers.
    random_texts(bytes_of(std::string("\\\"'a")), check);
  }
}

TEST_P(KernelsVsReference, ScanStats) {
  auto check = [&](const Exact &t) {
    zrn_scan_stats got, want = naive::scan_stats(t.text);
    // A pattern that is no plausible count, so a counter left unwritten or added to does not
    // match.
    std::memset(&got, 0xAB, sizeof got);
    k.scan_stats(t.data(), t.size(), &got);
    // The two lists must name the fields in the same order, and the 12 below is their length; a
    // new counter has to go into both lists and into that number.
    uint64_t g[] = {got.newlines, got.commas,     got.dashes,        got.colons,
                    got.brackets, got.braces,     got.double_quotes, got.single_quotes,
                    got.pipes,    got.ampersands, got.non_ascii,     got.control};
    uint64_t w[] = {want.newlines, want.commas,     want.dashes,        want.colons,
                    want.brackets, want.braces,     want.double_quotes, want.single_quotes,
                    want.pipes,    want.ampersands, want.non_ascii,     want.control};
    return same("scan_stats", std::vector<uint64_t>(g, g + 12), std::vector<uint64_t>(w, w + 12));
  };
  random_texts(bytes_of("\n,-:[{\"'|&#]}* \ta\x01\x7f\xc3"), check);
  random_texts(bytes_where([](unsigned char) { return true; }), check, 2);
}

TEST_P(KernelsVsReference, QbcFind) {
  // The test is on unsigned bytes, so values from 0x80 up land among the others; as signed chars
  // they would be below 0x20.
  Pick hits = bytes_where([](unsigned char b) { return b == '"' || b == '\\' || b < 0x20; });
  Pick others = bytes_where([](unsigned char b) { return !(b == '"' || b == '\\' || b < 0x20); });
  every_first_hit(others, hits, [&](const Exact &t) {
    return same("qbc_find", k.qbc_find(t.data(), t.size()), naive::qbc_find(t.text));
  });
}

TEST_P(KernelsVsReference, GateScan) {
  Pick bad = bytes_where([](unsigned char b) { return !naive::gate_ok(b); });
  Pick good = bytes_where(naive::gate_ok);
  // gate_scan answers only yes or no, so the first-hit position here decides just how deep in the
  // text the first bad byte lies.
  every_first_hit(good, bad, [&](const Exact &t) {
    return same("gate_scan", k.gate_scan(t.data(), t.size()), naive::gate_scan(t.text));
  });
}

// Copies the four fields into vectors so that a mismatch prints them all, in the order line end,
// first non-space, first mark, has mark.
testing::AssertionResult same_facts(const char *what, const zrn_line_facts &got, const zrn_line_facts &want) {
  std::vector<uint32_t> g = {got.line_end, got.first_nonspace, got.first_mark, got.has_mark};
  std::vector<uint32_t> w = {want.line_end, want.first_nonspace, want.first_mark, want.has_mark};
  return same(what, g, w);
}

TEST_P(KernelsVsReference, LineFactsAtEveryPosition) {
  random_texts(
      bytes_of("  \t\n\r:#ab\x80"),
      [&](const Exact &t) {
        // Includes the position just past the last byte, where the rest of the text is empty. Most
        // positions start in the middle of a line, and the facts must then cover only what
        // follows.
        for (size_t pos = 0; pos <= t.size(); ++pos) {
          zrn_line_facts got{};
          k.line_facts(t.data(), t.size(), pos, &got);
          if (auto r = same_facts("line_facts", got, naive::line_facts(t.text, pos)); !r)
            return r << " at pos " << pos;
        }
        return testing::AssertionSuccess();
      },
      2);
  // Long lines: the line end and the first non-space at every position.
  every_first_hit(bytes_of(" "), bytes_of("\n\r:#a\t"), [&](const Exact &t) {
    zrn_line_facts got{};
    k.line_facts(t.data(), t.size(), 0, &got);
    return same_facts("line_facts", got, naive::line_facts(t.text, 0));
  });
}

// Lines made of stretches of every length: leading spaces, a body without
// marks, an optional mark, more body and an optional break, so that each
// stretch ends at every lane of a word and crosses words; the line starts
// at several offsets and ends either at a break or at the end of the text.
TEST_P(KernelsVsReference, LineFactsOverStretchesOfEveryLength) {
  for (size_t lead = 0; lead < 3; ++lead)
    for (size_t spaces = 0; spaces <= 18; ++spaces)
      for (size_t body = 0; body <= 18; ++body)
        for (const char *mark : {"", ":", "#"})
          for (size_t rest : {0, 1, 7, 8, 9, 17})
            for (const char *end : {"", "\n", "\r", "\n  x: y"}) {
              // For lead 1, spaces 2, body 3, ':', rest 1 and a line feed this is "z  bbb: \n",
              // since an odd body makes the rest spaces; from offset 1 the facts are 8, 3, 6 and
              // 1. The 'z's before the line must be ignored, and so must the mark on the next line
              // in the last ending.
              std::string s = std::string(lead, 'z') + std::string(spaces, ' ') + std::string(body, 'b') +
                              mark + std::string(rest, body % 2 ? ' ' : 'r') + end;
              Exact t(s);
              zrn_line_facts got{};
              k.line_facts(t.data(), t.size(), lead, &got);
              ASSERT_TRUE(same_facts("line_facts", got, naive::line_facts(s, lead)))
                  << testing::PrintToString(s) << " at " << lead;
            }
}

TEST(LineFactsCappedVsReference, DecidesExactlyWhenTheCapAllows) {
  random_texts(
      bytes_of("   \n:#ab"),
      [&](const Exact &t) {
        for (size_t cap : {0, 1, 7, 8, 9, 16, 64, 128})
          for (size_t pos = 0; pos <= t.size(); ++pos) {
            zrn_line_facts want = naive::line_facts(t.text, pos);
            // The break must lie within the first cap bytes, or the whole rest must fit in them.
            // With cap 8 and pos 0, a break at 7 is decided; one at 8 is not, because only bytes 0
            // to 7 count.
            bool decidable = want.line_end < pos + cap || t.size() - pos <= cap;
            zrn_line_facts got{7, 7, 7, 7};
            int rc = zrn_text_line_facts_capped(t.data(), t.size(), pos, cap, &got);
            if (auto r = same("capped result", rc, decidable ? 1 : 0); !r)
              return r << " cap " << cap << " pos " << pos;
            // A call that declines must leave the caller's struct as it was, so the sevens are
            // then the expected facts.
            if (auto r = same_facts("capped facts", got, decidable ? want : zrn_line_facts{7, 7, 7, 7}); !r)
              return r << " cap " << cap << " pos " << pos;
          }
        return testing::AssertionSuccess();
      },
      1);
}

TEST_P(KernelsVsReference, JsonChunk) {
  std::mt19937 rng(5);
  Pick alphabet = bytes_where([](unsigned char) { return true; });
  Pick json = bytes_of("\"\\,:[]{}-09fnt a\t\x01");
  for (int rep = 0; rep < 2000; ++rep) {
    // Lengths run from 0 to 32, the most a chunk holds. As 33 is odd, each length meets both kinds
    // of text in turn.
    size_t len = static_cast<size_t>(rep % 33);
    std::string s(len, '\0');
    // Odd rounds draw from all byte values, even ones from JSON characters, which would otherwise
    // be too rare to fill the masks.
    for (char &c : s) c = rep % 2 ? alphabet(rng) : json(rng);
    Exact t(s);
    zrn_json_chunk got = k.json_chunk(t.data(), t.size()), want = naive::json_chunk(s);
    std::vector<uint32_t> g = {got.quotes,        got.backslashes, got.structurals,
                               got.scalar_starts, got.controls,    got.valid};
    std::vector<uint32_t> w = {want.quotes,        want.backslashes, want.structurals,
                               want.scalar_starts, want.controls,    want.valid};
    ASSERT_EQ(g, w) << testing::PrintToString(s);
  }
}

bool masks_equal(const zrn_json_block_masks &a, const zrn_json_block_masks &b) {
  return a.quotes == b.quotes && a.backslashes == b.backslashes && a.operators == b.operators &&
         a.controls == b.controls && a.structural == b.structural;
}

// Both structural indexers of table k against the reference on one text.
testing::AssertionResult stage1_agrees(const zrn_text_kernels &k, const Exact &t) {
  naive::Stage1 want = naive::json_stage1(t.text);
  // At most one position per byte, so the length of the text is enough room.
  std::vector<uint32_t> positions(t.size());
  size_t count = 0;
  uint8_t flags = 0x40;  // a caller's bit, kept
  bool closed = k.json_stage1(t.data(), t.size(), positions.data(), &count, &flags);
  positions.resize(count);
  if (auto r = same("positions", positions, want.positions); !r) return r;
  // Widened to int because a uint8_t would be printed as a character.
  if (auto r = same("flags", int{flags}, int{want.flags} | 0x40); !r) return r;
  if (auto r = same("closed", closed, want.closed); !r) return r;
  // Rounds up to whole blocks: 64 bytes give 1, 65 give 2 and an empty text none.
  std::vector<zrn_json_block_masks> blocks((t.size() + 63) / 64);
  // Cleared because the flags of the second indexer are compared without a caller's bit.
  flags = 0;
  closed = k.json_stage1_masks(t.data(), t.size(), blocks.data(), &count, &flags);
  // Compared before the loop, which uses count to index both block lists.
  if (auto r = same("blocks", count, want.blocks.size()); !r) return r;
  for (size_t b = 0; b < count; ++b)
    if (!masks_equal(blocks[b], want.blocks[b])) return testing::AssertionFailure() << "masks of block " << b;
  if (auto r = same("masks flags", int{flags}, int{want.flags}); !r) return r;
  return same("masks closed", closed, want.closed);
}

TEST_P(KernelsVsReference, JsonStage1AndMasks) {
  auto check = [&](const Exact &t) { return stage1_agrees(k, t); };
  // Quotes and backslashes are listed twice, making up 4 of 13 picks, so strings open, close and
  // escape often even in short texts.
  random_texts(bytes_of("\"\\\\\",:[]{} a\t"), check, 16);
  // Long runs of backslashes test the odd/even run logic across blocks.
  random_texts(bytes_of("\\\\\\\\\"a"), check, 16);
}

// Texts of many blocks, where the escape and string carries cross block
// after block: the JSON benchmark files, and long random texts.
TEST_P(KernelsVsReference, JsonStage1OnLongTexts) {
  std::mt19937 rng(4242);
  // The first alphabet is dense in JSON characters; the second is mostly 'a', with one quote in 35
  // picks, so strings tend to stay open over a block edge.
  const Pick alphabets[] = {bytes_of("\"\\\\,:[]{} a\t\x01"), bytes_of(std::string(30, 'a') + "\"\\\\:,")};
  for (const Pick &alphabet : alphabets)
    for (size_t len : {4096u, 65536u + 17}) {
      std::string s(len, '\0');
      for (char &c : s) c = alphabet(rng);
      EXPECT_TRUE(stage1_agrees(k, Exact(s))) << "random text of " << len << " bytes";
    }
  int files = 0;
  for (const char *name : {"twitter.json", "citm_catalog.json", "canada.json", "gsoc-2018.json"}) {
    std::ifstream in(std::string(VOZAREZAZ_TESTDATA) + "/json/" + name, std::ios::binary);
    // A missing file is passed over, so the test works with whichever of them are present.
    if (!in) continue;
    ++files;
    EXPECT_TRUE(stage1_agrees(k, Exact(std::string(std::istreambuf_iterator<char>(in), {})))) << name;
  }
  // Reached after the random texts have run, so only the file part is skipped; a failure recorded
  // earlier still counts as a failure.
  if (files == 0) GTEST_SKIP() << "the JSON benchmark files are not under " VOZAREZAZ_TESTDATA "/json";
}

}  // namespace
