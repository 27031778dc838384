// The emitter's run finder 32 bytes at a time. A block is clean when it holds
// no ASCII byte of the escape set and its UTF-8 is well formed and holds no
// character that double quotes must escape; sequences may reach three bytes
// into the next block, so each block is looked at with the three bytes after
// it, and a sequence that crosses is checked again by the next block.
//
// The vector code only tells clean blocks: from the first block that is not,
// the portable kernel takes over at the start of the sequence that reaches
// into it, and names the very byte it would name over the whole text.
//
// Compiled for AVX2 alone, like the other vector kernels: nothing here may
// be an inline function that another file also defines.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "text/kernels.h"

namespace {

constexpr size_t k_block = 32;
// A block is judged with the three bytes after it.
constexpr size_t k_reach = k_block + 3;

inline __m256i load(const unsigned char *p) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
inline __m256i splat(int c) noexcept {
  return _mm256_set1_epi8(static_cast<char>(c));
}
inline __m256i eq(__m256i v, int c) noexcept {
  return _mm256_cmpeq_epi8(v, splat(c));
}
// Signed byte comparisons: high bytes read as -128..-1.
inline __m256i below(__m256i v, int c) noexcept {
  return _mm256_cmpgt_epi8(splat(c), v);
}
inline __m256i above(__m256i v, int c) noexcept {
  return _mm256_cmpgt_epi8(v, splat(c));
}
inline __m256i either(__m256i a, __m256i b) noexcept {
  return _mm256_or_si256(a, b);
}
inline __m256i both(__m256i a, __m256i b) noexcept {
  return _mm256_and_si256(a, b);
}
inline uint32_t mask_of(__m256i lanes) noexcept {
  return static_cast<uint32_t>(_mm256_movemask_epi8(lanes));
}

// Bytes as signed lanes.
constexpr int b(unsigned v) noexcept {
  return static_cast<int>(static_cast<signed char>(static_cast<unsigned char>(v)));
}

// Lanes whose sequence, starting there, needs a look on its own bytes: an
// ill-formed second byte for its lead, or a character double quotes escape.
// v1 and v2 are the bytes one and two further on.
inline __m256i lead_faults(__m256i v0, __m256i v1, __m256i v2) noexcept {
  const __m256i overlong3 = both(eq(v0, 0xE0), below(v1, b(0xA0)));
  const __m256i surrogate = both(eq(v0, 0xED), above(v1, b(0x9F)));
  const __m256i overlong4 = both(eq(v0, 0xF0), below(v1, b(0x90)));
  const __m256i too_big = both(eq(v0, 0xF4), above(v1, b(0x8F)));
  const __m256i c1_control = both(eq(v0, 0xC2), below(v1, b(0xA0)));
  const __m256i separator = both(both(eq(v0, 0xE2), eq(v1, 0x80)), either(eq(v2, 0xA8), eq(v2, 0xA9)));
  const __m256i bom = both(eq(v1, 0xBB), eq(v2, 0xBF));
  const __m256i nonchar = both(eq(v1, 0xBF), either(eq(v2, 0xBE), eq(v2, 0xBF)));
  const __m256i special = both(eq(v0, 0xEF), either(bom, nonchar));
  return either(either(either(overlong3, surrogate), either(overlong4, too_big)),
                either(c1_control, either(separator, special)));
}

}  // namespace

ptrdiff_t zrn_avx2_escape_find(const char *data, size_t len, int json) noexcept {
  const auto *p = reinterpret_cast<const unsigned char *>(data);
  size_t i = 0;
  size_t back = 0;        // where the portable kernel would resume: a sequence's start
  uint64_t expected = 0;  // continuation bytes the block before still owes this one
  while (len - i >= k_reach) {
    const __m256i v0 = load(p + i);
    __m256i stops = either(eq(v0, '"'), eq(v0, '\\'));
    if (!json) stops = either(stops, eq(v0, 0x7F));
    // Below 0x20 as signed bytes takes in the high bytes, told apart below.
    const uint32_t high = mask_of(v0);
    const uint32_t ascii_stops = (mask_of(stops) | mask_of(below(v0, 0x20))) & ~high;
    if ((high | ascii_stops | expected) == 0) {
      i += k_block;
      back = i;
      continue;
    }
    if (ascii_stops) break;
    const __m256i v1 = load(p + i + 1), v2 = load(p + i + 2);
    const uint32_t cont = mask_of(below(v0, b(0xC0)));
    const uint32_t lead2 = mask_of(both(above(v0, b(0xC1)), below(v0, b(0xE0))));
    const uint32_t lead3 = mask_of(both(above(v0, b(0xDF)), below(v0, b(0xF0))));
    const uint32_t lead4 = mask_of(both(above(v0, b(0xEF)), below(v0, b(0xF5))));
    const uint32_t leads = lead2 | lead3 | lead4;
    const uint64_t owed = uint64_t{leads} << 1 | uint64_t{lead3 | lead4} << 2 | uint64_t{lead4} << 3 | expected;
    const uint32_t bad_leads = high & ~cont & ~leads;
    // Every continuation byte is owed by a lead, and every owed byte is one.
    const uint32_t misplaced = cont ^ static_cast<uint32_t>(owed);
    if ((bad_leads | misplaced | mask_of(lead_faults(v0, v1, v2))) != 0) break;
    expected = owed >> k_block;
    // A sequence that reaches into the next block starts at the last lead.
    back = expected ? i + 31 - static_cast<size_t>(__builtin_clz(leads)) : i + k_block;
    i += k_block;
  }
  const ptrdiff_t rest = zrn_text_escape_find_scalar(data + back, len - back, json);
  return rest < 0 ? -1 : static_cast<ptrdiff_t>(back) + rest;
}
