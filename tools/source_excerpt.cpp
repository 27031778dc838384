#include "source_excerpt.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Longer lines are cut to this many characters around the column.
constexpr std::size_t k_line_budget = 100;
constexpr std::size_t k_context_before = 40;
constexpr std::string_view k_cut = "...";

// Length of the line break at text[i] (LF, CR, CRLF, and NEL, LS and PS,
// which the parser reads as line feeds), 0 when there is none.
std::size_t break_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  if (byte(i) == '\n') return 1;
  if (byte(i) == '\r') return byte(i + 1) == '\n' ? 2 : 1;
  if (byte(i) == 0xC2 && byte(i + 1) == 0x85) return 2;
  if (byte(i) == 0xE2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) return 3;
  return 0;
}

// Bytes of the UTF-8 character at text[i], 0 when it is ill-formed.
std::size_t character_length(std::string_view text, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  else
    return 0;
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  const unsigned char second = static_cast<unsigned char>(text[i + 1]);
  // Overlong forms, surrogates and code points past U+10FFFF.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

// The line's characters as byte offsets into it; false when ill-formed.
bool split_characters(std::string_view line, std::vector<std::size_t> &starts) {
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t length = character_length(line, i);
    if (length == 0) return false;
    starts.push_back(i);
    i += length;
  }
  return true;
}

// Where line number `line` starts, or npos past the end.
std::size_t line_start(std::string_view text, unsigned line) {
  std::size_t i = 0;
  for (unsigned current = 1; current < line; ++current) {
    while (i < text.size() && break_length(text, i) == 0) ++i;
    if (i == text.size()) return std::string_view::npos;
    i += break_length(text, i);
  }
  return i;
}

std::size_t line_end(std::string_view text, std::size_t start) {
  while (start < text.size() && break_length(text, start) == 0) ++start;
  return start;
}

// Terminal controls in the input are shown as '?' rather than sent to the terminal.
char shown(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u < 0x20 && c != '\t') || u == 0x7F ? '?' : c;
}

// UTF-16 and UTF-32 inputs, which the parser transcodes before it counts
// lines and columns: a byte-order mark of theirs, or a zero byte first or second.
bool is_wide_encoding(std::string_view text) {
  if (text.size() < 2) return false;
  const std::string_view head = text.substr(0, 2);
  return text[0] == '\0' || text[1] == '\0' || head == "\xFE\xFF" || head == "\xFF\xFE";
}

}  // namespace

bool make_source_excerpt(std::string_view text, unsigned line, unsigned column, source_excerpt &out) {
  if (line == 0 || column == 0 || is_wide_encoding(text)) return false;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // the parser's columns leave it out
  const std::size_t start = line_start(text, line);
  if (start == std::string_view::npos || start == text.size()) return false;
  const std::string_view whole = text.substr(start, line_end(text, start) - start);
  const std::size_t offset = column - 1;
  std::vector<std::size_t> starts;
  if (whole.empty() || offset > whole.size() || !split_characters(whole, starts)) return false;

  std::size_t caret_at = 0;  // the column as a character index
  while (caret_at < starts.size() && starts[caret_at] < offset) ++caret_at;
  std::size_t first = 0;
  std::size_t last = starts.size();
  if (starts.size() > k_line_budget) {
    // Near the line's end the window reaches back, so that it is always full.
    first = std::min(caret_at > k_context_before ? caret_at - k_context_before : 0,
                     starts.size() - k_line_budget);
    last = first + k_line_budget;
  }
  const auto byte_of = [&](std::size_t character) {
    return character < starts.size() ? starts[character] : whole.size();
  };

  out.line.clear();
  out.caret.clear();
  if (first > 0) {
    out.line += k_cut;
    out.caret.append(k_cut.size(), ' ');
  }
  for (std::size_t i = byte_of(first); i < byte_of(last); ++i) out.line += shown(whole[i]);
  if (last < starts.size()) out.line += k_cut;
  for (std::size_t c = first; c < caret_at; ++c) out.caret += whole[starts[c]] == '\t' ? '\t' : ' ';
  out.caret += '^';
  return true;
}
