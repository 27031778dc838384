#include "text/byte_order_mark.h"

#include <cstring>

#include "text/transcode.h"

namespace {

// The first mark that the text starts with wins, so FF FE 00 00 is read as
// UTF-32LE before FF FE as UTF-16LE.
constexpr zrn_byte_order_mark k_marks[] = {
    {{0xFF, 0xFE, 0x00, 0x00}, 4, ZRN_ENC_UTF32LE},
    {{0x00, 0x00, 0xFE, 0xFF}, 4, ZRN_ENC_UTF32BE},
    {{0xFF, 0xFE}, 2, ZRN_ENC_UTF16LE},
    {{0xFE, 0xFF}, 2, ZRN_ENC_UTF16BE},
    {{0xEF, 0xBB, 0xBF}, 3, ZRN_ENC_UTF8},
};

constexpr zrn_byte_order_mark k_no_mark = {{}, 0, ZRN_ENC_UTF8};

}  // namespace

const zrn_byte_order_mark &zrn_detect_mark(const char *data, size_t len) noexcept {
  for (const zrn_byte_order_mark &m : k_marks)
    if (len >= m.length && std::memcmp(data, m.bytes, m.length) == 0) return m;
  return k_no_mark;
}

bool zrn_mark_may_grow(const char *data, size_t len) noexcept {
  for (const zrn_byte_order_mark &m : k_marks)
    if (m.length > len && std::memcmp(data, m.bytes, len) == 0) return true;
  return false;
}
