// The portable kernels (line facts and the structural indexers have files
// of their own) and the portable table.
#include <cstring>

#include "text/kernels.h"
#include "text/swar.h"

namespace {

inline const unsigned char *bytes_of(const char *data) noexcept {
  return reinterpret_cast<const unsigned char *>(data);
}

// Counter slots of scan_stats, then a sink for bytes that nothing counts and
// the slots behind the two flags.
enum : uint8_t {
  STATS_NEWLINES,
  STATS_COMMAS,
  STATS_DASHES,
  STATS_COLONS,
  STATS_BRACKETS,
  STATS_BRACES,
  STATS_DOUBLE_QUOTES,
  STATS_SINGLE_QUOTES,
  STATS_PIPES,
  STATS_AMPERSANDS,
  STATS_NONE,
  STATS_CONTROL,
  STATS_NON_ASCII,
  STATS_SLOTS
};

constexpr struct stats_table {
  uint8_t slot[256];
  constexpr stats_table() : slot{} {
    for (unsigned b = 0; b < 256; ++b) {
      bool control = (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F;
      slot[b] = b >= 0x80 ? STATS_NON_ASCII : control ? STATS_CONTROL : STATS_NONE;
    }
    const char counted[] = "\n,-:[{\"'|&";
    for (uint8_t i = 0; i < STATS_NONE; ++i) slot[static_cast<unsigned char>(counted[i])] = i;
  }
} k_stats_slots;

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
  size_t n = 0;
  for (size_t i = 0; i < len; ++i) n += p[i] == c;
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
  // A table of bit masks instead of a variable shift, which x86 serializes.
  static constexpr uint8_t k_bit[8] = {1, 2, 4, 8, 16, 32, 64, 128};
  auto member = [set](unsigned char b) { return set->bitmap[b >> 3] & k_bit[b & 7]; };
  size_t i = 0;
  // Eight lookups joined before one branch; the byte loop then finds the hit.
  for (; i + 8 <= len; i += 8) {
    unsigned any = 0;
    for (size_t k = 0; k < 8; ++k) any |= member(p[i + k]);
    if (any) break;
  }
  for (; i < len; ++i)
    if (member(p[i])) return static_cast<ptrdiff_t>(i);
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
  uint64_t counts[STATS_SLOTS] = {};
  if (data) {
    const unsigned char *p = bytes_of(data);
    for (size_t i = 0; i < len; ++i) counts[k_stats_slots.slot[p[i]]]++;
  }
  stats->newlines = counts[STATS_NEWLINES];
  stats->commas = counts[STATS_COMMAS];
  stats->dashes = counts[STATS_DASHES];
  stats->colons = counts[STATS_COLONS];
  stats->brackets = counts[STATS_BRACKETS];
  stats->braces = counts[STATS_BRACES];
  stats->double_quotes = counts[STATS_DOUBLE_QUOTES];
  stats->single_quotes = counts[STATS_SINGLE_QUOTES];
  stats->pipes = counts[STATS_PIPES];
  stats->ampersands = counts[STATS_AMPERSANDS];
  stats->non_ascii = counts[STATS_NON_ASCII] != 0;
  stats->control = counts[STATS_CONTROL] != 0;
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
    zrn_text_line_facts_scalar,   zrn_text_json_chunk_scalar,   zrn_json_stage1_scalar,
    zrn_json_stage1_masks_scalar,
};
