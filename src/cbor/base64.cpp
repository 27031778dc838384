// Base64 for the text of byte strings.
#include "cbor/base64.h"

#include <array>

namespace {

// Turns each three bytes into four characters of k_alphabet and back, with k_values as the inverse
// table. cbor_base64_size has to accept a text before cbor_base64_decode sees it: it rejects what
// is not base64 and gives the room the output needs, and the decoder checks neither again. Nothing
// is allocated or kept between calls.
constexpr char k_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for the alphabet, k_pad for '=', k_blank for what may stand between
// characters, k_bad for the rest.
constexpr uint8_t k_pad = 64, k_blank = 65, k_bad = 66;

constexpr std::array<uint8_t, 256> make_values() {
  std::array<uint8_t, 256> v{};
  // Set first, so bytes the later lines do not name, 128..255 included, stay k_bad.
  for (auto &x : v) x = k_bad;
  for (uint8_t i = 0; i < 64; ++i) v[static_cast<uint8_t>(k_alphabet[i])] = i;
  v['='] = k_pad;
  for (char c : {' ', '\t', '\n', '\r'}) v[static_cast<uint8_t>(c)] = k_blank;
  return v;
}
constexpr std::array<uint8_t, 256> k_values = make_values();

}  // namespace

void cbor_base64_encode(const uint8_t *b, uint64_t len, char *out) noexcept {
  uint64_t i = 0;
  for (; i + 3 <= len; i += 3, out += 4) {
    const uint32_t v = uint32_t{b[i]} << 16 | uint32_t{b[i + 1]} << 8 | b[i + 2];
    out[0] = k_alphabet[v >> 18];
    out[1] = k_alphabet[(v >> 12) & 63];
    out[2] = k_alphabet[(v >> 6) & 63];
    out[3] = k_alphabet[v & 63];
  }
  if (i == len) return;
  // One or two bytes are left, and a missing one counts as zero: 0x4D alone gives v = 0x4D0000 and
  // the text TQ==.
  const uint32_t v = uint32_t{b[i]} << 16 | (i + 1 < len ? uint32_t{b[i + 1]} << 8 : 0);
  out[0] = k_alphabet[v >> 18];
  out[1] = k_alphabet[(v >> 12) & 63];
  out[2] = i + 1 < len ? k_alphabet[(v >> 6) & 63] : '=';
  out[3] = '=';
}

bool cbor_base64_size(const char *text, uint64_t len, uint64_t *size) noexcept {
  uint64_t chars = 0, pads = 0;
  for (uint64_t i = 0; i < len; ++i) {
    const uint8_t v = k_values[static_cast<uint8_t>(text[i])];
    if (v == k_blank) continue;
    if (v == k_bad) return false;
    if (v == k_pad) {
      ++pads;
    } else if (pads) {
      return false;  // data after padding
    }
    ++chars;
  }
  // Each '=' stands for one byte missing from the last three: 8 characters with one pad hold 8 / 4
  // * 3 - 1 = 5 bytes.
  if (chars % 4 || pads > 2) return false;
  *size = chars / 4 * 3 - pads;
  return true;
}

void cbor_base64_decode(const char *text, uint64_t len, uint8_t *out) noexcept {
  uint32_t acc = 0;
  unsigned n = 0, pads = 0;
  for (uint64_t i = 0; i < len; ++i) {
    const uint8_t v = k_values[static_cast<uint8_t>(text[i])];
    if (v == k_blank) continue;
    // A pad shifts in six zero bits to keep the bytes in place: TQ== ends as 0x4D0000, of which 3
    // - 2 = 1 byte is written.
    acc = acc << 6 | (v == k_pad ? 0 : v);
    pads += v == k_pad;
    if (++n < 4) continue;
    const uint8_t bytes[3] = {static_cast<uint8_t>(acc >> 16), static_cast<uint8_t>(acc >> 8),
                              static_cast<uint8_t>(acc)};
    for (unsigned k = 0; k < 3 - pads; ++k) *out++ = bytes[k];
    acc = 0;
    n = 0;
  }
}
