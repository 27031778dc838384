#include "core/error.h"
#include "engine/chartype.h"
#include "engine/finish.h"
#include "vozarezaz.h"

namespace {

// Escapes that stand for one byte; 0 where the escape is something else.
struct single_escapes {
  char v[256];
};

constexpr single_escapes build_single_escapes() {
  single_escapes t{};
  const char *from = "0abt\tnvfre \"/\\";
  const char *to = "\0\a\b\t\t\n\v\f\r\x1b \"/\\";
  for (int i = 0; from[i]; ++i) t.v[static_cast<unsigned char>(from[i])] = to[i] ? to[i] : '\x7f';
  return t;
}

// '\0' decodes to byte 0, which the table cannot hold as itself: 0x7F marks it.
constexpr single_escapes k_single_escapes = build_single_escapes();

int hex_value(unsigned char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text[at]; 0 or the escape error with *bad set.
unsigned read_hex(const char *text, uint32_t at, uint32_t end, int digits, uint32_t backslash,
                  uint32_t *value, uint64_t *bad) noexcept {
  uint32_t v = 0;
  for (int k = 0; k < digits; ++k) {
    if (at + k >= end) {
      *bad = backslash;
      return ZRN_ERR_ESCAPE;
    }
    int h = hex_value(static_cast<unsigned char>(text[at + k]));
    if (h < 0) {
      *bad = at + k;
      return ZRN_ERR_ESCAPE;
    }
    v = (v << 4) | static_cast<uint32_t>(h);
  }
  *value = v;
  return 0;
}

void put_utf8(zrn_textbuf *out, uint32_t cp) noexcept {
  char b[4];
  uint64_t n;
  if (cp < 0x80) {
    b[0] = static_cast<char>(cp);
    n = 1;
  } else if (cp < 0x800) {
    b[0] = static_cast<char>(0xC0 | (cp >> 6));
    b[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    b[0] = static_cast<char>(0xE0 | (cp >> 12));
    b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    b[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    b[0] = static_cast<char>(0xF0 | (cp >> 18));
    b[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    b[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    b[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  zrn_textbuf_put(out, b, n);
}

// A numeric escape at text[i] (the letter after the backslash); advances *i
// past its digits. Surrogates must come as a \u pair; nothing above U+10FFFF.
unsigned numeric_escape(const char *text, uint32_t *i, uint32_t end, uint32_t backslash, zrn_textbuf *out,
                        uint64_t *bad) noexcept {
  char letter = text[*i];
  int digits = letter == 'x' ? 2 : letter == 'u' ? 4 : 8;
  uint32_t cp = 0;
  if (unsigned err = read_hex(text, *i + 1, end, digits, backslash, &cp, bad)) return err;
  *i += 1 + static_cast<uint32_t>(digits);
  if (letter == 'u' && cp >= 0xD800 && cp <= 0xDBFF) {
    uint32_t low = 0;
    uint64_t ignored = 0;
    if (*i + 1 < end && text[*i] == '\\' && text[*i + 1] == 'u' &&
        read_hex(text, *i + 2, end, 4, *i, &low, &ignored) == 0 && low >= 0xDC00 && low <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      *i += 6;
    } else {
      *bad = backslash;
      return ZRN_ERR_ESCAPE;
    }
  } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    *bad = backslash;
    return ZRN_ERR_ESCAPE;
  }
  put_utf8(out, cp);
  return 0;
}

uint32_t skip_blanks(const char *text, uint32_t i, uint32_t end) noexcept {
  while (i < end && zrn_is_blank(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

// Past one line break at text[i] (LF, CRLF or a lone CR).
uint32_t skip_break(const char *text, uint32_t i, uint32_t end) noexcept {
  if (text[i] == '\r' && i + 1 < end && text[i + 1] == '\n') return i + 2;
  return i + 1;
}

// From a line break at text[i]: past it, past every following line that
// holds only blanks, and past the leading blanks of the next line. *count
// receives the number of breaks.
uint32_t skip_break_run(const char *text, uint32_t i, uint32_t end, int *count) noexcept {
  int n = 0;
  for (;;) {
    i = skip_break(text, i, end);
    ++n;
    i = skip_blanks(text, i, end);
    if (i >= end || !zrn_is_break(static_cast<unsigned char>(text[i]))) break;
  }
  *count = n;
  return i;
}

}  // namespace

unsigned finish_double_body(const char *text, uint32_t start, uint32_t end, int fold, zrn_textbuf *out,
                            uint64_t *bad) noexcept {
  uint64_t protected_len = out->len;
  uint32_t i = start;
  while (i < end) {
    // Copy the run of ordinary bytes in one go.
    uint32_t run = i;
    while (run < end && text[run] != '\\' && !(fold && zrn_is_break(static_cast<unsigned char>(text[run]))))
      ++run;
    zrn_textbuf_put(out, text + i, run - i);
    i = run;
    if (i >= end) break;
    if (text[i] == '\\') {
      uint32_t backslash = i;
      if (i + 1 >= end) {
        *bad = backslash;
        return ZRN_ERR_ESCAPE;
      }
      unsigned char c = static_cast<unsigned char>(text[i + 1]);
      if (char simple = k_single_escapes.v[c]) {
        zrn_textbuf_byte(out, simple == '\x7f' ? '\0' : simple);
        i += 2;
      } else if (c == 'N' || c == '_' || c == 'L' || c == 'P') {
        const char *utf8 = c == 'N'   ? "\xC2\x85"
                           : c == '_' ? "\xC2\xA0"
                           : c == 'L' ? "\xE2\x80\xA8"
                                      : "\xE2\x80\xA9";
        zrn_textbuf_put(out, utf8, c == 'N' || c == '_' ? 2 : 3);
        i += 2;
      } else if (c == 'x' || c == 'u' || c == 'U') {
        i += 1;
        if (unsigned err = numeric_escape(text, &i, end, backslash, out, bad)) return err;
      } else if (zrn_is_break(c)) {
        // An escaped break joins the lines; empty lines after it still count.
        int breaks = 0;
        i = skip_break_run(text, i + 1, end, &breaks);
        zrn_textbuf_fill(out, '\n', static_cast<uint64_t>(breaks - 1));
      } else {
        *bad = backslash;
        return ZRN_ERR_ESCAPE;
      }
      protected_len = out->len;
      continue;
    }
    // A raw line break of a multi-line scalar: trailing blanks go, the break folds.
    int breaks = 0;
    i = skip_break_run(text, i, end, &breaks);
    while (out->len > protected_len && !out->dropped &&
           zrn_is_blank(static_cast<unsigned char>(out->data[out->len - 1])))
      --out->len;
    zrn_fold_break(out, breaks);
  }
  return out->dropped ? unsigned{ZRN_ERR_NOMEM} : 0u;
}

extern "C" int zrn_finish_double_into(const char *text, unsigned start, unsigned end, char *dst,
                                      unsigned dst_cap, unsigned *out_len) {
  if (!text || !out_len || start > end || (!dst && dst_cap > 0)) return ZARNEL_ERR_ARGUMENT;
  zrn_textbuf out = zrn_textbuf_fixed(dst, dst_cap);
  uint64_t bad = 0;
  unsigned err = finish_double_body(text, start, end, 0, &out, &bad);
  uint64_t need = out.len + out.dropped;
  *out_len = need > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(need);
  if (err == ZRN_ERR_ESCAPE) return ZARNEL_ERR_PARSE;
  if (err == ZRN_ERR_NOMEM) return ZARNEL_ERR_NOMEM;
  return ZARNEL_OK;
}
