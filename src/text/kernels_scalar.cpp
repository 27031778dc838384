// The portable kernels (line facts and the structural indexers have files
// of their own) and the portable table.
#include <bit>
#include <cstring>

#include "text/kernels.h"
#include "text/swar.h"

namespace {

// Counting keeps one byte counter per lane of a 16-byte group, which the
// compiler turns into vector compares and subtractions; 255 groups fill a
// counter at most, then the lanes are added up.
constexpr size_t k_count_lanes = 16;
constexpr size_t k_count_rounds = 255;

size_t count_rounds(const unsigned char *p, size_t rounds, unsigned char c) noexcept {
  uint8_t lane[k_count_lanes] = {};
  for (size_t r = 0; r < rounds; ++r, p += k_count_lanes)
    for (size_t j = 0; j < k_count_lanes; ++j) lane[j] = static_cast<uint8_t>(lane[j] + (p[j] == c));
  size_t n = 0;
  for (uint8_t v : lane) n += v;
  return n;
}

inline const unsigned char *bytes_of(const char *data) noexcept {
  return reinterpret_cast<const unsigned char *>(data);
}

// The characters scan_stats counts, in the order of its fields.
constexpr unsigned char k_stats_chars[] = {'\n', ',', '-', ':', '[', '{', '"', '\'', '|', '&'};
constexpr size_t k_stats_counted = sizeof k_stats_chars;

constexpr size_t k_stats_piece = k_count_lanes * k_count_rounds;

constexpr uint8_t k_flag_non_ascii = 0x80;
constexpr uint8_t k_flag_control = 0x01;

// A byte's flag bits: its own high bit, and k_flag_control for a control
// byte other than tab, LF and CR, or 0x7F.
inline uint8_t stats_flags(unsigned char b) noexcept {
  bool control = (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F;
  return static_cast<uint8_t>((b & k_flag_non_ascii) | (control ? k_flag_control : 0));
}

// The or of the flag bits of p[0, n), in a loop the compiler vectorizes.
unsigned stats_flags_of(const unsigned char *p, size_t n) noexcept {
  uint8_t any = 0;
  for (size_t k = 0; k < n; ++k) any = static_cast<uint8_t>(any | stats_flags(p[k]));
  return any;
}

inline uint64_t qbc_lanes(uint64_t w) noexcept {
  return swar_eq(w, '"') | swar_eq(w, '\\') | swar_below_space(w);
}

// First lane flagged by lanes(word) over the whole text, or -1.
template <uint64_t (*lanes)(uint64_t)>
ptrdiff_t swar_find_first(const char *data, size_t len) noexcept {
  const unsigned char *p = bytes_of(data);
  size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t hit = lanes(swar_load(p + i));
    if (hit) return static_cast<ptrdiff_t>(i + swar_first_lane(hit));
  }
  if (i < len) {
    uint64_t hit = lanes(swar_load_partial(p + i, len - i)) & swar_lanes_below(len - i);
    if (hit) return static_cast<ptrdiff_t>(i + swar_first_lane(hit));
  }
  return -1;
}

// A stop set's bitmap as four words, bit b of the whole being byte value b.
// Each byte gives one bit of a hit mask, so eight bytes cost one branch.
struct stopset_bits {
  uint64_t word[4];
  explicit stopset_bits(const zrn_stopset &set) noexcept {
    for (size_t k = 0; k < 4; ++k) word[k] = swar_load(set.bitmap + 8 * k);
  }
  bool has_ascii() const noexcept { return (word[0] | word[1]) != 0; }
  uint64_t member(unsigned char b) const noexcept { return (word[b >> 6] >> (b & 63)) & 1; }
  uint64_t members8(const unsigned char *p) const noexcept {
    uint64_t hits = 0;
    for (size_t k = 0; k < 8; ++k) hits |= member(p[k]) << k;
    return hits;
  }
  // Bit k for byte k of p[0, n), n below 64.
  uint64_t members(const unsigned char *p, size_t n) const noexcept {
    uint64_t hits = 0;
    for (size_t k = 0; k < n; ++k) hits |= member(p[k]) << k;
    return hits;
  }
};

inline size_t first_bit(uint64_t mask) noexcept {
  return static_cast<size_t>(std::countr_zero(mask));
}

// High bits of the bytes of `words` words from p.
inline uint64_t swar_high_lanes(const unsigned char *p, size_t words) noexcept {
  uint64_t any = 0;
  for (size_t k = 0; k < words; ++k) any |= swar_load(p + 8 * k);
  return any & k_swar_high;
}

}  // namespace

int zrn_text_contains_scalar(const char *data, size_t len, unsigned char c) noexcept {
  return len && std::memchr(data, c, len) ? 1 : 0;
}

ptrdiff_t zrn_text_find_scalar(const char *data, size_t len, unsigned char c) noexcept {
  if (!len) return -1;
  const void *hit = std::memchr(data, c, len);
  return hit ? static_cast<const char *>(hit) - data : -1;
}

ptrdiff_t zrn_text_find3_scalar(const char *data, size_t len, unsigned char c1, unsigned char c2,
                                unsigned char c3) noexcept {
  if (len < 3) return -1;
  const unsigned char *p = bytes_of(data);
  size_t last = len - 3;  // the pattern must start at or before this
  for (size_t i = 0; i <= last;) {
    const void *hit = std::memchr(p + i, c1, last + 1 - i);
    if (!hit) return -1;
    i = static_cast<size_t>(static_cast<const unsigned char *>(hit) - p);
    if (p[i + 1] == c2 && p[i + 2] == c3) return static_cast<ptrdiff_t>(i);
    ++i;
  }
  return -1;
}

size_t zrn_text_count_char_scalar(const char *data, size_t len, unsigned char c) noexcept {
  const unsigned char *p = bytes_of(data);
  size_t n = 0, i = 0;
  while (len - i >= k_count_lanes) {
    size_t rounds = (len - i) / k_count_lanes;
    if (rounds > k_count_rounds) rounds = k_count_rounds;
    n += count_rounds(p + i, rounds, c);
    i += rounds * k_count_lanes;
  }
  for (; i < len; ++i) n += p[i] == c;
  return n;
}

void zrn_text_count3_scalar(const char *data, size_t len, unsigned char c1, unsigned char c2,
                            unsigned char c3, size_t *n1, size_t *n2, size_t *n3) noexcept {
  const unsigned char *p = bytes_of(data);
  size_t a = 0, b = 0, c = 0;
  for (size_t i = 0; i < len; ++i) {
    a += p[i] == c1;
    b += p[i] == c2;
    c += p[i] == c3;
  }
  *n1 = a;
  *n2 = b;
  *n3 = c;
}

void zrn_text_copy_count3_scalar(char *dst, const char *src, size_t len, unsigned char c1, unsigned char c2,
                                 unsigned char c3, size_t *n1, size_t *n2, size_t *n3) noexcept {
  if (len) std::memcpy(dst, src, len);
  zrn_text_count3_scalar(src, len, c1, c2, c3, n1, n2, n3);
}

ptrdiff_t zrn_text_find_not_scalar(const char *data, size_t len, unsigned char c) noexcept {
  const unsigned char *p = bytes_of(data);
  size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t differ = swar_ne(swar_load(p + i), c);
    if (differ) return static_cast<ptrdiff_t>(i + swar_first_lane(differ));
  }
  for (; i < len; ++i)
    if (p[i] != c) return static_cast<ptrdiff_t>(i);
  return -1;
}

ptrdiff_t zrn_text_stopset_find_scalar(const zrn_stopset *set, const char *data, size_t len) noexcept {
  const unsigned char *p = bytes_of(data);
  const stopset_bits bits(*set);
  size_t i = 0;
  if (!bits.has_ascii()) {
    // Only bytes of 0x80 and above can stop, so ASCII goes by a word at a
    // time and long ASCII runs by four words.
    for (; i + 8 <= len; i += 8) {
      while (i + 32 <= len && !swar_high_lanes(p + i, 4)) i += 32;
      if (i + 8 > len) break;
      if (!swar_high_lanes(p + i, 1)) continue;
      if (uint64_t hits = bits.members8(p + i)) return static_cast<ptrdiff_t>(i + first_bit(hits));
    }
  } else {
    for (; i + 8 <= len; i += 8)
      if (uint64_t hits = bits.members8(p + i)) return static_cast<ptrdiff_t>(i + first_bit(hits));
  }
  if (uint64_t hits = bits.members(p + i, len - i)) return static_cast<ptrdiff_t>(i + first_bit(hits));
  return -1;
}

ptrdiff_t zrn_text_quote_scan_scalar(const char *data, size_t len, unsigned char q, int *escaped) noexcept {
  const unsigned char *p = bytes_of(data);
  int esc = 0;
  ptrdiff_t result = -1;
  if (q == '"') {
    for (size_t i = 0; i < len;) {
      if (p[i] == '\\') {
        esc = 1;
        i += 2;
      } else if (p[i] == '"') {
        result = static_cast<ptrdiff_t>(i);
        break;
      } else {
        ++i;
      }
    }
  } else if (q == '\'') {
    for (size_t i = 0; i < len; ++i) {
      if (p[i] != '\'') continue;
      if (i + 1 < len && p[i + 1] == '\'') {
        esc = 1;
        ++i;
      } else {
        result = static_cast<ptrdiff_t>(i);
        break;
      }
    }
  } else {
    result = zrn_text_find_scalar(data, len, q);
  }
  if (escaped) *escaped = esc;
  return result;
}

void zrn_text_scan_stats_scalar(const char *data, size_t len, zrn_scan_stats *stats) noexcept {
  uint64_t counts[k_stats_counted] = {};
  unsigned flags = 0;
  if (data) {
    const unsigned char *p = bytes_of(data);
    // A pass per counted character over each piece small enough to stay
    // in the first-level cache; every pass is a vectorized count.
    for (size_t i = 0; i < len; i += k_stats_piece) {
      size_t n = len - i < k_stats_piece ? len - i : k_stats_piece;
      for (size_t k = 0; k < k_stats_counted; ++k)
        counts[k] += zrn_text_count_char_scalar(data + i, n, k_stats_chars[k]);
      flags |= stats_flags_of(p + i, n);
    }
  }
  uint64_t *fields[k_stats_counted] = {
      &stats->newlines, &stats->commas,        &stats->dashes,        &stats->colons, &stats->brackets,
      &stats->braces,   &stats->double_quotes, &stats->single_quotes, &stats->pipes,  &stats->ampersands};
  for (size_t k = 0; k < k_stats_counted; ++k) *fields[k] = counts[k];
  stats->non_ascii = (flags & k_flag_non_ascii) != 0;
  stats->control = (flags & k_flag_control) != 0;
}

ptrdiff_t zrn_text_qbc_find_scalar(const char *data, size_t len) noexcept {
  return swar_find_first<qbc_lanes>(data, len);
}

int zrn_text_gate_scan_scalar(const char *data, size_t len) noexcept {
  const unsigned char *p = bytes_of(data);
  size_t i = 0;
  // Lanes are independent, so their order does not matter for a yes or no
  // and the words need no byte swap. Long runs go 256 bytes per test in a
  // loop the compiler vectorizes, then 32 bytes per test.
  auto word = [p](size_t at) {
    uint64_t w;
    std::memcpy(&w, p + at, 8);
    return swar_gate_lanes(w);
  };
  for (; i + 256 <= len; i += 256) {
    uint64_t bad = 0;
    for (size_t k = 0; k < 256; k += 8) bad |= word(i + k);
    if (bad) return 1;
  }
  for (; i + 32 <= len; i += 32)
    if (word(i) | word(i + 8) | word(i + 16) | word(i + 24)) return 1;
  return swar_find_first<swar_gate_lanes>(data + i, len - i) >= 0;
}

constinit const zrn_text_kernels zrn_text_kernels_scalar = {
    zrn_text_contains_scalar,     zrn_text_find_scalar,         zrn_text_find3_scalar,
    zrn_text_count_char_scalar,   zrn_text_count3_scalar,       zrn_text_copy_count3_scalar,
    zrn_text_find_not_scalar,     zrn_text_stopset_find_scalar, zrn_text_quote_scan_scalar,
    zrn_text_scan_stats_scalar,   zrn_text_qbc_find_scalar,     zrn_text_gate_scan_scalar,
    zrn_text_line_facts_scalar,   zrn_text_json_chunk_scalar,   zrn_text_json_stage1_scalar,
    zrn_text_json_stage1_masks_scalar, zrn_text_utf8_fault_scalar, zrn_text_escape_find_scalar,
    zrn_text_json_tokens_scalar,
};
