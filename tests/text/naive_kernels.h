// Byte-at-a-time references for the text kernels and the UTF-8 validator,
// written from the contracts alone; the tests and the fuzzer compare every
// kernel table against them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/kernels.h"

namespace naive {

// Plain char may be signed, and a byte such as 0xE2 would then compare as negative; all the
// references read bytes through here.
inline unsigned char at(std::string_view s, size_t i) {
  return static_cast<unsigned char>(s[i]);
}

inline ptrdiff_t find(std::string_view s, unsigned char c) {
  for (size_t i = 0; i < s.size(); ++i)
    if (at(s, i) == c) return static_cast<ptrdiff_t>(i);
  return -1;
}

// The bound is written as i + 2 < size because size - 2 would wrap around for texts shorter than
// two bytes.
inline ptrdiff_t find3(std::string_view s, unsigned char c1, unsigned char c2, unsigned char c3) {
  for (size_t i = 0; i + 2 < s.size(); ++i)
    if (at(s, i) == c1 && at(s, i + 1) == c2 && at(s, i + 2) == c3) return static_cast<ptrdiff_t>(i);
  return -1;
}

inline size_t count(std::string_view s, unsigned char c) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) n += at(s, i) == c;
  return n;
}

// Returns -1 for an empty text as well as for one made up of c alone.
inline ptrdiff_t find_not(std::string_view s, unsigned char c) {
  for (size_t i = 0; i < s.size(); ++i)
    if (at(s, i) != c) return static_cast<ptrdiff_t>(i);
  return -1;
}

// The parameter is a reference to an array of exactly 256 entries, so a byte value is always a
// valid index.
inline ptrdiff_t find_in_set(std::string_view s, const bool (&member)[256]) {
  for (size_t i = 0; i < s.size(); ++i)
    if (member[at(s, i)]) return static_cast<ptrdiff_t>(i);
  return -1;
}

// escaped tells whether an escape was passed before the scan stopped, and it is meaningful even
// when index is -1.
struct QuoteResult {
  ptrdiff_t index;
  int escaped;
};

// Finds the closing quote. Backslash escapes count only for the double quote and doubling only for
// the single quote; with another q the first match ends the scan. For "it''s'" and a single quote,
// the pair at 2 and 3 is skipped and the result is index 5 with escaped 1.
inline QuoteResult quote_scan(std::string_view s, unsigned char q) {
  int escaped = 0;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = at(s, i);
    if (q == '"' && c == '\\') {
      escaped = 1;
      // If the backslash is the last byte, i ends at size + 1; the loop condition still stops
      // there and the result is -1.
      i += 2;
    } else if (q == '\'' && c == '\'' && i + 1 < s.size() && at(s, i + 1) == '\'') {
      escaped = 1;
      i += 2;
    } else if (c == q) {
      return {static_cast<ptrdiff_t>(i), escaped};
    } else {
      ++i;
    }
  }
  return {-1, escaped};
}

// non_ascii and control are flags that stay at 1 once set, while the other fields count
// occurrences.
inline zrn_scan_stats scan_stats(std::string_view s) {
  zrn_scan_stats st{};
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = at(s, i);
    if (c >= 0x80) {
      st.non_ascii = 1;
      continue;
    }
    switch (c) {
      case '\n':
        st.newlines++;
        break;
      case ',':
        st.commas++;
        break;
      case '-':
        st.dashes++;
        break;
      case ':':
        st.colons++;
        break;
      case '[':
        st.brackets++;
        break;
      case '{':
        st.braces++;
        break;
      case '"':
        st.double_quotes++;
        break;
      case '\'':
        st.single_quotes++;
        break;
      case '|':
        st.pipes++;
        break;
      case '&':
        st.ampersands++;
        break;
      default:
        break;
    }
    // DEL counts as a control, but tab, line feed and carriage return do not.
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) st.control = 1;
  }
  return st;
}

// Unlike the control flag in scan_stats, tab and line breaks are hits here and DEL is not.
inline ptrdiff_t qbc_find(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = at(s, i);
    if (c == '"' || c == '\\' || c < 0x20) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

inline bool gate_ok(unsigned char c) {
  return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0x7E);
}

inline int gate_scan(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (!gate_ok(at(s, i))) return 1;
  return 0;
}

// The offsets count from the start of s, not from pos, and keep the order pos <= first_nonspace <=
// first_mark <= line_end. For "  k: v\n" from 0 they are 2, 3 and 6. Without a mark, first_mark
// equals line_end and has_mark is 0. Only spaces are skipped, so a tab counts as nonspace.
inline zrn_line_facts line_facts(std::string_view s, size_t pos) {
  size_t end = pos;
  while (end < s.size() && at(s, end) != '\n' && at(s, end) != '\r') ++end;
  size_t nonspace = pos;
  while (nonspace < end && at(s, nonspace) == ' ') ++nonspace;
  size_t mark = nonspace;
  while (mark < end && at(s, mark) != ':' && at(s, mark) != '#') ++mark;
  return {static_cast<uint32_t>(end), static_cast<uint32_t>(nonspace), static_cast<uint32_t>(mark),
          mark < end ? 1u : 0u};
}

// Classifies bytes without tracking strings, so a 't' inside quotes is still a scalar start. For
// {"a":1} the quotes are 0x0A, the structurals 0x51, the scalar starts 0x20 and valid 0x7F.
inline zrn_json_chunk json_chunk(std::string_view s) {
  zrn_json_chunk m{};
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = at(s, i);
    uint32_t bit = 1u << (i % 32);
    m.valid |= bit;
    if (c == '"')
      m.quotes |= bit;
    else if (c == '\\')
      m.backslashes |= bit;
    else if (c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}')
      m.structurals |= bit;
    else if (c == '-' || (c >= '0' && c <= '9') || c == 'f' || c == 'n' || c == 't')
      m.scalar_starts |= bit;
    else if (c < 0x20)
      m.controls |= bit;
  }
  return m;
}

// The structural indexers, one byte at a time: a backslash escapes the next
// byte wherever it stands, and unescaped quotes toggle the in-string state.
struct Stage1 {
  std::vector<uint32_t> positions;
  std::vector<zrn_json_block_masks> blocks;
  uint8_t flags = 0;
  // False when the text ends inside a string.
  bool closed = true;
};

// Only opening quotes and operators outside strings are structural; a closing quote is not. For
// {"a\"":1} the quote at 4 is escaped and the one at 5 closes, so the positions are 0, 1, 6 and 8.
inline Stage1 json_stage1(std::string_view s) {
  Stage1 r;
  bool in_string = false, escape_next = false;
  for (size_t i = 0; i < s.size(); ++i) {
    // The first byte opens block 0, so back() below has an element; an empty text yields no
    // blocks.
    if (i % 64 == 0) r.blocks.push_back({});
    zrn_json_block_masks &m = r.blocks.back();
    uint64_t bit = uint64_t{1} << (i % 64);
    unsigned char c = at(s, i);
    bool escaped = escape_next;
    // An escaped backslash does not escape in turn, so after two backslashes a quote is a real
    // one.
    escape_next = !escaped && c == '\\';
    bool is_operator = c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}';
    if (c == '"') m.quotes |= bit;
    if (c == '\\') {
      m.backslashes |= bit;
      r.flags |= ZRN_JSON_FLAG_BACKSLASH;
    }
    if (is_operator) m.operators |= bit;
    if (c < 0x20) {
      m.controls |= bit;
      if (in_string) r.flags |= ZRN_JSON_FLAG_CONTROL_IN_STRING;
    }
    bool structural = false;
    if (c == '"' && !escaped) {
      structural = !in_string;
      in_string = !in_string;
    } else if (is_operator && !in_string) {
      structural = true;
    }
    if (structural) {
      m.structural |= bit;
      r.positions.push_back(static_cast<uint32_t>(i));
    }
  }
  r.closed = !in_string;
  return r;
}

// UTF-8 decoding from the definitions: code point ranges per sequence length,
// with a fault reported at the first byte that rules the sequence out.
struct Utf8Result {
  bool valid;
  // 0 when the text is valid.
  size_t offset;
};

inline bool yaml_printable(uint32_t cp) {
  return cp == 0x09 || cp == 0x0A || cp == 0x0D || (cp >= 0x20 && cp <= 0x7E) || cp == 0x85 ||
         (cp >= 0xA0 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

inline Utf8Result utf8_validate(std::string_view s, bool printable) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = at(s, i);
    size_t length;
    uint32_t min;
    // Continuation bytes, 0xC0, 0xC1 and anything above 0xF4 cannot start a sequence, so the fault
    // is at the lead itself.
    if (b < 0x80)
      length = 1, min = 0;
    else if (b >= 0xC2 && b <= 0xDF)
      length = 2, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
      length = 3, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
      length = 4, min = 0x10000;
    else
      return {false, i};
    // Checked before the continuation bytes, so a sequence cut off by the end is reported at its
    // lead even if a later byte is wrong too.
    if (s.size() - i < length) return {false, i};
    // Keeps the payload bits of the lead: 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4.
    uint32_t cp = length == 1 ? b : b & (0xFFu >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
      unsigned char c = at(s, i + k);
      if ((c & 0xC0) != 0x80) return {false, i + k};
      cp = cp << 6 | (c & 0x3Fu);
      if (k == 1) {
        // The lead and the second byte already fix whether the code point
        // is overlong, a surrogate or beyond U+10FFFF.
        uint32_t lowest = cp << (6 * (length - 2)), highest = lowest | ((1u << (6 * (length - 2))) - 1);
        // lowest and highest bound what the remaining bytes could still give. E0 80 allows 0 to
        // 0x3F, below 0x800, so it is overlong; ED A0 allows 0xD800 to 0xD83F, all surrogates.
        if (highest < min || lowest > 0x10FFFF || (lowest >= 0xD800 && highest <= 0xDFFF))
          return {false, i + 1};
      }
    }
    // Four-byte code points are all printable, so they skip the test. The fault is reported at the
    // lead, unlike an ill-formed second byte.
    if (printable && length < 4 && !yaml_printable(cp)) return {false, i};
    i += length;
  }
  return {true, 0};
}

}  // namespace naive
