#include "text/transcode.h"

#include <cstddef>
#include <cstdint>

#include "text/swar.h"

namespace {

template <unsigned Unit, bool BigEndian>
inline uint32_t read_unit(const unsigned char *p) noexcept {
  uint32_t v = 0;
  for (unsigned k = 0; k < Unit; ++k) v |= uint32_t{p[k]} << (8 * (BigEndian ? Unit - 1 - k : k));
  return v;
}

inline unsigned char *put_utf8(unsigned char *o, uint32_t cp) noexcept {
  auto byte = [](uint32_t v) { return static_cast<unsigned char>(v); };
  if (cp < 0x80) {
    *o++ = byte(cp);
  } else if (cp < 0x800) {
    *o++ = byte(0xC0 | cp >> 6);
    *o++ = byte(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *o++ = byte(0xE0 | cp >> 12);
    *o++ = byte(0x80 | (cp >> 6 & 0x3F));
    *o++ = byte(0x80 | (cp & 0x3F));
  } else {
    *o++ = byte(0xF0 | cp >> 18);
    *o++ = byte(0x80 | (cp >> 12 & 0x3F));
    *o++ = byte(0x80 | (cp >> 6 & 0x3F));
    *o++ = byte(0x80 | (cp & 0x3F));
  }
  return o;
}

inline bool is_surrogate(uint32_t u) noexcept {
  return u >= 0xD800 && u <= 0xDFFF;
}
inline bool is_low_surrogate(uint32_t u) noexcept {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Each converter writes the UTF-8 of p[0, n) at o and returns its end, or
// null with *fault at the offending unit.
template <bool BigEndian>
unsigned char *utf16_to_utf8(const unsigned char *p, size_t n, unsigned char *o, size_t *fault) noexcept {
  // Four units at once while they are ASCII: every bit but the low seven of
  // each unit is clear.
  constexpr uint64_t k_not_ascii = BigEndian ? 0x80FF80FF80FF80FFull : 0xFF80FF80FF80FF80ull;
  constexpr size_t low = BigEndian ? 1 : 0;
  size_t i = 0;
  while (i < n) {
    if (n - i >= 8 && (swar_load(p + i) & k_not_ascii) == 0) {
      for (size_t k = 0; k < 4; ++k) o[k] = p[i + 2 * k + low];
      o += 4;
      i += 8;
      continue;
    }
    uint32_t u = read_unit<2, BigEndian>(p + i);
    if (is_surrogate(u)) {
      // Only a high surrogate followed by a low one makes a code point.
      if (is_low_surrogate(u) || n - i < 4) {
        *fault = i;
        return nullptr;
      }
      uint32_t second = read_unit<2, BigEndian>(p + i + 2);
      if (!is_low_surrogate(second)) {
        *fault = i + 2;
        return nullptr;
      }
      u = 0x10000 + ((u - 0xD800) << 10) + (second - 0xDC00);
      i += 2;
    }
    o = put_utf8(o, u);
    i += 2;
  }
  return o;
}

template <bool BigEndian>
unsigned char *utf32_to_utf8(const unsigned char *p, size_t n, unsigned char *o, size_t *fault) noexcept {
  for (size_t i = 0; i < n; i += 4) {
    uint32_t u = read_unit<4, BigEndian>(p + i);
    if (u > 0x10FFFF || is_surrogate(u)) {
      *fault = i;
      return nullptr;
    }
    o = put_utf8(o, u);
  }
  return o;
}

struct encoding_form {
  size_t unit;          // bytes per code unit
  size_t max_per_unit;  // UTF-8 bytes one unit can need: a UTF-16 unit 3 (a pair 4 for
                        // 4 bytes), a UTF-32 unit 4
  unsigned char *(*convert)(const unsigned char *p, size_t n, unsigned char *o, size_t *fault) noexcept;
};

constexpr encoding_form k_forms[] = {
    {2, 3, utf16_to_utf8<false>},
    {2, 3, utf16_to_utf8<true>},
    {4, 4, utf32_to_utf8<false>},
    {4, 4, utf32_to_utf8<true>},
};

}  // namespace

int zrn_transcode_to_utf8(const zrn_allocator *alloc, int encoding, const void *data, uint64_t len,
                          char **out, uint64_t *out_len, uint64_t *err_offset) noexcept {
  if (!out || !alloc || !out_len || (!data && len)) return ZRN_TRANSCODE_ARGUMENT;
  auto ill_formed = [err_offset](uint64_t at) {
    if (err_offset) *err_offset = at;
    return ZRN_TRANSCODE_ILL_FORMED;
  };
  if (encoding < ZRN_ENC_UTF16LE || encoding > ZRN_ENC_UTF32BE) return ill_formed(0);
  *out = nullptr;
  *out_len = 0;
  if (len == 0) return ZRN_TRANSCODE_OK;
  const encoding_form &form = k_forms[encoding - ZRN_ENC_UTF16LE];
  // A trailing partial unit is as ill-formed as any other fault.
  if (len % form.unit) return ill_formed(len - len % form.unit);
  const size_t n = static_cast<size_t>(len);  // the bytes are in memory, so len fits
  const size_t units = n / form.unit;
  if (units > (SIZE_MAX - 1) / form.max_per_unit) return ZRN_TRANSCODE_NOMEM;
  auto *buf = static_cast<unsigned char *>(zrn_alloc(alloc, units * form.max_per_unit + 1));
  if (!buf) return ZRN_TRANSCODE_NOMEM;

  size_t fault = 0;
  unsigned char *end = form.convert(static_cast<const unsigned char *>(data), n, buf, &fault);
  if (!end) {
    zrn_release(alloc, buf);
    return ill_formed(fault);
  }
  *end = '\0';
  *out = reinterpret_cast<char *>(buf);
  *out_len = static_cast<uint64_t>(end - buf);
  return ZRN_TRANSCODE_OK;
}
