#include "text/text_cursor.h"

#include <cstring>

#include "text/kernels.h"

namespace {

// Length of the NEL, LS or PS at p[0, n), or 0.
unsigned unicode_break_at(const unsigned char *p, uint64_t n) noexcept {
  if (n >= 2 && p[0] == 0xC2 && p[1] == 0x85) return 2;
  if (n >= 3 && p[0] == 0xE2 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9)) return 3;
  return 0;
}

void advance_bytewise(zrn_text_cursor *c, const unsigned char *p, uint64_t n) noexcept {
  for (uint64_t i = 0; i < n;) {
    unsigned step = 1;
    const unsigned char b = p[i];
    const bool lf_after_cr = b == '\n' && c->after_cr;
    bool ends_line = (b == '\n' && !lf_after_cr) || b == '\r';
    if (!ends_line && (b == 0xC2 || b == 0xE2)) {
      step = unicode_break_at(p + i, n - i);
      ends_line = step != 0;
      if (!step) step = 1;
    }
    c->after_cr = b == '\r';
    i += step;
    if (ends_line) c->line++;
    if (ends_line || lf_after_cr) c->line_start = c->offset + i;
  }
  c->offset += n;
}

}  // namespace

void zrn_cursor_advance(zrn_text_cursor *c, const char *text, uint64_t n) noexcept {
  if (n == 0) return;
  const zrn_text_kernels *k = zrn_text_active();
  const size_t len = static_cast<size_t>(n);
  // Text with LF breaks only, the usual case, is counted by the kernel.
  const bool lf_only =
      !std::memchr(text, '\r', len) && !k->count_char(text, len, 0xC2) && !k->count_char(text, len, 0xE2);
  if (!lf_only) {
    advance_bytewise(c, reinterpret_cast<const unsigned char *>(text), n);
    return;
  }
  const size_t lines = k->count_char(text, len, '\n');
  if (lines) {
    size_t last = len - 1;
    while (text[last] != '\n') --last;
    // An LF right after a CR of the previous piece ends the same line.
    c->line += static_cast<uint32_t>(lines - (c->after_cr && text[0] == '\n'));
    c->line_start = c->offset + last + 1;
  }
  c->after_cr = false;
  c->offset += n;
}
