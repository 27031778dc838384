// The JSON tape's builders and its block, for the parse entry points, the
// readers of tapes and the YAML tape's flow classifier.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vozarezaz.h"

struct zrn_text_kernels;

// Results of the builders.
enum : int { ZRN_TAPE_BUILT = 0, ZRN_TAPE_DECLINED = 1, ZRN_TAPE_NOMEM = 2 };

// A UTF-8 fault offset that the builder did not find out.
inline constexpr ptrdiff_t ZRN_TAPE_UTF8_UNCHECKED = -2;

// Byte classes that make the fast builders decline, besides a control byte
// inside a string, which always does.
enum : uint8_t {
  ZRN_TAPE_DECLINE_HIGH = 0x04,  // a byte of 0x80 or above (the index's ZRN_JSON_TOKEN_HIGH)
  ZRN_TAPE_DECLINE_TAB = 0x08,   // a tab
  ZRN_TAPE_DECLINE_DEL = 0x10,   // a byte 0x7F
};

// How the fast builders read a text: through its token index when tokens
// are dense, byte by byte otherwise, or the one way named (for tests that
// hold both to the record walk). Every way records the same tape.
enum class zrn_tape_reader : uint8_t { suited, index, bytes };

// Sets up the block of a tape for a text of len bytes: room for len + 2
// records in words when with_words (the columns null, laid when asked for),
// else in columns (words null); count 0, flags clear. False when out of memory.
bool zrn_tape_alloc(zarnel_tape *tape, uint64_t len, bool with_words) noexcept;

// Marks the tape filled: count records of text[0, len).
void zrn_tape_finish(zarnel_tape *tape, const char *text, size_t len, uint64_t count) noexcept;

// Frees the block and clears the record.
void zrn_tape_release(zarnel_tape *tape) noexcept;

// The columns of the tape, derived from its words first when it is in word
// form; false when the tape has none to read.
bool zrn_tape_columns_ready(zarnel_tape *tape) noexcept;

// The record walk: the strict grammar over the whole of text[0, len),
// recording every token; the general builder the fast ones must equal.
// Declined with the offset where the text went wrong in *fail.
int zrn_tape_walk(const zrn_text_kernels *kernels, const char *text, size_t len, zarnel_tape *tape,
                  size_t *fail) noexcept;

// The fast builder of the text whose root container opens at start: the
// records of zrn_tape_walk in columns, or declined for anything it does not
// handle. When built, *utf8 (if given) is the offset of the first byte that
// is not well-formed UTF-8, -1 when every byte is, or ZRN_TAPE_UTF8_UNCHECKED
// when the builder did not look.
int zrn_tape_walk_columns_fused(const zrn_text_kernels *kernels, const char *text, size_t len, size_t start,
                                zarnel_tape *tape, ptrdiff_t *utf8 = nullptr,
                                zrn_tape_reader reader = zrn_tape_reader::suited) noexcept;

// The word-form builder of the container that opens at start. check_numbers
// holds numbers to their grammar (else runs of number bytes are recorded as
// ZARNEL_TAPE_NUMBER); check_strings refuses string bytes of 0x80 and above
// and tabs between tokens. reuse takes the tape's block again when it is a
// word-form block big enough (its capacity in text_len). A string or number
// too long for a word's 24-bit length declines.
int zrn_tape_walk_lenient_fused(const zrn_text_kernels *kernels, const char *text, size_t len, size_t start,
                                zarnel_tape *tape, bool check_numbers, bool check_strings, bool reuse,
                                zrn_tape_reader reader = zrn_tape_reader::suited) noexcept;

// The word-form builder with the byte classes that make it decline named
// by ZRN_TAPE_DECLINE_* bits.
int zrn_tape_words_build(const zrn_text_kernels *kernels, const char *text, size_t len, size_t start,
                         zarnel_tape *tape, bool check_numbers, uint8_t decline, bool reuse,
                         zrn_tape_reader reader = zrn_tape_reader::suited) noexcept;

// The exported parses with the given kernel table (the benchmarks compare the
// portable table with the chosen one).
int zrn_parse_json_tape_with(const zrn_text_kernels *kernels, const char *data, size_t len,
                             zarnel_tape *tape) noexcept;
int zrn_parse_json_tape_lenient_with(const zrn_text_kernels *kernels, const char *data, size_t len,
                                     zarnel_tape *tape) noexcept;
