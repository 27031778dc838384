// What a line is, before anyone parses it: its class, its one-line shape and
// the first-line run of a plain scalar.
#pragma once

#include <cstdint>

#include "text/charclass.h"
#include "text/kernels.h"

enum : uint16_t {
  ZRN_LINE_BLANK = 0x01,      // only spaces and tabs up to the end of the line
  ZRN_LINE_COMMENT = 0x02,    // first non-space byte is '#'
  ZRN_LINE_DOC_START = 0x04,  // "---" in column 0, then the end of the line or a blank
  ZRN_LINE_DOC_END = 0x08,    // "..." in column 0, then the end of the line or a blank
  ZRN_LINE_DIRECTIVE = 0x10,  // '%' in column 0
  ZRN_LINE_TAB = 0x20,        // the first non-space byte is a tab
};

// One line, or the rest of one. The indentation is 32 bits wide: a line may
// be indented by more than 65535 spaces and must not wrap.
struct zrn_line {
  uint32_t start;
  uint32_t end;     // the line break or the end of the text
  uint32_t indent;  // first non-space offset - start
  uint16_t flags;
  uint8_t first;  // byte at the first non-space offset; 0 for a blank line
};

enum : unsigned {
  ZRN_PLAIN_END = 0,      // end of the text
  ZRN_PLAIN_BREAK = 1,    // a line break
  ZRN_PLAIN_COMMENT = 2,  // " #"
  ZRN_PLAIN_KEY = 3,      // ": ": the run is an implicit key
  ZRN_PLAIN_FLOW = 4,     // a flow indicator, in flow context
};

// Bytes that, leading a line, may give it flags: anywhere, or in column 0 only.
constexpr uint8_t ZRN_LEAD_ANYWHERE = 1;
constexpr uint8_t ZRN_LEAD_COLUMN0 = 2;
struct zrn_line_lead_table {
  uint8_t bits[256];
  constexpr zrn_line_lead_table() : bits{} {
    for (unsigned c = 0; c < 256; ++c) {
      // A tab, a comment; a directive, a document marker's '-' or '.'.
      if (c == '\t' || zrn_cc(c, ZRN_CC_COMMENT)) bits[c] = ZRN_LEAD_ANYWHERE;
      if (zrn_cc(c, ZRN_CC_DIRECTIVE) || c == '-' || c == '.') bits[c] = ZRN_LEAD_COLUMN0;
    }
  }
};
inline constexpr zrn_line_lead_table k_line_lead{};

// The class of a line that is blank or whose lead byte may give it flags.
void zrn_scan_line_flagged(const char *text, uint32_t start, const zrn_line_facts *facts,
                           zrn_line *out) noexcept;

// Inline: nearly every line is plain content, told by its lead byte alone.
inline void zrn_scan_line_f(const char *text, uint32_t start, const zrn_line_facts *facts,
                            zrn_line *out) noexcept {
  const uint32_t b = facts->first_nonspace;
  const uint8_t may_flag = b == start ? ZRN_LEAD_ANYWHERE | ZRN_LEAD_COLUMN0 : ZRN_LEAD_ANYWHERE;
  if (b >= facts->line_end || (k_line_lead.bits[static_cast<unsigned char>(text[b])] & may_flag)) {
    zrn_scan_line_flagged(text, start, facts, out);
    return;
  }
  const unsigned char c = static_cast<unsigned char>(text[b]);
  out->start = start;
  out->end = facts->line_end;
  out->indent = b - start;
  out->flags = 0;
  out->first = c;
}

// The run of a plain scalar from start to its first stop, trailing blanks
// trimmed: end in the high 32 bits, start in the low 32 bits.
uint64_t zrn_scan_plain(const char *text, uint64_t size, uint32_t start, int in_flow,
                        unsigned *stop) noexcept;

inline uint32_t zrn_run_start(uint64_t run) noexcept {
  return static_cast<uint32_t>(run);
}
inline uint32_t zrn_run_end(uint64_t run) noexcept {
  return static_cast<uint32_t>(run >> 32);
}

// Bytes that can begin an implicit key: any printable byte but the indicators
// that cannot start one, and every byte of a multi-byte character.
struct zrn_key_start_table {
  uint8_t bits[256];
  constexpr zrn_key_start_table() : bits{} {
    for (unsigned c = 0; c < 256; ++c) bits[c] = zrn_cc_key_start(c);
  }
};
inline constexpr zrn_key_start_table k_key_start{};

// 1 when c can begin an implicit key.
inline int zrn_scan_is_key_start(unsigned char c) noexcept {
  return k_key_start.bits[c];
}

