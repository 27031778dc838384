// The byte layer of the Ruby Marshal writer: one pass's output, which
// either counts bytes (measuring, W false) or writes them into a buffer of
// the size the measuring pass found, never past it (W true). The pass is a
// template argument, so that measuring only adds lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct zrn_marshal_out {
  char *buf;      // the buffer written (unused while measuring)
  size_t cap;     // bytes buf holds
  size_t len;     // bytes written, or counted while measuring
  bool overflow;  // a write would have passed cap
};

template <bool W>
inline void mw_bytes(zrn_marshal_out *o, const void *p, size_t n) noexcept {
  if constexpr (W) {
    if (n > o->cap - o->len) [[unlikely]] {
      o->overflow = true;
      return;
    }
    std::memcpy(o->buf + o->len, p, n);
  }
  o->len += n;
}

template <bool W>
inline void mw_byte(zrn_marshal_out *o, char c) noexcept {
  if constexpr (W) {
    if (o->len == o->cap) [[unlikely]] {
      o->overflow = true;
      return;
    }
    o->buf[o->len] = c;
  }
  ++o->len;
}

// The format's compact integer in two bytes or more (mw_long).
template <bool W>
void mw_long_wide(zrn_marshal_out *o, int64_t v) noexcept;

// The format's compact integer: counts, lengths, object indices and the
// integers written with 'i'. Most take one byte.
template <bool W>
inline void mw_long(zrn_marshal_out *o, int64_t v) noexcept {
  if (v > -123 && v < 123) [[likely]]
    return mw_byte<W>(o, static_cast<char>(v == 0 ? 0 : v > 0 ? v + 5 : v - 5));
  mw_long_wide<W>(o, v);
}

// An integer: 'i' within +-(2^30 - 1), else a bignum of its magnitude.
template <bool W>
void mw_int(zrn_marshal_out *o, int64_t v) noexcept;

// A bignum: 'l', the sign, the number of 16-bit words and the words, low first.
template <bool W>
void mw_bignum(zrn_marshal_out *o, bool negative, const uint16_t *words, size_t count) noexcept;

// A float: 'f' and its shortest text that reads back as the same double.
template <bool W>
void mw_float(zrn_marshal_out *o, double d) noexcept;

// Longest float text written as it stands (mw_float_text).
constexpr size_t ZRN_MARSHAL_FLOAT_TEXT_MAX = 24;
static_assert(ZRN_MARSHAL_FLOAT_TEXT_MAX < 123, "its length is one byte");

// A float given by a decimal text that reads back as it.
template <bool W>
inline void mw_float_text(zrn_marshal_out *o, const char *text, size_t len) noexcept {
  mw_byte<W>(o, 'f');
  mw_byte<W>(o, static_cast<char>(len + 5));
  mw_bytes<W>(o, text, len);
}

// A string marked UTF-8.
template <bool W>
void mw_string(zrn_marshal_out *o, const char *text, size_t len) noexcept;

// A symbol; one with bytes beyond ASCII is marked UTF-8, as Ruby writes it.
template <bool W>
void mw_symbol(zrn_marshal_out *o, const char *name, size_t len) noexcept;

// Longest digit text, separators aside, that is written as a bignum.
constexpr size_t ZRN_MARSHAL_BIGNUM_DIGITS = 1299;
// 16-bit words that hold any number of that many decimal digits:
// 1299 * log2(10) / 16 is 269.7.
constexpr size_t ZRN_MARSHAL_BIGNUM_WORDS = 270;

// Whether a plain text is an integer written as a bignum: an optional sign,
// then 19 to 1299 decimal digits not starting with 0, single '_' or ','
// between digits.
bool zrn_marshal_bignum_text(const char *text, size_t len) noexcept;

// The magnitude of such a text in base 65536, low word first, into words
// (ZRN_MARSHAL_BIGNUM_WORDS of room); the number of words used.
size_t zrn_marshal_decimal_words(const char *text, size_t len, uint16_t *words) noexcept;
