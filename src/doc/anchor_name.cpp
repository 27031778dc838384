// Anchor names: the characters an anchor or alias runs over when read.
#include "doc/anchor_name.h"

#include "text/utf8_validate.h"

namespace {

// The code point of the well-formed sequence at t[i], and its length in *n.
uint32_t decode(const unsigned char *t, uint64_t i, unsigned *n) noexcept {
  const unsigned char c = t[i];
  if (c < 0x80) {
    *n = 1;
    return c;
  }
  if (c < 0xE0) {
    *n = 2;
    return (uint32_t{c} & 0x1F) << 6 | (t[i + 1] & 0x3F);
  }
  if (c < 0xF0) {
    *n = 3;
    return (uint32_t{c} & 0x0F) << 12 | uint32_t{t[i + 1] & 0x3Fu} << 6 | (t[i + 2] & 0x3F);
  }
  *n = 4;
  return (uint32_t{c} & 0x07) << 18 | uint32_t{t[i + 1] & 0x3Fu} << 12 | uint32_t{t[i + 2] & 0x3Fu} << 6 |
         (t[i + 3] & 0x3F);
}

bool anchor_char(uint32_t cp) noexcept {
  switch (cp) {
    case ',':
    case '[':
    case ']':
    case '{':
    case '}':
    case 0x2028:  // line and paragraph separators end lines on input
    case 0x2029:
    case 0xFEFF:
      return false;
    default:
      break;
  }
  return (cp > 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

}  // namespace

bool zrn_anchor_name_ok(const char *text, uint64_t len) noexcept {
  if (!text || !len || !zrn_utf8_validate(text, len, nullptr, 0)) return false;
  // An alias whose name ends in ':' reads as an alias and a ':' in flow
  // collections and before a key's ':'.
  if (text[len - 1] == ':') return false;
  const auto *t = reinterpret_cast<const unsigned char *>(text);
  for (uint64_t i = 0; i < len;) {
    unsigned n;
    if (!anchor_char(decode(t, i, &n))) return false;
    i += n;
  }
  return true;
}
