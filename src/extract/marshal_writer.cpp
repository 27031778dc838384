/*
 * Encodes integers, floats, strings and symbols as Ruby Marshal records: a type byte, a compact
 * number and a payload. Every byte goes through mw_byte, mw_bytes or mw_long, so the same calls
 * with W false count the length that W true then fills; both passes need the same values. The
 * writers return nothing: a write that does not fit is skipped and sets overflow in the output.
 */
#include "extract/marshal_writer.h"

#include <cmath>

#include "emit/d2s.h"

namespace {

// The instance variable that marks a string or a symbol UTF-8: one
// variable, the symbol E, true.
constexpr char k_utf8_ivar[] = {0x06, ':', 0x06, 'E', 'T'};

constexpr int64_t k_fixnum_max = (int64_t{1} << 30) - 1;

}  // namespace

// 300 becomes 02 2C 01; -129 becomes FF 7F, since -129 + 256 is 127.
template <bool W>
void mw_long_wide(zrn_marshal_out *o, int64_t v) noexcept {
  // The fewest bytes c that hold the value, for a negative one the value
  // plus 256^c; the count byte carries the sign.
  int n = 1;
  // -256 still takes one byte, as -256 + 256 is 0, while 256 takes two.
  if (v > 0)
    while (n < 8 && (static_cast<uint64_t>(v) >> (8 * n)) != 0) ++n;
  else
    while (n < 8 && v < -(int64_t{1} << (8 * n))) ++n;
  char b[9];
  b[0] = static_cast<char>(v < 0 ? -n : n);
  const auto u = static_cast<uint64_t>(v);
  for (int k = 0; k < n; ++k) b[1 + k] = static_cast<char>(u >> (8 * k));
  mw_bytes<W>(o, b, static_cast<size_t>(n) + 1);
}

template <bool W>
void mw_bignum(zrn_marshal_out *o, bool negative, const uint16_t *words, size_t count) noexcept {
  mw_byte<W>(o, 'l');
  mw_byte<W>(o, negative ? '-' : '+');
  mw_long<W>(o, static_cast<int64_t>(count));
  for (size_t i = 0; i < count; ++i) {
    // Splitting by hand keeps the low byte first on any host.
    const char w[2] = {static_cast<char>(words[i] & 0xFF), static_cast<char>(words[i] >> 8)};
    mw_bytes<W>(o, w, 2);
  }
}

template <bool W>
void mw_int(zrn_marshal_out *o, int64_t v) noexcept {
  if (v >= -k_fixnum_max && v <= k_fixnum_max) {
    mw_byte<W>(o, 'i');
    return mw_long<W>(o, v);
  }
  // The magnitude as unsigned, so that INT64_MIN gives 2^63.
  uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  // Four words hold any 64-bit magnitude; 2^30 gives 0x0000, 0x4000.
  uint16_t words[4];
  size_t count = 0;
  while (m) {
    words[count++] = static_cast<uint16_t>(m & 0xFFFF);
    m >>= 16;
  }
  mw_bignum<W>(o, v < 0, words, count);
}

template <bool W>
void mw_float(zrn_marshal_out *o, double d) noexcept {
  char text[ZRN_D2S_MAX];
  const char *t = text;
  size_t n = 0;
  if (std::isnan(d)) {
    t = "nan";
    n = 3;
  } else if (std::isinf(d)) {
    t = d < 0 ? "-inf" : "inf";
    n = d < 0 ? 4 : 3;
  } else {
    n = zrn_d2s_shortest(text, d);
  }
  mw_byte<W>(o, 'f');
  mw_long<W>(o, static_cast<int64_t>(n));
  mw_bytes<W>(o, t, n);
}

template <bool W>
void mw_string(zrn_marshal_out *o, const char *text, size_t len) noexcept {
  // The 'I' announces instance variables after the text, so k_utf8_ivar must follow.
  mw_bytes<W>(o, "I\"", 2);
  mw_long<W>(o, static_cast<int64_t>(len));
  mw_bytes<W>(o, text, len);
  mw_bytes<W>(o, k_utf8_ivar, sizeof k_utf8_ivar);
}

template <bool W>
void mw_symbol(zrn_marshal_out *o, const char *name, size_t len) noexcept {
  // The prefix and the trailer both hang on this flag: one without the other would corrupt the
  // stream.
  bool ascii = true;
  for (size_t i = 0; i < len; ++i) ascii &= static_cast<unsigned char>(name[i]) < 0x80;
  if (!ascii) mw_byte<W>(o, 'I');
  mw_byte<W>(o, ':');
  mw_long<W>(o, static_cast<int64_t>(len));
  mw_bytes<W>(o, name, len);
  if (!ascii) mw_bytes<W>(o, k_utf8_ivar, sizeof k_utf8_ivar);
}

// Both passes of every writer.
#define ZRN_MARSHAL_WRITERS(W)                                                           \
  template void mw_long_wide<W>(zrn_marshal_out *, int64_t) noexcept;                    \
  template void mw_int<W>(zrn_marshal_out *, int64_t) noexcept;                          \
  template void mw_bignum<W>(zrn_marshal_out *, bool, const uint16_t *, size_t) noexcept; \
  template void mw_float<W>(zrn_marshal_out *, double) noexcept;                         \
  template void mw_string<W>(zrn_marshal_out *, const char *, size_t) noexcept;          \
  template void mw_symbol<W>(zrn_marshal_out *, const char *, size_t) noexcept;
// The templates are defined here, not in the header, so a new writer must join the macro or its
// callers will not link.
ZRN_MARSHAL_WRITERS(false)
ZRN_MARSHAL_WRITERS(true)
