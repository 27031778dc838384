// Every road to a tape against the validator, over the corpus, a table of
// texts of its own, and mutations of the benchmark files: the same texts
// accepted and refused, and the same records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "json/exact_text.h"
#include "json/json_scan.h"
#include "json/tape_support.h"
#include "text/kernels.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The tapes hold one level more than the validator.
bool valid_for_tapes(const std::string &name, const exact_text &text) {
  if (name.find("depth_256") != std::string::npos) return true;
  return zrn_json_document(text.data(), text.size(), nullptr) == 1;
}

bool well_formed_utf8(const exact_text &text) {
  return zrn_text_active()->utf8_fault(text.data(), text.size(), 0) < 0;
}

bool has_tab(const std::string &s) { return s.find('\t') != std::string::npos; }

// Whether some number record of a tape is no JSON number: the only thing a
// road that leaves numbers unchecked may accept beyond JSON.
bool has_bad_number(zarnel_tape *tape) { return zarnel_tape_convert(tape, 0, tape->count, nullptr, nullptr) < 0; }

void check_text(const std::string &name, const std::string &bytes) {
  SCOPED_TRACE(name);
  exact_text text(bytes);
  const bool valid = valid_for_tapes(name, text);
  const bool ascii = plain_ascii(bytes);

  tape_holder walk;
  const int walked = build_tape(tape_road::walk, text.data(), text.size(), &walk.tape);
  ASSERT_EQ(walked, valid ? 0 : 1);
  const tape_records want = valid ? records_of(&walk.tape) : tape_records{};

  tape_holder strict;
  const int strict_status = build_tape(tape_road::strict, text.data(), text.size(), &strict.tape);
  if (!valid) {
    EXPECT_EQ(strict_status, ZARNEL_ERR_PARSE);
  } else if (!well_formed_utf8(text)) {
    EXPECT_EQ(strict_status, ZARNEL_ERR_ENCODING);
    // The fault named is the one of the whole text, wherever the parse looked for it.
    const ptrdiff_t fault = zrn_text_active()->utf8_fault(text.data(), text.size(), 0);
    EXPECT_EQ(std::string(zarnel_last_error(nullptr, nullptr)),
              "ill-formed UTF-8 at byte " + std::to_string(fault));
  } else {
    ASSERT_EQ(strict_status, ZARNEL_OK);
    EXPECT_EQ(records_of(&strict.tape), want);
  }

  tape_holder lenient;
  const int lenient_status = build_tape(tape_road::lenient, text.data(), text.size(), &lenient.tape);
  if (!ascii) {
    EXPECT_EQ(lenient_status, strict_status);
  } else if (valid) {
    ASSERT_EQ(lenient_status, ZARNEL_OK);
    EXPECT_EQ(numbers_unchecked(records_of(&lenient.tape)), numbers_unchecked(want));
  } else if (lenient_status == ZARNEL_OK) {
    EXPECT_TRUE(has_bad_number(&lenient.tape));
  } else {
    EXPECT_EQ(lenient_status, ZARNEL_ERR_PARSE);
  }

  for (tape_road road : k_builder_roads) {
    if (road == tape_road::walk) continue;
    for (zrn_tape_reader reader : k_tape_readers) {
      SCOPED_TRACE(std::string(road_name(road)) + (reader == zrn_tape_reader::index ? " by index" : " by bytes"));
      tape_holder h;
      const int r = build_tape(road, text.data(), text.size(), &h.tape, reader);
      if (r < 0) continue;  // no container at the root
      const bool checks_strings = road == tape_road::words_checked || road == tape_road::words_strings;
      // What a road must take: valid text, without the bytes and tabs it leaves to the walk.
      const bool must_build = valid && (checks_strings ? ascii && !has_tab(bytes) : true);
      if (must_build) {
        ASSERT_EQ(r, 0);
      }
      if (r != 0) {
        EXPECT_EQ(h.tape.block, nullptr);
        continue;
      }
      if (valid) {
        const tape_records got = records_of(&h.tape);
        if (road_leaves_numbers(road))
          EXPECT_EQ(got, numbers_unchecked(want));
        else
          EXPECT_EQ(got, want);
      } else {
        ASSERT_TRUE(road_leaves_numbers(road)) << "a road that checks everything took invalid JSON";
        EXPECT_TRUE(has_bad_number(&h.tape));
      }
    }
  }
}

TEST(TapeCorpus, EveryRoadOverTheCorpus) {
  const fs::path dir = JSON_CORPUS_DIR;
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  for (const fs::directory_entry &entry : fs::directory_iterator(dir))
    check_text(entry.path().filename().string(), read_file(entry.path()));
}

TEST(TapeCorpus, EveryRoadOverTexts) {
  const char *const texts[] = {
      "[]", "{}", "[[]]", "[{}]", "{\"a\":{}}", " [ 1 , 2 ] ", "[1,2,]", "[,]", "[1 2]", "{\"a\":1,}",
      "{\"a\"}", "{\"a\":}", "{:1}", "{\"a\"::1}", "[\"a\":1]", "{\"a\",1}", "[}", "{]", "[[]", "[]]",
      "[] []", "[1]x", "[1]\n", "[1]\t", "[1]\r\n", "\t[1]", "[true,false,null]", "[tru]", "[truex]",
      "[nul]", "[True]", "[-0.0e-0]", "[0.1]", "[1E+2]", "[1e]", "[1.]", "[.1]", "[+1]", "[-]", "[--1]",
      "[-a]", "[01]", "[-01]", "[1.2.3]", "[1e5e5]", "[1-2]", "[0x1]", "[1,-]", "[12345678901234567890]",
      "[123456789.123456789e-123456789]", "[\"\"]", "[\"\\\"\"]", "[\"\\\\\"]", "[\"\\/\\b\\f\\n\\r\\t\"]",
      "[\"\\u0041\"]", "[\"\\ud83d\\ude00\"]", "[\"\\ud83d\"]", "[\"\\ude00\"]", "[\"\\u12\"]", "[\"\\x\"]",
      "[\"abc", "[\"abcdefgh\"]", "[\"abcdefghi\"]", "[\"abcdefg\\\"\"]", "[\"a\\u0000b\"]",
      "[\"abcdefghijklmnop\\n\"]", "[\"abcdefghijklmnop\x01\"]", "[\"\x7F\"]", "[\"\xC3\xA9\"]",
      "[\"abcdefghijkl\xC3\xA9\"]", "[\"\xC3\"]", "[\"\xED\xA0\x80\"]", "{\"k\":\"v\",\"k\":\"w\"}",
      "{\"\":0}", "[[[[[[[[1]]]]]]]]", "[1,[2,[3,{\"a\":[4]}]]]", "1", "-", "\"a\"", "true", "nul", "[",
      "]", "{", "\"", "", " ", "\xEF\xBB\xBF[]", "[1]\x00", "[\"a\"\t,\t\"b\"]", "{\"a\"\t:\t1}",
  };
  for (const char *t : texts) check_text(t, t);
  check_text("text ending in a NUL", std::string("[1]\0", 4));
  check_text("NUL in a string", std::string("[\"a\0\"]", 6));
}

// Tokens on the edges where the index hands over from one 64-byte block, or
// one 1 KiB chunk, to the next: each piece put at every offset around them.
TEST(TapeCorpus, EveryRoadOverIndexEdges) {
  const std::string pieces[] = {
      "\"abc\\\"d\\\\\"",  // escaped quote and backslash
      "\"\\ud83d\\ude00\"",    // a surrogate pair: two backslashes in one escape
      "\"\\u00e9x\"",
      "-12.5e+3",
      "12345678901234567890",
      "true",
      "null",
      "\"\xC3\xA9\"",
      "\"\xC3\"",          // a sequence cut short by the quote
      "\"\xE2\x82\"",
      "\"\xF0\x9F\x98\"",
      "\"\xC3\xA9\xFF\"",  // a byte that no sequence holds
      "\"\xF0" "000\"",      // a lead cut short by ASCII, found by fuzz_tape
      "\"\xE2" "0\"",
      "\"\x7F\"",
      "\"a\x01b\"",  // a control byte: no JSON
      "\"\\x\"",    // an invalid escape
      "\"unterminated",
      "1.2.3",        // taken only where numbers go unchecked
      "\t1",
      "tru",
  };
  // Dense filler, so that the index is the suited way too.
  std::string filler;
  while (filler.size() < 2200) filler += "\"ab\",1,";
  for (const std::string &piece : pieces)
    for (size_t edge : {size_t{64}, size_t{1024}, size_t{2048}})
      for (size_t at = edge - 14; at <= edge + 2; ++at) {
        const std::string head = "[" + filler.substr(0, at - 1);
        // The filler is cut back to a comma, and blanks move the piece to `at`.
        const size_t comma = head.rfind(',');
        const std::string text = head.substr(0, comma + 1) + std::string(at - comma - 1, ' ') + piece + "]";
        check_text("piece " + piece + " at " + std::to_string(at), text);
      }
  // Chunks that hold no token: a long gap, and a string longer than a chunk.
  check_text("long gap", "[1," + std::string(3000, ' ') + "2]");
  check_text("long string", "[\"" + std::string(3000, 'x') + "\",1]");
}

// Mutations near the structure of real documents: a byte replaced by one of
// JSON's own, a byte removed, or the text cut short.
TEST(TapeCorpus, EveryRoadOverMutatedBenchmarkFiles) {
  const fs::path dir = fs::path(VOZAREZAZ_TESTDATA) / "json";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no JSON benchmark files in " << dir;
  const std::string replacements = "\"\\,:[]{}0-.eE+ \t\nx\x01\xC3\xFF";
  std::mt19937_64 random(20270102);
  for (const char *file : {"twitter.json", "citm_catalog.json", "canada.json", "gsoc-2018.json"}) {
    const std::string original = read_file(dir / file);
    ASSERT_FALSE(original.empty()) << file;
    check_text(file, original);
    for (int m = 0; m < 40; ++m) {
      std::string text = original;
      const size_t at = random() % text.size();
      const int how = static_cast<int>(random() % 4);
      if (how == 0)
        text.erase(at, 1);
      else if (how == 1)
        text.resize(at);
      else
        text[at] = replacements[random() % replacements.size()];
      check_text(std::string(file) + " mutation " + std::to_string(m) + " at " + std::to_string(at), text);
    }
  }
}

}  // namespace
