// The words that resolve to something other than a string, written once:
// each schema and truth reader takes the rows it reads, in the spellings it
// accepts, packed for comparison as one integer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scalar/scalar_class.h"
#include "vozarezaz.h"

// Who reads a row.
enum : uint8_t {
  ZRN_WORD_CORE12 = 1,    // the YAML 1.2 core schema
  ZRN_WORD_COMPAT11 = 2,  // the YAML 1.1 compatibility schema
  ZRN_WORD_TRUE = 4,      // the truth readers, as a true word
};

// Spellings of a row a reader accepts.
enum : uint8_t {
  ZRN_SPELL_LOWER = 1,    // "true"
  ZRN_SPELL_CAPITAL = 2,  // "True"
  ZRN_SPELL_UPPER = 4,    // "TRUE"
  ZRN_SPELL_ALL = 7,
};

struct zrn_word_row {
  const char *lower;   // the word in lower case, at most 8 bytes
  zarnel_tag_id tag;   // what a schema resolves it to
  uint8_t readers;     // ZRN_WORD_* bits
};

// The order is the order readers try the rows in: the 1.2 words first.
inline constexpr zrn_word_row k_word_rows[] = {
    {"null", ZARNEL_TAG_NULL, ZRN_WORD_CORE12 | ZRN_WORD_COMPAT11},
    {"true", ZARNEL_TAG_BOOL, ZRN_WORD_CORE12 | ZRN_WORD_COMPAT11 | ZRN_WORD_TRUE},
    {"false", ZARNEL_TAG_BOOL, ZRN_WORD_CORE12 | ZRN_WORD_COMPAT11},
    {"y", ZARNEL_TAG_BOOL, ZRN_WORD_COMPAT11 | ZRN_WORD_TRUE},
    {"n", ZARNEL_TAG_BOOL, ZRN_WORD_COMPAT11},
    {"yes", ZARNEL_TAG_BOOL, ZRN_WORD_COMPAT11 | ZRN_WORD_TRUE},
    {"no", ZARNEL_TAG_BOOL, ZRN_WORD_COMPAT11},
    {"on", ZARNEL_TAG_BOOL, ZRN_WORD_COMPAT11 | ZRN_WORD_TRUE},
    {"off", ZARNEL_TAG_BOOL, ZRN_WORD_COMPAT11},
    {"~", ZARNEL_TAG_NULL, ZRN_WORD_COMPAT11},
    {"=", ZARNEL_TAG_VALUE, ZRN_WORD_COMPAT11},
    {"<<", ZARNEL_TAG_MERGE, ZRN_WORD_COMPAT11},
};

// One spelling of a row.
struct zrn_spelling {
  uint64_t word;      // its bytes packed by zrn_word
  size_t len;         // its bytes
  zarnel_tag_id tag;  // the row's tag
};

// Writes the distinct spellings of row among `spells` to out (when not null)
// and returns how many there are; "y" capitalised and in upper case is one.
constexpr size_t zrn_spell(const zrn_word_row &row, uint8_t spells, zrn_spelling *out) {
  size_t len = 0;
  while (row.lower[len]) ++len;
  zrn_spelling made[3]{};
  size_t count = 0;
  for (uint8_t spell : {ZRN_SPELL_LOWER, ZRN_SPELL_CAPITAL, ZRN_SPELL_UPPER}) {
    if (!(spells & spell)) continue;
    char text[8]{};
    for (size_t i = 0; i < len; ++i) {
      const char c = row.lower[i];
      const bool raise = spell == ZRN_SPELL_UPPER || (spell == ZRN_SPELL_CAPITAL && i == 0);
      text[i] = raise && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    const zrn_spelling s{zrn_word(text, len), len, row.tag};
    bool seen = false;
    for (size_t i = 0; i < count; ++i) seen = seen || made[i].word == s.word;
    if (!seen) made[count++] = s;
  }
  for (size_t i = 0; out && i < count; ++i) out[i] = made[i];
  return count;
}

// The spellings of every row `reader` reads, row by row in table order.
template <uint8_t reader, uint8_t spells>
constexpr auto zrn_spellings() {
  constexpr size_t n = [] {
    size_t total = 0;
    for (const zrn_word_row &row : k_word_rows)
      if (row.readers & reader) total += zrn_spell(row, spells, nullptr);
    return total;
  }();
  std::array<zrn_spelling, n> out{};
  size_t at = 0;
  for (const zrn_word_row &row : k_word_rows)
    if (row.readers & reader) at += zrn_spell(row, spells, out.data() + at);
  return out;
}

// The tag of the spelling that is word (packed) of len bytes, or `none`.
template <size_t n>
inline zarnel_tag_id zrn_spelling_tag(const std::array<zrn_spelling, n> &spellings, uint64_t word, size_t len,
                                      zarnel_tag_id none) noexcept {
  for (const zrn_spelling &s : spellings)
    if (s.len == len && s.word == word) return s.tag;
  return none;
}
