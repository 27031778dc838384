// The 32-byte-vector kernels. Each one gives exactly its portable twin's
// result; the last len mod 32 bytes go to the portable kernel, so no load
// reaches past the text.
//
// This file alone is compiled for AVX2, so it defines nothing that another
// file could also define: helpers live in the anonymous namespace and the
// standard headers' inline functions (std::countr_zero and the like) are
// left out, lest the linker keep an AVX2 copy for processors without it.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "text/json_blocks.h"
#include "text/json_stage1.h"
#include "text/json_tokens.h"
#include "text/kernels.h"

namespace {

constexpr size_t k_block = 32;
constexpr size_t k_npos = ~size_t{0};

inline const unsigned char *bytes_of(const char *data) noexcept {
  return reinterpret_cast<const unsigned char *>(data);
}

inline __m256i load(const unsigned char *p) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

inline __m256i splat(unsigned char c) noexcept {
  return _mm256_set1_epi8(static_cast<char>(c));
}

inline uint32_t mask_of(__m256i lanes) noexcept {
  return static_cast<uint32_t>(_mm256_movemask_epi8(lanes));
}

inline __m256i eq(__m256i v, unsigned char c) noexcept {
  return _mm256_cmpeq_epi8(v, splat(c));
}

inline uint32_t eq_mask(__m256i v, unsigned char c) noexcept {
  return mask_of(eq(v, c));
}

// Lanes whose byte is at most 0x1F, as unsigned bytes.
inline __m256i below_space(__m256i v) noexcept {
  return _mm256_cmpeq_epi8(_mm256_min_epu8(v, splat(0x1F)), v);
}

inline size_t first_bit(uint32_t mask) noexcept {
  return static_cast<size_t>(_tzcnt_u32(mask));
}

inline size_t bits_in(uint32_t mask) noexcept {
  return static_cast<size_t>(_mm_popcnt_u32(mask));
}

// A portable index result found from offset `at`, moved to the whole text.
inline ptrdiff_t shifted(ptrdiff_t found, size_t at) noexcept {
  return found < 0 ? -1 : found + static_cast<ptrdiff_t>(at);
}

// The first block, from 0 in steps of 32, whose mask(block) is non-zero:
// the index of its first flagged byte, or -1 with *rest at the offset the
// blocks did not reach.
template <class Mask>
ptrdiff_t first_in_blocks(const unsigned char *p, size_t len, size_t *rest, Mask mask) noexcept {
  size_t i = 0;
  for (; i + k_block <= len; i += k_block)
    if (uint32_t m = mask(load(p + i))) return static_cast<ptrdiff_t>(i + first_bit(m));
  *rest = i;
  return -1;
}

// Lanes of the bytes in a stop set, by its nibble-table pairs (1 or 2).
inline uint32_t stopset_mask(const zrn_stopset &set, __m256i v) noexcept {
  const __m256i nibble = splat(0x0F);
  __m256i lo = _mm256_and_si256(v, nibble);
  __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
  __m256i any = _mm256_setzero_si256();
  for (unsigned j = 0; j < set.pair_count; ++j) {
    __m256i low_table =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(set.low[j])));
    __m256i high_table =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(set.high[j])));
    any = _mm256_or_si256(
        any, _mm256_and_si256(_mm256_shuffle_epi8(low_table, lo), _mm256_shuffle_epi8(high_table, hi)));
  }
  return ~mask_of(_mm256_cmpeq_epi8(any, _mm256_setzero_si256()));
}

// Lanes outside printable ASCII that are not tab, LF or CR; bytes of 0x80
// and above are negative as signed bytes, so one signed compare keeps
// 0x20..0x7F, and 0x7F is taken out after.
inline uint32_t gate_mask(__m256i v) noexcept {
  __m256i printable = _mm256_andnot_si256(eq(v, 0x7F), _mm256_cmpgt_epi8(v, splat(0x1F)));
  __m256i allowed =
      _mm256_or_si256(_mm256_or_si256(printable, eq(v, '\t')), _mm256_or_si256(eq(v, '\n'), eq(v, '\r')));
  return ~mask_of(allowed);
}

inline uint32_t control_mask(__m256i v) noexcept {
  __m256i allowed = _mm256_or_si256(eq(v, '\t'), _mm256_or_si256(eq(v, '\n'), eq(v, '\r')));
  return mask_of(_mm256_or_si256(_mm256_andnot_si256(allowed, below_space(v)), eq(v, 0x7F)));
}

}  // namespace

int zrn_avx2_contains(const char *data, size_t len, unsigned char c) noexcept {
  size_t rest = 0;
  if (first_in_blocks(bytes_of(data), len, &rest, [c](__m256i v) { return eq_mask(v, c); }) >= 0) return 1;
  return zrn_text_contains_scalar(data + rest, len - rest, c);
}

ptrdiff_t zrn_avx2_find(const char *data, size_t len, unsigned char c) noexcept {
  size_t rest = 0;
  ptrdiff_t hit = first_in_blocks(bytes_of(data), len, &rest, [c](__m256i v) { return eq_mask(v, c); });
  if (hit >= 0) return hit;
  return shifted(zrn_text_find_scalar(data + rest, len - rest, c), rest);
}

ptrdiff_t zrn_avx2_find3(const char *data, size_t len, unsigned char c1, unsigned char c2,
                         unsigned char c3) noexcept {
  const unsigned char *p = bytes_of(data);
  size_t i = 0;
  for (; i + k_block <= len; i += k_block)
    for (uint32_t m = eq_mask(load(p + i), c1); m; m &= m - 1) {
      size_t at = i + first_bit(m);
      if (at + 2 < len && p[at + 1] == c2 && p[at + 2] == c3) return static_cast<ptrdiff_t>(at);
    }
  return shifted(zrn_text_find3_scalar(data + i, len - i, c1, c2, c3), i);
}

size_t zrn_avx2_count(const char *data, size_t len, unsigned char c) noexcept {
  const unsigned char *p = bytes_of(data);
  size_t n = 0, i = 0;
  for (; i + k_block <= len; i += k_block) n += bits_in(eq_mask(load(p + i), c));
  return n + zrn_text_count_char_scalar(data + i, len - i, c);
}

void zrn_avx2_count3(const char *data, size_t len, unsigned char c1, unsigned char c2, unsigned char c3,
                     size_t *n1, size_t *n2, size_t *n3) noexcept {
  const unsigned char *p = bytes_of(data);
  size_t a = 0, b = 0, c = 0, i = 0;
  for (; i + k_block <= len; i += k_block) {
    __m256i v = load(p + i);
    a += bits_in(eq_mask(v, c1));
    b += bits_in(eq_mask(v, c2));
    c += bits_in(eq_mask(v, c3));
  }
  zrn_text_count3_scalar(data + i, len - i, c1, c2, c3, n1, n2, n3);
  *n1 += a;
  *n2 += b;
  *n3 += c;
}

void zrn_avx2_copy_count3(char *dst, const char *src, size_t len, unsigned char c1, unsigned char c2,
                          unsigned char c3, size_t *n1, size_t *n2, size_t *n3) noexcept {
  const unsigned char *p = bytes_of(src);
  size_t a = 0, b = 0, c = 0, i = 0;
  for (; i + k_block <= len; i += k_block) {
    __m256i v = load(p + i);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), v);
    a += bits_in(eq_mask(v, c1));
    b += bits_in(eq_mask(v, c2));
    c += bits_in(eq_mask(v, c3));
  }
  zrn_text_copy_count3_scalar(dst + i, src + i, len - i, c1, c2, c3, n1, n2, n3);
  *n1 += a;
  *n2 += b;
  *n3 += c;
}

ptrdiff_t zrn_avx2_find_not(const char *data, size_t len, unsigned char c) noexcept {
  size_t rest = 0;
  ptrdiff_t hit = first_in_blocks(bytes_of(data), len, &rest, [c](__m256i v) { return ~eq_mask(v, c); });
  if (hit >= 0) return hit;
  return shifted(zrn_text_find_not_scalar(data + rest, len - rest, c), rest);
}

ptrdiff_t zrn_avx2_stopset_find(const zrn_stopset *set, const char *data, size_t len) noexcept {
  if (set->pair_count != 1 && set->pair_count != 2) return zrn_text_stopset_find_scalar(set, data, len);
  const unsigned char *p = bytes_of(data);
  size_t rest = 0;
  ptrdiff_t hit = first_in_blocks(p, len, &rest, [set](__m256i v) { return stopset_mask(*set, v); });
  if (hit >= 0) return hit;
  // Fewer than 32 bytes: a byte loop over the bitmap costs less than
  // setting up the portable kernel's words.
  for (size_t i = rest; i < len; ++i)
    if ((set->bitmap[p[i] >> 3] >> (p[i] & 7)) & 1) return static_cast<ptrdiff_t>(i);
  return -1;
}

ptrdiff_t zrn_avx2_quote_scan(const char *data, size_t len, unsigned char q, int *escaped) noexcept {
  if (q != '"' && q != '\'') {
    if (escaped) *escaped = 0;
    return zrn_avx2_find(data, len, q);
  }
  const unsigned char *p = bytes_of(data);
  int esc = 0;
  size_t i = 0;
  while (i + k_block <= len) {
    __m256i v = load(p + i);
    uint32_t m = q == '"' ? mask_of(_mm256_or_si256(eq(v, '"'), eq(v, '\\'))) : eq_mask(v, q);
    if (!m) {
      i += k_block;
      continue;
    }
    size_t at = i + first_bit(m);
    if (q == '"' && p[at] == '"') {
      if (escaped) *escaped = esc;
      return static_cast<ptrdiff_t>(at);
    }
    // A backslash escapes the byte after it; a doubled single quote is one quote.
    if (q == '\'' && !(at + 1 < len && p[at + 1] == '\'')) {
      if (escaped) *escaped = esc;
      return static_cast<ptrdiff_t>(at);
    }
    esc = 1;
    i = at + 2;
  }
  int tail_esc = 0;
  ptrdiff_t hit = i < len ? shifted(zrn_text_quote_scan_scalar(data + i, len - i, q, &tail_esc), i) : -1;
  if (escaped) *escaped = esc | tail_esc;
  return hit;
}

void zrn_avx2_scan_stats(const char *data, size_t len, zrn_scan_stats *stats) noexcept {
  constexpr unsigned char k_counted[] = {'\n', ',', '-', ':', '[', '{', '"', '\'', '|', '&'};
  constexpr size_t k_fields = sizeof k_counted;
  uint64_t counts[k_fields] = {};
  uint32_t high = 0, control = 0;
  size_t i = 0;
  if (data) {
    const unsigned char *p = bytes_of(data);
    for (; i + k_block <= len; i += k_block) {
      __m256i v = load(p + i);
      for (size_t k = 0; k < k_fields; ++k) counts[k] += bits_in(eq_mask(v, k_counted[k]));
      high |= mask_of(v);
      control |= control_mask(v);
    }
  }
  zrn_text_scan_stats_scalar(data ? data + i : data, len - i, stats);
  uint64_t *fields[k_fields] = {
      &stats->newlines, &stats->commas,        &stats->dashes,        &stats->colons, &stats->brackets,
      &stats->braces,   &stats->double_quotes, &stats->single_quotes, &stats->pipes,  &stats->ampersands};
  for (size_t k = 0; k < k_fields; ++k) *fields[k] += counts[k];
  stats->non_ascii |= high != 0;
  stats->control |= control != 0;
}

ptrdiff_t zrn_avx2_qbc_find(const char *data, size_t len) noexcept {
  size_t rest = 0;
  ptrdiff_t hit = first_in_blocks(bytes_of(data), len, &rest, [](__m256i v) {
    return mask_of(_mm256_or_si256(_mm256_or_si256(eq(v, '"'), eq(v, '\\')), below_space(v)));
  });
  if (hit >= 0) return hit;
  return shifted(zrn_text_qbc_find_scalar(data + rest, len - rest), rest);
}

int zrn_avx2_gate_scan(const char *data, size_t len) noexcept {
  size_t rest = 0;
  if (first_in_blocks(bytes_of(data), len, &rest, gate_mask) >= 0) return 1;
  return zrn_text_gate_scan_scalar(data + rest, len - rest);
}

namespace {

inline uint32_t break_mask(__m256i v) noexcept {
  return mask_of(_mm256_or_si256(eq(v, '\n'), eq(v, '\r')));
}

inline uint32_t mark_mask(__m256i v) noexcept {
  return mask_of(_mm256_or_si256(eq(v, ':'), eq(v, '#')));
}

// Line facts block by block from pos, for a line that the first two blocks do
// not hold; the portable routine finishes what the blocks leave open over
// the last bytes of the text.
[[gnu::noinline]] void line_facts_blocks(const char *data, size_t len, size_t pos,
                                         zrn_line_facts *facts) noexcept {
  const unsigned char *s = bytes_of(data) + pos;
  size_t avail = len - pos;
  size_t nonspace = k_npos, mark = k_npos;
  size_t i = 0;
  for (; avail - i >= k_block; i += k_block) {
    __m256i v = load(s + i);
    uint32_t breaks = break_mask(v);
    uint32_t in_line = breaks ? (breaks & (0u - breaks)) - 1 : ~0u;
    if (nonspace == k_npos)
      if (uint32_t m = ~eq_mask(v, ' ') & in_line) nonspace = i + first_bit(m);
    if (mark == k_npos)
      if (uint32_t m = mark_mask(v) & in_line) mark = i + first_bit(m);
    if (breaks) {
      size_t end = i + first_bit(breaks);
      facts->line_end = static_cast<uint32_t>(pos + end);
      facts->first_nonspace = static_cast<uint32_t>(pos + (nonspace != k_npos ? nonspace : end));
      facts->first_mark = static_cast<uint32_t>(pos + (mark != k_npos ? mark : end));
      facts->has_mark = mark != k_npos;
      return;
    }
  }
  zrn_line_facts rest;
  zrn_text_line_facts_scalar(data, len, pos + i, &rest);
  facts->line_end = rest.line_end;
  facts->first_nonspace = nonspace != k_npos ? static_cast<uint32_t>(pos + nonspace) : rest.first_nonspace;
  facts->first_mark = mark != k_npos ? static_cast<uint32_t>(pos + mark) : rest.first_mark;
  facts->has_mark = mark != k_npos || rest.has_mark;
}

// The facts of a line whose break is flagged in breaks (bit i for byte pos +
// i), from the masks of the same bytes: a line break is itself a non-space
// byte, and or-ing the breaks into the marks makes "no mark" come out as the
// end.
inline void facts_from_masks(size_t pos, uint64_t breaks, uint64_t marks, uint64_t nonspaces,
                             zrn_line_facts *facts) noexcept {
  uint64_t end = _tzcnt_u64(breaks);
  uint64_t mark = _tzcnt_u64(marks | breaks);
  facts->line_end = static_cast<uint32_t>(pos + end);
  facts->first_nonspace = static_cast<uint32_t>(pos + _tzcnt_u64(nonspaces | breaks));
  facts->first_mark = static_cast<uint32_t>(pos + mark);
  facts->has_mark = mark < end;
}

inline uint64_t wide(uint32_t low, uint32_t high) noexcept {
  return uint64_t{low} | (uint64_t{high} << 32);
}

}  // namespace

// Lines are mostly shorter than two blocks, so one or two loads settle all
// three facts without a loop.
int zrn_avx2_line_facts(const char *data, size_t len, size_t pos, zrn_line_facts *facts) noexcept {
  const unsigned char *s = bytes_of(data) + pos;
  size_t avail = len - pos;
  if (avail >= k_block) {
    __m256i v = load(s);
    uint32_t breaks = break_mask(v);
    if (breaks) {
      facts_from_masks(pos, breaks, mark_mask(v), ~eq_mask(v, ' '), facts);
      return 1;
    }
    if (avail >= 2 * k_block) {
      __m256i w = load(s + k_block);
      if (uint32_t later = break_mask(w)) {
        facts_from_masks(pos, wide(0, later), wide(mark_mask(v), mark_mask(w)),
                         wide(~eq_mask(v, ' '), ~eq_mask(w, ' ')), facts);
        return 1;
      }
    }
  }
  line_facts_blocks(data, len, pos, facts);
  return 1;
}

zrn_json_chunk zrn_text_json_chunk_avx2(const char *data, size_t len) noexcept {
  if (len != k_block) return zrn_text_json_chunk_scalar(data, len);
  __m256i v = load(bytes_of(data));
  __m256i digits = _mm256_cmpeq_epi8(_mm256_min_epu8(_mm256_sub_epi8(v, splat('0')), splat(9)),
                                     _mm256_sub_epi8(v, splat('0')));
  zrn_json_chunk m;
  m.quotes = eq_mask(v, '"');
  m.backslashes = eq_mask(v, '\\');
  m.structurals = mask_of(_mm256_or_si256(
      _mm256_or_si256(_mm256_or_si256(eq(v, ','), eq(v, ':')), _mm256_or_si256(eq(v, '['), eq(v, ']'))),
      _mm256_or_si256(eq(v, '{'), eq(v, '}'))));
  m.scalar_starts =
      mask_of(_mm256_or_si256(_mm256_or_si256(digits, eq(v, '-')),
                              _mm256_or_si256(eq(v, 'f'), _mm256_or_si256(eq(v, 'n'), eq(v, 't')))));
  m.controls = mask_of(below_space(v));
  m.valid = ~0u;
  return m;
}

namespace {

// The raw masks of a whole 64-byte block, from two 32-byte halves.
zrn_json_block_masks json_raw_masks(const unsigned char *p) noexcept {
  zrn_json_block_masks m{};
  for (size_t half = 0; half < 2; ++half) {
    __m256i v = load(p + k_block * half);
    unsigned shift = static_cast<unsigned>(k_block * half);
    __m256i ops = _mm256_or_si256(
        _mm256_or_si256(_mm256_or_si256(eq(v, ','), eq(v, ':')), _mm256_or_si256(eq(v, '['), eq(v, ']'))),
        _mm256_or_si256(eq(v, '{'), eq(v, '}')));
    m.quotes |= uint64_t{eq_mask(v, '"')} << shift;
    m.backslashes |= uint64_t{eq_mask(v, '\\')} << shift;
    m.operators |= uint64_t{mask_of(ops)} << shift;
    m.controls |= uint64_t{mask_of(below_space(v))} << shift;
  }
  return m;
}

// A short last block goes to the portable masks, which read no further.
struct vector_blocks {
  static zrn_json_block_masks raw(const unsigned char *p, size_t n) noexcept {
    return n == 64 ? json_raw_masks(p) : zrn_json_raw_masks(p, n);
  }
  static size_t lowest(uint64_t s) noexcept { return static_cast<size_t>(_tzcnt_u64(s)); }
};

}  // namespace

bool zrn_text_json_stage1_avx2(const char *data, size_t len, uint32_t *positions, size_t *count,
                               uint8_t *flags) noexcept {
  return zrn_json_index_positions<vector_blocks>(data, len, positions, count, flags);
}

bool zrn_text_json_stage1_masks_avx2(const char *data, size_t len, zrn_json_block_masks *blocks,
                                     size_t *count, uint8_t *flags) noexcept {
  return zrn_json_index_masks<vector_blocks>(data, len, blocks, count, flags);
}

namespace {

// Token classes by nibble: a byte is in a class when the bit of the class is
// set both in the entry of its low nibble and in that of its high nibble.
// Each set is exact (bytes of 0x80 and above are in none): the brackets are
// 5B 5D 7B 7D, the breaks 09 0A 0D, the controls 00 to 1F.
enum : uint8_t {
  TC_BACKSLASH = 0x01,
  TC_QUOTE = 0x02,
  TC_CONTROL = 0x04,
  TC_BREAK = 0x08,  // tab, LF, CR
  TC_SPACE = 0x10,
  TC_BRACKET = 0x20,
  TC_COLON = 0x40,
  TC_COMMA = 0x80,
};
constexpr uint8_t k_tc_blanks = TC_BREAK | TC_SPACE;

alignas(16) constexpr uint8_t k_tc_low[16] = {
    TC_CONTROL | TC_SPACE,
    TC_CONTROL,
    TC_CONTROL | TC_QUOTE,
    TC_CONTROL,
    TC_CONTROL,
    TC_CONTROL,
    TC_CONTROL,
    TC_CONTROL,
    TC_CONTROL,
    TC_CONTROL | TC_BREAK,
    TC_CONTROL | TC_COLON | TC_BREAK,
    TC_CONTROL | TC_BRACKET,
    TC_CONTROL | TC_COMMA | TC_BACKSLASH,
    TC_CONTROL | TC_BRACKET | TC_BREAK,
    TC_CONTROL,
    TC_CONTROL,
};
alignas(16) constexpr uint8_t k_tc_high[16] = {
    TC_CONTROL | TC_BREAK, TC_CONTROL, TC_COMMA | TC_SPACE | TC_QUOTE, TC_COLON, 0, TC_BRACKET | TC_BACKSLASH, 0,
    TC_BRACKET, 0, 0, 0, 0, 0, 0, 0, 0,
};

inline __m256i nibble_table(const uint8_t *t) noexcept {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(t)));
}

// Lanes holding bit (7 - k) of their class byte, found by moving it to bit 7:
// a 16-bit shift moves no bit of one byte into bit 7 of the next.
template <int k>
inline uint32_t class_bit(__m256i cls) noexcept {
  return mask_of(k == 0 ? cls : _mm256_slli_epi16(cls, k));
}

// The token classes of 64 bytes, with what the flags need gathered as
// vectors until the end of the call.
struct vector_token_blocks {
  __m256i low_table = nibble_table(k_tc_low);
  __m256i high_table = nibble_table(k_tc_high);
  __m256i any_byte = _mm256_setzero_si256();  // or of every byte: bit 7 for 0x80 and above

  // The classes of 32 bytes, at bit `shift` of the masks in m.
  void half(__m256i v, unsigned shift, zrn_json_token_masks *m) noexcept {
    const __m256i nibble = splat(0x0F);
    const __m256i cls =
        _mm256_and_si256(_mm256_shuffle_epi8(low_table, _mm256_and_si256(v, nibble)),
                         _mm256_shuffle_epi8(high_table, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
    // Operators are the three top bits: a class byte of at least TC_BRACKET.
    const __m256i ops = _mm256_cmpeq_epi8(_mm256_max_epu8(cls, splat(TC_BRACKET)), cls);
    const __m256i no_blank =
        _mm256_cmpeq_epi8(_mm256_and_si256(cls, splat(k_tc_blanks)), _mm256_setzero_si256());
    m->quotes |= uint64_t{class_bit<6>(cls)} << shift;
    m->backslashes |= uint64_t{class_bit<7>(cls)} << shift;
    m->operators |= uint64_t{mask_of(ops)} << shift;
    m->blanks |= uint64_t{~mask_of(no_blank)} << shift;
    m->controls |= uint64_t{class_bit<5>(cls)} << shift;
    any_byte = _mm256_or_si256(any_byte, v);
  }
  zrn_json_token_masks full(const unsigned char *p) noexcept {
    zrn_json_token_masks m{};
    half(load(p), 0, &m);
    half(load(p + k_block), static_cast<unsigned>(k_block), &m);
    return m;
  }
  // A short last block is copied into a zeroed one first, so that no load
  // reaches past the text; the zero bytes it adds are cleared from the masks.
  zrn_json_token_masks part(const unsigned char *p, size_t n) noexcept {
    alignas(32) unsigned char tail[64] = {};
    __builtin_memcpy(tail, p, n);
    zrn_json_token_masks m = full(tail);
    m.controls &= (uint64_t{1} << n) - 1;
    return m;
  }
  uint8_t seen() const noexcept { return mask_of(any_byte) ? ZRN_JSON_TOKEN_HIGH : 0; }
  static uint64_t inside(uint64_t quotes) noexcept {
    for (unsigned shift = 1; shift < 64; shift <<= 1) quotes ^= quotes << shift;
    return quotes;
  }
  static size_t lowest(uint64_t s) noexcept { return static_cast<size_t>(_tzcnt_u64(s)); }
  static size_t ones(uint64_t s) noexcept { return static_cast<size_t>(_mm_popcnt_u64(s)); }
};

}  // namespace

size_t zrn_text_json_tokens_avx2(const char *data, size_t from, size_t to, zrn_json_token_state *state,
                                 uint32_t *positions) noexcept {
  return zrn_json_tokens_of<vector_token_blocks>(bytes_of(data), from, to, state, positions);
}

constinit const zrn_text_kernels zrn_text_kernels_avx2 = {
    zrn_avx2_contains,
    zrn_avx2_find,
    zrn_avx2_find3,
    zrn_avx2_count,
    zrn_avx2_count3,
    zrn_avx2_copy_count3,
    zrn_avx2_find_not,
    zrn_avx2_stopset_find,
    zrn_avx2_quote_scan,
    zrn_avx2_scan_stats,
    zrn_avx2_qbc_find,
    zrn_avx2_gate_scan,
    zrn_avx2_line_facts,
    zrn_text_json_chunk_avx2,
    zrn_text_json_stage1_avx2,
    zrn_text_json_stage1_masks_avx2,
    zrn_avx2_utf8_fault,
    zrn_avx2_escape_find,
    zrn_text_json_tokens_avx2,
};
