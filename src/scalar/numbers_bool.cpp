// Truth readers. Neither knows any spelling of false: 0 only means "not a true word".
#include "scalar/words.h"
#include "vozarezaz.h"

namespace {

constexpr auto k_true_words = zrn_spellings<ZRN_WORD_TRUE, ZRN_SPELL_ALL>();
constexpr auto k_true_words_lower = zrn_spellings<ZRN_WORD_TRUE, ZRN_SPELL_LOWER>();

}  // namespace

extern "C" {

ZARNEL_API int zrn_num_bool(const char *text, size_t len) {
  if (!text || len == 0 || len > 4) return 0;
  return zrn_spelling_tag(k_true_words, zrn_word(text, len), len, ZARNEL_TAG_NONE) != ZARNEL_TAG_NONE;
}

ZARNEL_API int zrn_num_bool_ci(const char *text, size_t len) {
  if (!text || len == 0 || len > 5) return 0;
  return zrn_spelling_tag(k_true_words_lower, zrn_word_folded(text, len), len, ZARNEL_TAG_NONE) != ZARNEL_TAG_NONE;
}

}  // extern "C"
