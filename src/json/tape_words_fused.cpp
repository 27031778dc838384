// The word-form tape: one 64-bit store per record, its columns derived only
// when a reader needs them.
#include <cstring>

#include "json/tape_fused.h"

namespace {

// Longest string or number a word's length field holds.
constexpr size_t k_word_len_max = (size_t{1} << 24) - 1;

struct tf_words {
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

template <bool check_numbers, bool check_strings>
int tf_words_build(const zrn_text_kernels *k, const unsigned char *p, size_t len, size_t start, tf_words &out,
                   uint64_t *count) noexcept {
  return tf_build<tf_words, check_numbers, check_strings>(k, p, len, start, out, count);
}

}  // namespace

int zrn_tape_walk_lenient_fused(const zrn_text_kernels *kernels, const char *text, size_t len, size_t start,
                                zarnel_tape *tape, bool check_numbers, bool check_strings,
                                bool reuse) noexcept {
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
  int r;
  if (check_numbers)
    r = check_strings ? tf_words_build<true, true>(kernels, p, len, start, out, &count)
                      : tf_words_build<true, false>(kernels, p, len, start, out, &count);
  else
    r = check_strings ? tf_words_build<false, true>(kernels, p, len, start, out, &count)
                      : tf_words_build<false, false>(kernels, p, len, start, out, &count);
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
