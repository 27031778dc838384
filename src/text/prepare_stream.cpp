#include "text/prepare_stream.h"

#include <cstring>

#include "text/byte_order_mark.h"
#include "text/prepare_faults.h"
#include "text/prepare_units.h"
#include "text/transcode.h"
#include "text/utf8_validate.h"
#include "vozarezaz.h"

namespace {

bool is_utf16(int encoding) noexcept {
  return encoding == ZRN_ENC_UTF16LE || encoding == ZRN_ENC_UTF16BE;
}

// Bytes a UTF-8 sequence with this lead byte needs; 0 for a byte that
// cannot lead one.
size_t sequence_length(unsigned char lead) noexcept {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool is_high_surrogate(int encoding, const unsigned char *unit) noexcept {
  const unsigned high = encoding == ZRN_ENC_UTF16LE ? unit[1] : unit[0];
  return high >= 0xD8 && high <= 0xDB;
}

// The bytes at the end of p[0, len) that do not yet make a whole code point:
// part of a unit, or a UTF-16 high surrogate whose partner may follow (unless
// a high surrogate stands before it as well, which is a fault already).
size_t cut_units(int encoding, const unsigned char *p, size_t len) noexcept {
  if (!is_utf16(encoding)) return len % 4;
  const size_t cut = len % 2, whole = len - cut;
  if (whole >= 2 && is_high_surrogate(encoding, p + whole - 2) &&
      !(whole >= 4 && is_high_surrogate(encoding, p + whole - 4)))
    return cut + 2;
  return cut;
}

// Whether the check's fault at p[at] is a sequence that p[0, len) ends too
// soon: a lead byte that begins a sequence (it is not the byte a sequence
// before it wanted to go on with) and needs more bytes than are left.
bool cut_by_end(const unsigned char *p, size_t at, size_t len) noexcept {
  const size_t need = sequence_length(p[at]);
  if (!need || at + need <= len) return false;
  for (size_t back = 1; back <= 3 && back <= at; ++back) {
    const unsigned char b = p[at - back];
    if (b < 0x80) return true;
    if (b >= 0xC0) return back >= sequence_length(b);
  }
  return true;
}

// Hands on the well-formed text of piece[0, len). A sequence that the end of
// a piece that is not the last cuts short is held for the next piece: the
// check finds it first at its lead byte, just as it would find a sequence
// that the end of the whole text cuts short.
int pass_utf8(zrn_input_stream *s, const char *piece, size_t len, bool final, zrn_prepared_sink sink,
              void *user) noexcept {
  uint64_t fault = 0;
  size_t n = len;
  if (!zrn_utf8_validate(piece, len, &fault, 1)) {
    if (final ||
        !cut_by_end(reinterpret_cast<const unsigned char *>(piece), static_cast<size_t>(fault), len)) {
      zrn_cursor_advance(&s->cursor, piece, fault);
      return zrn_prep_not_printable(s->cursor, false);
    }
    n = static_cast<size_t>(fault);
    std::memcpy(s->held, piece + n, len - n);
    s->held_len = static_cast<uint8_t>(len - n);
  }
  zrn_cursor_advance(&s->cursor, piece, n);
  return n || final ? sink(user, piece, n, final) : 0;
}

int pass_units(zrn_input_stream *s, const zrn_allocator *alloc, const char *units, size_t n, bool last,
               zrn_prepared_sink sink, void *user) noexcept {
  char *utf8 = nullptr;
  uint64_t utf8_len = 0;
  int st = zrn_prepare_units(alloc, s->encoding, units, n, s->units_in, &s->cursor, &utf8, &utf8_len);
  if (st == ZARNEL_OK) {
    s->units_in += n;
    st = sink(user, utf8 ? utf8 : "", static_cast<size_t>(utf8_len), last);
  }
  zrn_release(alloc, utf8);
  return st;
}

int feed_body(zrn_input_stream *s, const zrn_allocator *alloc, const char *piece, size_t len, bool final,
              zrn_prepared_sink sink, void *user) noexcept {
  if (s->held_len) {
    // Rare: only a sequence or unit cut between pieces is held.
    const size_t n = s->held_len + len;
    auto *joined = static_cast<char *>(zrn_alloc(alloc, n));
    if (!joined) return zrn_prep_nomem();
    std::memcpy(joined, s->held, s->held_len);
    if (len) std::memcpy(joined + s->held_len, piece, len);
    s->held_len = 0;
    int r = feed_body(s, alloc, joined, n, final, sink, user);
    zrn_release(alloc, joined);
    return r;
  }
  if (s->encoding == ZRN_ENC_UTF8) return pass_utf8(s, piece, len, final, sink, user);
  const auto *p = reinterpret_cast<const unsigned char *>(piece);
  const size_t keep = final ? 0 : cut_units(s->encoding, p, len);
  const size_t n = len - keep;
  int r = n > 0 || final ? pass_units(s, alloc, piece, n, final, sink, user) : 0;
  if (r == 0 && keep) {
    std::memcpy(s->held, p + n, keep);
    s->held_len = static_cast<uint8_t>(keep);
  }
  return r;
}

}  // namespace

int zrn_input_feed(zrn_input_stream *s, const zrn_allocator *alloc, const char *piece, size_t len, bool final,
                   zrn_prepared_sink sink, void *user) noexcept {
  if (!s->encoding) {
    // Bytes of earlier pieces are held; this piece's are taken only while
    // the mark may still grow, and given back when they are text.
    const size_t earlier = s->held_len;
    size_t took = 0;
    while (took < len && zrn_mark_may_grow(reinterpret_cast<const char *>(s->held), s->held_len))
      s->held[s->held_len++] = static_cast<unsigned char>(piece[took++]);
    const char *held = reinterpret_cast<const char *>(s->held);
    if (!final && zrn_mark_may_grow(held, s->held_len)) return 0;
    const zrn_byte_order_mark &mark = zrn_detect_mark(held, s->held_len);
    s->encoding = mark.encoding;
    if (earlier <= mark.length) {
      s->held_len = 0;
      piece += mark.length - earlier;
      len -= mark.length - earlier;
    } else {
      std::memmove(s->held, s->held + mark.length, earlier - mark.length);
      s->held_len = static_cast<uint8_t>(earlier - mark.length);
    }
  }
  return feed_body(s, alloc, piece, len, final, sink, user);
}
