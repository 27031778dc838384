// The word-form tape: one 64-bit store per record, its columns derived only
// when a reader needs them.
#include <cstring>

#include "json/tape_fused.h"

namespace {

// Longest string or number a word's length field holds.
constexpr size_t k_word_len_max = (size_t{1} << 24) - 1;

struct tf_words {
  static constexpr bool checks_utf8 = false;
  uint64_t *words;
  bool put(uint32_t i, uint8_t type, size_t start, size_t len) noexcept {
    if (len > k_word_len_max) [[unlikely]]
      return false;
    words[i] = (uint64_t{start} << 32) | (uint64_t{len} << 8) | type;
    return true;
  }
  void link(uint32_t open, uint32_t close) noexcept {
    words[open] = (uint64_t{close} << 32) | (words[open] & 0xFF);
  }
};

}  // namespace

int zrn_tape_words_build(const zrn_text_kernels *kernels, const char *text, size_t len, size_t start,
                         zarnel_tape *tape, bool check_numbers, uint8_t decline, bool reuse,
                         zrn_tape_reader reader) noexcept {
  const bool reused = reuse && tape->fused && tape->words && tape->block && tape->text_len >= uint64_t{len} + 2;
  if (reused) {
    // Columns derived from the block's last tape are laid by that tape's count.
    tape->types = nullptr;
    tape->starts = tape->lens = nullptr;
  } else {
    std::memset(tape, 0, sizeof *tape);
    if (!zrn_tape_alloc(tape, len, true)) return ZRN_TAPE_NOMEM;
  }
  tf_words out{tape->words};
  uint64_t count = 0;
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  ptrdiff_t utf8 = ZRN_TAPE_UTF8_UNCHECKED;
  const int r = check_numbers ? tf_build<tf_words, true>(kernels, p, len, start, decline, reader, out, &count, &utf8)
                              : tf_build<tf_words, false>(kernels, p, len, start, decline, reader, out, &count, &utf8);
  if (r != ZRN_TAPE_BUILT) {
    zrn_tape_release(tape);
    return ZRN_TAPE_DECLINED;
  }
  zrn_tape_finish(tape, text, len, count);
  tape->fused = 1;
  tape->columns_ready = 0;
  tape->has_big = 0;
  return ZRN_TAPE_BUILT;
}

int zrn_tape_walk_lenient_fused(const zrn_text_kernels *kernels, const char *text, size_t len, size_t start,
                                zarnel_tape *tape, bool check_numbers, bool check_strings, bool reuse,
                                zrn_tape_reader reader) noexcept {
  // Checked strings hold no byte of 0x80 and above, and a tab is no blank
  // then: inside a string it is a control byte, between tokens no token.
  const uint8_t decline = check_strings ? ZRN_TAPE_DECLINE_HIGH | ZRN_TAPE_DECLINE_TAB : 0;
  return zrn_tape_words_build(kernels, text, len, start, tape, check_numbers, decline, reuse, reader);
}
