// Truth readers. Neither knows any spelling of false: 0 only means "not a true word".
#include "scalar/scalar_class.h"
#include "vozarezaz.h"

namespace {

struct num_true_word {
  uint64_t word;
  size_t len;
};

#define NUM_TRUE_WORD(w) \
  { zrn_word(w), sizeof(w) - 1 }

constexpr num_true_word k_true_words[] = {
    NUM_TRUE_WORD("y"),    NUM_TRUE_WORD("Y"),    NUM_TRUE_WORD("on"),   NUM_TRUE_WORD("On"),
    NUM_TRUE_WORD("ON"),   NUM_TRUE_WORD("yes"),  NUM_TRUE_WORD("Yes"),  NUM_TRUE_WORD("YES"),
    NUM_TRUE_WORD("true"), NUM_TRUE_WORD("True"), NUM_TRUE_WORD("TRUE"),
};

constexpr num_true_word k_true_words_lower[] = {
    NUM_TRUE_WORD("y"),
    NUM_TRUE_WORD("on"),
    NUM_TRUE_WORD("yes"),
    NUM_TRUE_WORD("true"),
};

#undef NUM_TRUE_WORD

template <size_t N>
int num_is_true_word(const num_true_word (&words)[N], uint64_t word, size_t len) {
  for (const num_true_word &w : words)
    if (w.len == len && w.word == word) return 1;
  return 0;
}

}  // namespace

extern "C" {

ZARNEL_API int zrn_num_bool(const char *text, size_t len) {
  if (!text || len == 0 || len > 4) return 0;
  return num_is_true_word(k_true_words, zrn_word(text, len), len);
}

ZARNEL_API int zrn_num_bool_ci(const char *text, size_t len) {
  if (!text || len == 0 || len > 5) return 0;
  return num_is_true_word(k_true_words_lower, zrn_word_folded(text, len), len);
}

}  // extern "C"
