#include "json/json_unescape.h"

#include <cstring>

#include "json/json_lex.h"

namespace {

// What each one-letter escape stands for; 0 where the letter is none.
struct ju_letters {
  char v[256];
  constexpr ju_letters() : v{} {
    const char *letters = "\"\\/bfnrt";
    const char *meanings = "\"\\/\b\f\n\r\t";
    for (int i = 0; letters[i]; ++i) v[static_cast<unsigned char>(letters[i])] = meanings[i];
  }
};
constexpr ju_letters k_ju_letters{};

size_t ju_put_utf8(char *out, uint32_t cp) noexcept {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace

int64_t zrn_json_unescape(const char *text, size_t n, size_t first, char *out) noexcept {
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  std::memcpy(out, text, first);
  size_t i = first, o = first;
  while (i < n) {
    // Here i must stand on a backslash, which js_escape_length does not check itself; the caller's
    // first and the memchr below see to that.
    const size_t length = js_escape_length(p, n, i);
    if (length == 0) return -1;
    const unsigned char letter = p[i + 1];
    if (letter != 'u') {
      out[o++] = k_ju_letters.v[letter];
    } else {
      uint32_t cp = static_cast<uint32_t>(js_hex4(p, n, i + 2));
      if (length == 12) cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(js_hex4(p, n, i + 8)) - 0xDC00);
      o += ju_put_utf8(out + o, cp);
    }
    i += length;
    // The run up to the next escape, copied whole.
    const void *next = std::memchr(text + i, '\\', n - i);
    const size_t run = next ? static_cast<size_t>(static_cast<const char *>(next) - (text + i)) : n - i;
    std::memcpy(out + o, text + i, run);
    o += run;
    i += run;
  }
  return static_cast<int64_t>(o);
}
