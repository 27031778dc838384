// The grammar's byte classes, built once at compile time. The engine's and
// the emitter's byte tables of YAML text are derived from them, so that what
// may start a plain scalar or a key is written in one place.
#pragma once

#include <cstdint>

enum : uint32_t {
  ZRN_CC_BLANK = 1u << 0,          // space, tab
  ZRN_CC_BREAK = 1u << 1,          // LF, CR
  ZRN_CC_PRINT = 1u << 2,          // the ASCII printable bytes: tab, LF, CR, 0x20-0x7E
  ZRN_CC_HIGH = 1u << 3,           // 0x80-0xFF, the bytes of multi-byte characters
  ZRN_CC_DIGIT = 1u << 4,          // 0-9
  ZRN_CC_ALPHA = 1u << 5,          // A-Z, a-z
  ZRN_CC_HEX = 1u << 6,            // 0-9, A-F, a-f
  ZRN_CC_INDICATOR = 1u << 7,      // every indicator: - ? : , [ ] { } # & * ! | > ' " % @ `
  ZRN_CC_FLOW = 1u << 8,           // the flow indicators: , [ ] { }
  ZRN_CC_FLOW_OPEN = 1u << 9,      // [ {
  ZRN_CC_SAFE_LEAD = 1u << 10,     // - ? : start a plain scalar when a safe byte follows
  ZRN_CC_PROPERTY = 1u << 11,      // ! & (a tag, an anchor)
  ZRN_CC_ALIAS = 1u << 12,         // *
  ZRN_CC_QUOTE = 1u << 13,         // ' "
  ZRN_CC_BLOCK_SCALAR = 1u << 14,  // | >
  ZRN_CC_COMMENT = 1u << 15,       // #
  ZRN_CC_DIRECTIVE = 1u << 16,     // %
};

// Indicators that begin a node of another kind which may still be an
// implicit key: properties, aliases, quoted scalars, flow collections.
constexpr uint32_t ZRN_CC_KEY_NODE = ZRN_CC_PROPERTY | ZRN_CC_ALIAS | ZRN_CC_QUOTE | ZRN_CC_FLOW_OPEN;

struct zrn_byte_classes {
  uint32_t of[256];  // the ZRN_CC_* bits of each byte
};

constexpr zrn_byte_classes zrn_make_byte_classes() {
  zrn_byte_classes t{};
  auto add = [&t](const char *members, uint32_t bits) {
    for (const char *p = members; *p; ++p) t.of[static_cast<unsigned char>(*p)] |= bits;
  };
  add(" \t", ZRN_CC_BLANK);
  add("\n\r", ZRN_CC_BREAK);
  add("\t\n\r", ZRN_CC_PRINT);
  for (unsigned c = 0x20; c <= 0x7E; ++c) t.of[c] |= ZRN_CC_PRINT;
  for (unsigned c = 0x80; c <= 0xFF; ++c) t.of[c] |= ZRN_CC_HIGH;
  add("0123456789", ZRN_CC_DIGIT | ZRN_CC_HEX);
  add("abcdefABCDEF", ZRN_CC_HEX);
  add("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", ZRN_CC_ALPHA);
  add("-?:,[]{}#&*!|>'\"%@`", ZRN_CC_INDICATOR);
  add(",[]{}", ZRN_CC_FLOW);
  add("[{", ZRN_CC_FLOW_OPEN);
  add("-?:", ZRN_CC_SAFE_LEAD);
  add("!&", ZRN_CC_PROPERTY);
  add("*", ZRN_CC_ALIAS);
  add("'\"", ZRN_CC_QUOTE);
  add("|>", ZRN_CC_BLOCK_SCALAR);
  add("#", ZRN_CC_COMMENT);
  add("%", ZRN_CC_DIRECTIVE);
  return t;
}

inline constexpr zrn_byte_classes zrn_byte_class = zrn_make_byte_classes();

// Whether byte c is in any of the classes of mask; usable in constant expressions.
constexpr bool zrn_cc(unsigned c, uint32_t mask) noexcept {
  return (zrn_byte_class.of[c & 0xFF] & mask) != 0;
}

// A printable byte other than a blank or a break, or a byte of a multi-byte
// character: what may stand inside a plain scalar or a name.
constexpr bool zrn_cc_nonblank(unsigned c) noexcept {
  return zrn_cc(c, ZRN_CC_HIGH) || (zrn_cc(c, ZRN_CC_PRINT) && !zrn_cc(c, ZRN_CC_BLANK | ZRN_CC_BREAK));
}

// Whether c may begin an implicit key: a plain scalar's first byte, or an
// indicator that begins a key node of another kind, or the explicit key's '?'.
constexpr bool zrn_cc_key_start(unsigned c) noexcept {
  return zrn_cc_nonblank(c) && (!zrn_cc(c, ZRN_CC_INDICATOR) || zrn_cc(c, ZRN_CC_KEY_NODE) || c == '?');
}

// An indicator that never begins a plain scalar (the safe leads do, when a
// safe byte follows them).
constexpr bool zrn_cc_refuses_plain(unsigned c) noexcept {
  return zrn_cc(c, ZRN_CC_INDICATOR) && !zrn_cc(c, ZRN_CC_SAFE_LEAD);
}

// Where the scan of a plain scalar stops to look closer: a break, a comment's
// '#', a ':', and in flow context the flow indicators too.
constexpr bool zrn_cc_plain_stop(unsigned c, bool in_flow) noexcept {
  return zrn_cc(c, ZRN_CC_BREAK | ZRN_CC_COMMENT | (in_flow ? uint32_t{ZRN_CC_FLOW} : 0u)) || c == ':';
}
