// The table of byte-scanning kernels, its records and the portable kernels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vozarezaz.h"

// A set of byte values. The bitmap is the truth; the nibble tables describe
// the same set for vector kernels: with pair_count k of 1 or 2, b is a member
// when low[j][b & 15] & high[j][b >> 4] is non-zero for some j < k. With a
// pair_count of 0 only the bitmap describes the set.
struct zrn_stopset {
  uint8_t bitmap[32];
  uint8_t pair_count;
  uint8_t low[4][16];
  uint8_t high[4][16];
};
static_assert(sizeof(zrn_stopset) == 161, "stop sets are a fixed 161-byte record");

struct zrn_scan_stats {
  uint64_t newlines;
  uint64_t commas;
  uint64_t dashes;
  uint64_t colons;
  uint64_t brackets;  // '['
  uint64_t braces;    // '{'
  uint64_t double_quotes;
  uint64_t single_quotes;
  uint64_t pipes;
  uint64_t ampersands;
  uint32_t non_ascii;  // 1 when a byte of 0x80 or above occurs
  uint32_t control;    // 1 when a control byte other than tab, LF, CR, or 0x7F occurs
};

// Offsets are absolute in the text, not relative to the line start.
struct zrn_line_facts {
  uint32_t line_end;
  uint32_t first_nonspace;
  uint32_t first_mark;  // first ':' or '#' of the line
  uint32_t has_mark;
};

// Bit i describes byte i of a chunk of at most 32 bytes.
struct zrn_json_chunk {
  uint32_t quotes;
  uint32_t backslashes;
  uint32_t structurals;
  uint32_t scalar_starts;
  uint32_t controls;
  uint32_t valid;
};

// zrn_json_block_masks and the ZRN_JSON_FLAG_* bits of the indexers are public.

// What the token index carries from one block to the next, and what it saw:
// ZRN_JSON_FLAG_* and ZRN_JSON_TOKEN_HIGH.
struct zrn_json_token_state {
  uint64_t escape_carry;  // the last block ended on an unfinished escape
  uint64_t string_carry;  // the last block ended inside a string
  uint64_t run_carry;     // the last block ended inside a run of other bytes
  uint8_t flags;
};

enum : uint8_t { ZRN_JSON_TOKEN_HIGH = 0x04 };  // a byte of 0x80 or above

// Index results are -1 when nothing is found. No kernel reads outside
// data[0, len) or allocates.
struct zrn_text_kernels {
  int (*contains)(const char *data, size_t len, unsigned char c) noexcept;
  ptrdiff_t (*find)(const char *data, size_t len, unsigned char c) noexcept;
  ptrdiff_t (*find3)(const char *data, size_t len, unsigned char c1, unsigned char c2,
                     unsigned char c3) noexcept;
  size_t (*count_char)(const char *data, size_t len, unsigned char c) noexcept;
  void (*count3)(const char *data, size_t len, unsigned char c1, unsigned char c2, unsigned char c3,
                 size_t *n1, size_t *n2, size_t *n3) noexcept;
  void (*copy_count3)(char *dst, const char *src, size_t len, unsigned char c1, unsigned char c2,
                      unsigned char c3, size_t *n1, size_t *n2, size_t *n3) noexcept;
  ptrdiff_t (*find_not)(const char *data, size_t len, unsigned char c) noexcept;
  ptrdiff_t (*stopset_find)(const zrn_stopset *set, const char *data, size_t len) noexcept;
  ptrdiff_t (*quote_scan)(const char *data, size_t len, unsigned char q, int *escaped) noexcept;
  void (*scan_stats)(const char *data, size_t len, zrn_scan_stats *stats) noexcept;
  ptrdiff_t (*qbc_find)(const char *data, size_t len) noexcept;
  int (*gate_scan)(const char *data, size_t len) noexcept;
  int (*line_facts)(const char *data, size_t len, size_t pos, zrn_line_facts *facts) noexcept;
  zrn_json_chunk (*json_chunk)(const char *data, size_t len) noexcept;
  bool (*json_stage1)(const char *data, size_t len, uint32_t *positions, size_t *count,
                      uint8_t *flags) noexcept;
  bool (*json_stage1_masks)(const char *data, size_t len, zrn_json_block_masks *blocks, size_t *count,
                            uint8_t *flags) noexcept;
  // The offset of the first byte that is not well-formed UTF-8 (or, with
  // printable non-zero, not printable), as zrn_utf8_validate reports it.
  ptrdiff_t (*utf8_fault)(const char *data, size_t len, int printable) noexcept;
  // The offset of the first byte a double-quoted (json zero) or JSON string
  // cannot copy as it stands: an ASCII byte it escapes, or the start of a
  // UTF-8 sequence that is ill-formed or that double quotes escape.
  ptrdiff_t (*escape_find)(const char *data, size_t len, int json) noexcept;
  // The token offsets of the 64-byte blocks of data[from, to), to - from a
  // multiple of 64 unless to is the end of the text, carrying *state from
  // the block before from (zero at the start of the text); the number
  // written to positions, which has room for to - from entries and seven
  // more (json_tokens.h says which bytes are tokens).
  size_t (*json_tokens)(const char *data, size_t from, size_t to, zrn_json_token_state *state,
                        uint32_t *positions) noexcept;
};

// The process-wide table, chosen on first use from the processor's features.
// Never null; the choice never changes afterwards.
const zrn_text_kernels *zrn_text_active() noexcept;

extern const zrn_text_kernels zrn_text_kernels_scalar;

int zrn_text_contains_scalar(const char *data, size_t len, unsigned char c) noexcept;
ptrdiff_t zrn_text_find_scalar(const char *data, size_t len, unsigned char c) noexcept;
ptrdiff_t zrn_text_find3_scalar(const char *data, size_t len, unsigned char c1, unsigned char c2,
                                unsigned char c3) noexcept;
size_t zrn_text_count_char_scalar(const char *data, size_t len, unsigned char c) noexcept;
void zrn_text_count3_scalar(const char *data, size_t len, unsigned char c1, unsigned char c2,
                            unsigned char c3, size_t *n1, size_t *n2, size_t *n3) noexcept;
void zrn_text_copy_count3_scalar(char *dst, const char *src, size_t len, unsigned char c1, unsigned char c2,
                                 unsigned char c3, size_t *n1, size_t *n2, size_t *n3) noexcept;
ptrdiff_t zrn_text_find_not_scalar(const char *data, size_t len, unsigned char c) noexcept;
ptrdiff_t zrn_text_stopset_find_scalar(const zrn_stopset *set, const char *data, size_t len) noexcept;
ptrdiff_t zrn_text_quote_scan_scalar(const char *data, size_t len, unsigned char q, int *escaped) noexcept;
void zrn_text_scan_stats_scalar(const char *data, size_t len, zrn_scan_stats *stats) noexcept;
ptrdiff_t zrn_text_qbc_find_scalar(const char *data, size_t len) noexcept;
int zrn_text_gate_scan_scalar(const char *data, size_t len) noexcept;
int zrn_text_line_facts_scalar(const char *data, size_t len, size_t pos, zrn_line_facts *facts) noexcept;
zrn_json_chunk zrn_text_json_chunk_scalar(const char *data, size_t len) noexcept;
bool zrn_text_json_stage1_scalar(const char *data, size_t len, uint32_t *positions, size_t *count,
                            uint8_t *flags) noexcept;
bool zrn_text_json_stage1_masks_scalar(const char *data, size_t len, zrn_json_block_masks *blocks, size_t *count,
                                  uint8_t *flags) noexcept;
ptrdiff_t zrn_text_utf8_fault_scalar(const char *data, size_t len, int printable) noexcept;
ptrdiff_t zrn_text_escape_find_scalar(const char *data, size_t len, int json) noexcept;
size_t zrn_text_json_tokens_scalar(const char *data, size_t from, size_t to, zrn_json_token_state *state,
                                   uint32_t *positions) noexcept;

// The 32-byte-vector table and its kernels, for processors with AVX2; each
// kernel gives exactly the result of the portable one in its slot.
#ifdef ZRN_TEXT_HAVE_AVX2
extern const zrn_text_kernels zrn_text_kernels_avx2;

int zrn_avx2_contains(const char *data, size_t len, unsigned char c) noexcept;
ptrdiff_t zrn_avx2_find(const char *data, size_t len, unsigned char c) noexcept;
ptrdiff_t zrn_avx2_find3(const char *data, size_t len, unsigned char c1, unsigned char c2,
                         unsigned char c3) noexcept;
size_t zrn_avx2_count(const char *data, size_t len, unsigned char c) noexcept;
void zrn_avx2_count3(const char *data, size_t len, unsigned char c1, unsigned char c2, unsigned char c3,
                     size_t *n1, size_t *n2, size_t *n3) noexcept;
void zrn_avx2_copy_count3(char *dst, const char *src, size_t len, unsigned char c1, unsigned char c2,
                          unsigned char c3, size_t *n1, size_t *n2, size_t *n3) noexcept;
ptrdiff_t zrn_avx2_find_not(const char *data, size_t len, unsigned char c) noexcept;
ptrdiff_t zrn_avx2_stopset_find(const zrn_stopset *set, const char *data, size_t len) noexcept;
ptrdiff_t zrn_avx2_quote_scan(const char *data, size_t len, unsigned char q, int *escaped) noexcept;
void zrn_avx2_scan_stats(const char *data, size_t len, zrn_scan_stats *stats) noexcept;
ptrdiff_t zrn_avx2_qbc_find(const char *data, size_t len) noexcept;
int zrn_avx2_gate_scan(const char *data, size_t len) noexcept;
int zrn_avx2_line_facts(const char *data, size_t len, size_t pos, zrn_line_facts *facts) noexcept;
zrn_json_chunk zrn_text_json_chunk_avx2(const char *data, size_t len) noexcept;
bool zrn_text_json_stage1_avx2(const char *data, size_t len, uint32_t *positions, size_t *count,
                               uint8_t *flags) noexcept;
bool zrn_text_json_stage1_masks_avx2(const char *data, size_t len, zrn_json_block_masks *blocks,
                                     size_t *count, uint8_t *flags) noexcept;
ptrdiff_t zrn_avx2_utf8_fault(const char *data, size_t len, int printable) noexcept;
ptrdiff_t zrn_avx2_escape_find(const char *data, size_t len, int json) noexcept;
size_t zrn_text_json_tokens_avx2(const char *data, size_t from, size_t to, zrn_json_token_state *state,
                                 uint32_t *positions) noexcept;
#endif

// Line facts looking at no more than cap bytes from pos: 1 when the record
// was filled, 0 (record untouched) when no line break lies within the cap
// and more than cap bytes remain.
int zrn_text_line_facts_capped(const char *data, size_t len, size_t pos, size_t cap,
                               zrn_line_facts *facts) noexcept;
