// UTF-8 validation 32 bytes at a time. Every byte is judged with the one
// before it by three 16-entry lookups (on the high and low nibble of the
// earlier byte and the high nibble of the later one), each of which yields
// the faults that the pair could show; a fault is real when all three agree.
// The third and fourth bytes of a sequence are told apart from stray
// continuations by looking two and three bytes back. Blocks see the last
// bytes of the block before, so sequences may cross them.
//
// The vector code only answers yes or no per block: a faulty block is handed
// to the portable validator, from the start of the sequence that reaches
// into it, which names the very byte the portable code would name.
//
// Compiled for AVX2 alone, like the other vector kernels: nothing here may
// be an inline function that another file also defines.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/kernels.h"

namespace {

constexpr size_t k_block = 32;

// Faults of a byte pair (earlier, later).
constexpr uint8_t k_too_short = 0x01;   // a lead, then no continuation
constexpr uint8_t k_too_long = 0x02;    // ASCII, then a continuation
constexpr uint8_t k_overlong_3 = 0x04;  // E0, then 80..9F
constexpr uint8_t k_too_large = 0x08;   // F4, then 90..BF; F5..FF, then 90..BF
constexpr uint8_t k_surrogate = 0x10;   // ED, then A0..BF
constexpr uint8_t k_overlong_2 = 0x20;  // C0 or C1, then a continuation
constexpr uint8_t k_80_8f = 0x40;       // F0 (overlong) or F5..FF (too large), then 80..8F
constexpr uint8_t k_two_conts = 0x80;   // continuations in a row: a fault but in a third or fourth byte
// The faults that do not depend on the earlier byte's low nibble.
constexpr uint8_t k_any_low = k_too_short | k_too_long | k_two_conts;

using nibble_table = uint8_t[16];

// By the high nibble of the earlier byte.
constexpr nibble_table k_first_high = {
    k_too_long,
    k_too_long,
    k_too_long,
    k_too_long,
    k_too_long,
    k_too_long,
    k_too_long,
    k_too_long,
    k_two_conts,
    k_two_conts,
    k_two_conts,
    k_two_conts,
    k_too_short | k_overlong_2,
    k_too_short,
    k_too_short | k_overlong_3 | k_surrogate,
    k_too_short | k_too_large | k_80_8f,
};

// By the low nibble of the earlier byte.
constexpr nibble_table k_first_low = {
    k_any_low | k_overlong_3 | k_overlong_2 | k_80_8f,
    k_any_low | k_overlong_2,
    k_any_low,
    k_any_low,
    k_any_low | k_too_large,
    k_any_low | k_too_large | k_80_8f,
    k_any_low | k_too_large | k_80_8f,
    k_any_low | k_too_large | k_80_8f,
    k_any_low | k_too_large | k_80_8f,
    k_any_low | k_too_large | k_80_8f,
    k_any_low | k_too_large | k_80_8f,
    k_any_low | k_too_large | k_80_8f,
    k_any_low | k_too_large | k_80_8f,
    k_any_low | k_too_large | k_80_8f | k_surrogate,
    k_any_low | k_too_large | k_80_8f,
    k_any_low | k_too_large | k_80_8f,
};

// By the high nibble of the later byte.
constexpr uint8_t k_cont_80 = k_too_long | k_overlong_2 | k_two_conts | k_overlong_3 | k_80_8f;
constexpr uint8_t k_cont_90 = k_too_long | k_overlong_2 | k_two_conts | k_overlong_3 | k_too_large;
constexpr uint8_t k_cont_a0 = k_too_long | k_overlong_2 | k_two_conts | k_surrogate | k_too_large;
constexpr nibble_table k_second_high = {
    k_too_short, k_too_short, k_too_short, k_too_short, k_too_short, k_too_short, k_too_short, k_too_short,
    k_cont_80,   k_cont_90,   k_cont_a0,   k_cont_a0,   k_too_short, k_too_short, k_too_short, k_too_short,
};

// Unprintable characters, found the same way: a class of the later byte by
// its two nibbles, and the classes that the earlier byte makes faults.
constexpr uint8_t k_control_0x = 0x01;  // 00..0F but tab, LF and CR
constexpr uint8_t k_control_1x = 0x02;  // 10..1F
constexpr uint8_t k_delete = 0x04;      // 7F
constexpr uint8_t k_c1_8x = 0x08;       // 80..8F but 85, after C2
constexpr uint8_t k_c1_9x = 0x10;       // 90..9F, after C2
constexpr uint8_t k_nonchar = 0x20;     // BE or BF, after EF BF
constexpr uint8_t k_ascii_classes = k_control_0x | k_control_1x | k_delete;

constexpr nibble_table k_class_high = {
    k_control_0x, k_control_1x, 0, 0, 0, 0, 0, k_delete, k_c1_8x, k_c1_9x, 0, k_nonchar, 0, 0, 0, 0,
};

constexpr uint8_t k_low_any = k_control_1x | k_c1_8x | k_c1_9x;
constexpr nibble_table k_class_low = {
    k_low_any | k_control_0x,
    k_low_any | k_control_0x,
    k_low_any | k_control_0x,
    k_low_any | k_control_0x,
    k_low_any | k_control_0x,
    k_control_1x | k_c1_9x | k_control_0x,  // U+0085 is printable
    k_low_any | k_control_0x,
    k_low_any | k_control_0x,
    k_low_any | k_control_0x,
    k_low_any,  // tab
    k_low_any,  // LF
    k_low_any | k_control_0x,
    k_low_any | k_control_0x,
    k_low_any,  // CR
    k_low_any | k_control_0x | k_nonchar,
    k_low_any | k_control_0x | k_nonchar | k_delete,
};

// ASCII classes are faults after any byte; the others after C2 or BF only.
constexpr nibble_table k_unprintable_after_high = {
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes | k_nonchar,
    k_ascii_classes | k_c1_8x | k_c1_9x,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
};

constexpr nibble_table k_unprintable_after_low = {
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes | k_c1_8x | k_c1_9x,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes,
    k_ascii_classes | k_nonchar,
};

// A block's last three bytes hold a sequence that goes on when one of
// them exceeds its limit here: a lead of 2+ bytes last, of 3+ bytes second
// to last, of 4 bytes third to last.
alignas(32) constexpr uint8_t k_complete_limits[k_block] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xDF, 0xBF,
};

inline __m256i splat(uint8_t c) noexcept {
  return _mm256_set1_epi8(static_cast<char>(c));
}

inline __m256i load(const unsigned char *p) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

inline __m256i table_of(const nibble_table &table) noexcept {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(table)));
}

inline __m256i lookup(const nibble_table &table, __m256i nibbles) noexcept {
  return _mm256_shuffle_epi8(table_of(table), nibbles);
}

inline __m256i high_nibbles(__m256i v) noexcept {
  return _mm256_and_si256(_mm256_srli_epi16(v, 4), splat(0x0F));
}

inline __m256i low_nibbles(__m256i v) noexcept {
  return _mm256_and_si256(v, splat(0x0F));
}

inline bool any(__m256i v) noexcept {
  return !_mm256_testz_si256(v, v);
}

// Tab, LF and CR by their low nibble; the other entries match no byte
// below 80, and bytes from 80 look up zero.
constexpr nibble_table k_allowed_controls = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, '\t', '\n', 0x80, 0x80, '\r', 0x80, 0x80,
};

// A block of ASCII that is also printable when asked. Most blocks of other
// text fail the first test alone. Adding one moves 20..7E, and only those,
// above 20 as signed bytes.
template <bool printable>
inline bool clean_ascii(__m256i cur) noexcept {
  if (_mm256_movemask_epi8(cur)) return false;
  if constexpr (printable) {
    __m256i visible = _mm256_cmpgt_epi8(_mm256_add_epi8(cur, splat(1)), splat(0x20));
    __m256i controls = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table_of(k_allowed_controls), cur), cur);
    return _mm256_movemask_epi8(_mm256_or_si256(visible, controls)) == -1;
  }
  return true;
}

// Non-zero lanes where cur, after the block prev, is at fault.
template <bool printable>
inline __m256i block_faults(__m256i cur, __m256i prev) noexcept {
  // Bytes 1, 2 and 3 back: the 128-bit lanes shift apart, so the upper half
  // of prev and the lower half of cur are joined first.
  __m256i joined = _mm256_permute2x128_si256(prev, cur, 0x21);
  __m256i back1 = _mm256_alignr_epi8(cur, joined, 15);
  __m256i back2 = _mm256_alignr_epi8(cur, joined, 14);
  __m256i back3 = _mm256_alignr_epi8(cur, joined, 13);
  __m256i back1_high = high_nibbles(back1), back1_low = low_nibbles(back1);
  __m256i cur_high = high_nibbles(cur);
  __m256i pair =
      _mm256_and_si256(_mm256_and_si256(lookup(k_first_high, back1_high), lookup(k_first_low, back1_low)),
                       lookup(k_second_high, cur_high));
  // Saturating subtraction leaves the high bit set where the byte two back
  // leads three or four bytes, or the byte three back leads four.
  __m256i third = _mm256_subs_epu8(back2, splat(0xE0 - 0x80));
  __m256i fourth = _mm256_subs_epu8(back3, splat(0xF0 - 0x80));
  __m256i must_continue = _mm256_and_si256(_mm256_or_si256(third, fourth), splat(k_two_conts));
  __m256i faults = _mm256_xor_si256(pair, must_continue);
  if constexpr (printable) {
    __m256i cls = _mm256_and_si256(lookup(k_class_high, cur_high), lookup(k_class_low, low_nibbles(cur)));
    __m256i after = _mm256_and_si256(lookup(k_unprintable_after_high, back1_high),
                                     lookup(k_unprintable_after_low, back1_low));
    // The noncharacters need EF two back as well.
    __m256i gate =
        _mm256_or_si256(_mm256_cmpeq_epi8(back2, splat(0xEF)), splat(static_cast<uint8_t>(~k_nonchar)));
    faults = _mm256_or_si256(faults, _mm256_and_si256(_mm256_and_si256(cls, after), gate));
  }
  return faults;
}

// The offset the portable validator names, found from the start of the
// sequence that reaches into the faulty block at `at`. Everything before
// that block is sound, so three continuations in a row before it close a
// four-byte sequence and the block start is itself a sequence start.
ptrdiff_t exact_fault(const char *data, size_t len, size_t at, int printable) noexcept {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(data);
  size_t from = at;
  for (size_t back = 1; back <= 3 && back <= at; ++back)
    if ((p[at - back] & 0xC0) != 0x80) {
      from = at - back;
      break;
    }
  ptrdiff_t fault = zrn_text_utf8_fault_scalar(data + from, len - from, printable);
  return fault < 0 ? fault : fault + static_cast<ptrdiff_t>(from);
}

template <bool printable>
ptrdiff_t utf8_fault(const char *data, size_t len) noexcept {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(data);
  const __m256i complete_limits = load(k_complete_limits);
  __m256i prev = _mm256_setzero_si256();
  size_t i = 0;
  while (i + k_block <= len) {
    __m256i cur = load(p + i);
    if (clean_ascii<printable>(cur)) {
      // In a run of clean ASCII only a sequence left open before it can
      // fail, at its start; the run is passed over in a loop of its own.
      if (any(_mm256_subs_epu8(prev, complete_limits))) [[unlikely]]
        return exact_fault(data, len, i, printable);
      do i += k_block;
      while (i + k_block <= len && clean_ascii<printable>(load(p + i)));
      prev = load(p + i - k_block);
      continue;
    }
    if (any(block_faults<printable>(cur, prev))) [[unlikely]]
      return exact_fault(data, len, i, printable);
    prev = cur;
    i += k_block;
  }
  // The rest is padded with spaces, which close no sequence, so one left
  // open at the end of the text fails here.
  alignas(32) unsigned char last[k_block];
  std::memset(last, ' ', k_block);
  if (len > i) std::memcpy(last, p + i, len - i);
  if (any(block_faults<printable>(load(last), prev))) return exact_fault(data, len, i, printable);
  return -1;
}

}  // namespace

ptrdiff_t zrn_avx2_utf8_fault(const char *data, size_t len, int printable) noexcept {
  return printable ? utf8_fault<true>(data, len) : utf8_fault<false>(data, len);
}
