// Skipping the bytes of a text that need no look: ASCII outside a caller's
// stop set, sixteen bytes at a time where SSE2 is there, and runs of
// well-formed UTF-8 that need no escape.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/utf8_step.h"

#if defined(__SSE2__)
inline __m128i zrn_sse_load(const unsigned char *p) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
inline __m128i zrn_sse_eq(__m128i v, char c) noexcept {
  return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}
// Bytes below 0x20 and high bytes alike (the compare is signed).
inline __m128i zrn_sse_ctrl_or_high(__m128i v) noexcept {
  return _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
}
#endif

// Whether the sixteen-byte form is compiled here; the portable form always is.
#if defined(__SSE2__)
inline constexpr bool zrn_skip_vector = true;
#else
inline constexpr bool zrn_skip_vector = false;
#endif

// Whether a caller's table agrees with a stop set on every ASCII byte (the
// only bytes Stops::ascii is asked about).
template <typename Table, typename Set>
constexpr bool zrn_stops_agree(Table table, Set set) {
  for (unsigned c = 0; c < 0x80; ++c)
    if (table(c) != set(static_cast<unsigned char>(c))) return false;
  return true;
}

// The stop sets of the emitter's scans, each as a byte predicate and, where
// SSE2 is there, as its sixteen-byte twin, which marks the high bytes too.
// The escapes of double-quoted text: control bytes, DEL, '"' and '\\'.
struct zrn_stops_dq {
  static constexpr bool ascii(unsigned char c) noexcept {
    return c < 0x20 || c == 0x7F || c == '"' || c == '\\';
  }
#if defined(__SSE2__)
  static __m128i sse(__m128i v) noexcept {
    const __m128i quotes = _mm_or_si128(zrn_sse_eq(v, '"'), zrn_sse_eq(v, '\\'));
    return _mm_or_si128(_mm_or_si128(zrn_sse_ctrl_or_high(v), zrn_sse_eq(v, 0x7F)), quotes);
  }
#endif
};

// The escapes of JSON strings: control bytes, '"' and '\\' (DEL is copied).
struct zrn_stops_json {
  static constexpr bool ascii(unsigned char c) noexcept { return c < 0x20 || c == '"' || c == '\\'; }
#if defined(__SSE2__)
  static __m128i sse(__m128i v) noexcept {
    const __m128i quotes = _mm_or_si128(zrn_sse_eq(v, '"'), zrn_sse_eq(v, '\\'));
    return _mm_or_si128(zrn_sse_ctrl_or_high(v), quotes);
  }
#endif
};

// What the style scan looks at: control bytes, DEL, the flow indicators,
// ':' and '#'.
struct zrn_stops_style {
  static constexpr bool ascii(unsigned char c) noexcept {
    return c < 0x20 || c == 0x7F || c == ':' || c == '#' || c == ',' || c == '[' || c == ']' || c == '{' ||
           c == '}';
  }
#if defined(__SSE2__)
  static __m128i sse(__m128i v) noexcept {
    // Setting bit 5 folds '[' onto '{' and ']' onto '}' (and some high
    // bytes, marked already).
    const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i brackets = _mm_or_si128(zrn_sse_eq(folded, '{'), zrn_sse_eq(folded, '}'));
    const __m128i marks = _mm_or_si128(_mm_or_si128(zrn_sse_eq(v, ':'), zrn_sse_eq(v, '#')),
                                       _mm_or_si128(zrn_sse_eq(v, ','), zrn_sse_eq(v, 0x7F)));
    return _mm_or_si128(_mm_or_si128(zrn_sse_ctrl_or_high(v), marks), brackets);
  }
#endif
};

// The first index at or after i where the caller must look: an ASCII byte
// for which Stops::ascii(c) holds, or a UTF-8 sequence that is ill-formed
// or needs an escape; n when there is none. Stops::sse(v) marks the stop and
// high bytes of sixteen; Vector false takes the portable form, which is what
// machines without SSE2 run.
template <typename Stops, bool Vector = zrn_skip_vector>
inline uint64_t zrn_skip_clean(const unsigned char *t, uint64_t i, uint64_t n) noexcept {
  while (i < n) {
#if defined(__SSE2__)
    // Eight bytes at a time too, for the many short texts; the zero upper
    // half of such a load counts as stops and is masked off.
    if constexpr (Vector) {
      if (n - i >= 8) {
        const bool whole = n - i >= 16;
        const __m128i v =
            whole ? zrn_sse_load(t + i) : _mm_loadl_epi64(reinterpret_cast<const __m128i *>(t + i));
        const auto marks =
            static_cast<unsigned>(_mm_movemask_epi8(Stops::sse(v))) & (whole ? 0xFFFFu : 0xFFu);
        if (marks == 0) {
          i += whole ? 16 : 8;
          continue;
        }
        i += static_cast<unsigned>(__builtin_ctz(marks));
      }
    }
#endif
    const unsigned char c = t[i];
    if (c < 0x80) {
      if (Stops::ascii(c)) return i;
      ++i;
      continue;
    }
    const uint64_t end = zrn_utf8_clean_run(t, i, n);
    if (end == i) return i;
    i = end;
  }
  return n;
}
