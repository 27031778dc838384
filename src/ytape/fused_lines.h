// The fused recorder's reading of one line and of the one-line values it
// takes: where the line ends, how deep it stands, and whether a key or a
// value has a shape the recorder knows. Every test refuses what it is not
// sure the engine reads the same way.
#pragma once

#include <cstdint>
#include <cstring>

#include "text/kernels.h"

namespace fused {

// Eight bytes at text, little-endian, as one word.
inline uint64_t load8(const char *text) noexcept {
  uint64_t w;
  std::memcpy(&w, text, 8);
  return w;
}

constexpr uint64_t k_ones = 0x0101010101010101u, k_highs = 0x8080808080808080u;

// The high bit of each byte of w that is zero (exact: no borrow crosses a byte).
inline uint64_t zero_bytes(uint64_t w) noexcept {
  return ~(((w & ~k_highs) + ~k_highs) | w) & k_highs;
}

// The first byte at or after i that is not a space, before end.
inline uint64_t skip_spaces(const char *text, uint64_t i, uint64_t end) noexcept {
  for (; i + 8 <= end; i += 8) {
    const uint64_t others = ~zero_bytes(load8(text + i) ^ (k_ones * ' ')) & k_highs;
    if (others) return i + static_cast<uint64_t>(__builtin_ctzll(others) >> 3);
  }
  while (i < end && text[i] == ' ') ++i;
  return i;
}

// The first byte at or after i that is one of the stops (up to three; a
// stop given twice counts once), or end.
template <char A, char B, char C>
inline uint64_t next_of(const char *text, uint64_t i, uint64_t end) noexcept {
  for (; i + 8 <= end; i += 8) {
    const uint64_t w = load8(text + i);
    const uint64_t hits = zero_bytes(w ^ (k_ones * static_cast<unsigned char>(A))) |
                          zero_bytes(w ^ (k_ones * static_cast<unsigned char>(B))) |
                          zero_bytes(w ^ (k_ones * static_cast<unsigned char>(C)));
    if (hits) return i + static_cast<uint64_t>(__builtin_ctzll(hits) >> 3);
  }
  while (i < end && text[i] != A && text[i] != B && text[i] != C) ++i;
  return i;
}

inline uint64_t next_colon_or_hash(const char *text, uint64_t i, uint64_t end) noexcept {
  return next_of<':', '#', '#'>(text, i, end);
}

// The first line break at or after i, or size: most lines end within a
// few words; past those the vector kernels find the line feed and look for
// a carriage return before it.
inline uint64_t line_break(const char *text, uint64_t i, uint64_t size) noexcept {
  const uint64_t near = size - i > 32 ? i + 32 : size;
  const uint64_t found = next_of<'\n', '\r', '\r'>(text, i, near);
  if (found < near || near == size) return found;
  const zrn_text_kernels *kernels = zrn_text_active();
  const ptrdiff_t lf = kernels->find(text + near, size - near, '\n');
  const uint64_t end = lf < 0 ? size : near + static_cast<uint64_t>(lf);
  return kernels->contains(text + near, end - near, '\r') ? next_of<'\r', '\r', '\r'>(text, near, end) : end;
}

// One line of the text: its indentation, its content up to the line break
// (a CRLF is one break), and where the next line starts.
struct line {
  uint64_t start;   // first byte of the line
  uint64_t first;   // first byte that is not a space
  uint64_t end;     // end of the content, before the break
  uint64_t next;    // first byte of the next line
  uint32_t column;  // first - start
  bool blank;       // nothing but spaces
};

// Reads the line at start; false for a line the recorder does not take: a
// carriage return that is not part of a CRLF.
inline bool read_line(const char *text, uint64_t size, uint64_t start, line *out) noexcept {
  const uint64_t i = skip_spaces(text, start, size);
  out->start = start;
  out->first = i;
  out->column = static_cast<uint32_t>(i - start);
  const uint64_t end = line_break(text, i, size);
  out->end = end;
  out->blank = i == end;
  if (end == size || text[end] == '\n') {
    out->next = end == size ? size : end + 1;
    return true;
  }
  out->next = end + 2;
  return end + 1 < size && text[end + 1] == '\n';
}

inline bool is_blank(char c) noexcept {
  return c == ' ' || c == '\t';
}

// Bytes that may not begin a plain key or value here: every indicator but
// '-', which is taken when a non-blank follows, and the quotes, which the
// callers read themselves.
struct start_table {
  bool refused[256];
  constexpr start_table() : refused{} {
    for (const char *c = "!\"#%&'*,:>?@[]`{|}"; *c; ++c) refused[static_cast<unsigned char>(*c)] = true;
  }
};
constexpr start_table k_plain_start{};

inline bool plain_start_ok(const char *text, uint64_t at, uint64_t end) noexcept {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  if (k_plain_start.refused[c]) return false;
  if (c != '-') return true;
  return at + 1 < end && !is_blank(text[at + 1]) && text[at + 1] != '#';
}

// The end of a one-line plain scalar starting at from, before its comment
// and trailing blanks; 0 when a ": " or a final ':' makes it something else.
inline uint64_t plain_end(const char *text, uint64_t from, uint64_t end) noexcept {
  uint64_t stop = end;
  for (uint64_t i = next_colon_or_hash(text, from, end); i < end; i = next_colon_or_hash(text, i + 1, end)) {
    if (text[i] == ':' && (i + 1 == end || is_blank(text[i + 1]))) return 0;
    if (text[i] == '#' && is_blank(text[i - 1])) {
      stop = i;
      break;
    }
  }
  while (stop > from && is_blank(text[stop - 1])) --stop;
  return stop;
}

// Whether only blanks, then optionally a comment after a blank, follow at.
inline bool rest_is_comment(const char *text, uint64_t at, uint64_t end) noexcept {
  const uint64_t from = at;
  while (at < end && is_blank(text[at])) ++at;
  return at == end || (text[at] == '#' && at > from);
}

// Bytes of the anchor and alias names taken: printable ASCII that neither
// the engine nor a reader could take for an indicator.
struct name_table {
  bool ok[256];
  constexpr name_table() : ok{} {
    for (int c = 0x21; c < 0x7F; ++c) ok[c] = true;
    for (const char *c = ",[]{}:#&*!|>'\"%@`"; *c; ++c) ok[static_cast<unsigned char>(*c)] = false;
  }
};
constexpr name_table k_name{};

// The end of the name at from; from when there is none or a byte outside the
// table ends it before a blank or the line's end.
inline uint64_t name_end(const char *text, uint64_t from, uint64_t end) noexcept {
  uint64_t i = from;
  while (i < end && k_name.ok[static_cast<unsigned char>(text[i])]) ++i;
  return i < end && !is_blank(text[i]) ? from : i;
}

}  // namespace fused
