// Truth readers. Neither knows any spelling of false: 0 only means "not a true word".
#include "scalar/truth.h"
#include "scalar/words.h"
#include "vozarezaz.h"

namespace {

constexpr auto k_true_words = zrn_spellings<ZRN_WORD_TRUE, ZRN_SPELL_ALL>();
constexpr auto k_true_words_lower = zrn_spellings<ZRN_WORD_TRUE, ZRN_SPELL_LOWER>();
// Spellings of false in either schema, folded to lower case.
constexpr uint64_t k_false_words[] = {zrn_word("n"), zrn_word("no"), zrn_word("off"), zrn_word("false")};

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

int zrn_num_truth(const char *text, size_t len) noexcept {
  if (zrn_num_bool_ci(text, len)) return 1;
  if (!text || len == 0 || len > 5) return -1;
  const uint64_t word = zrn_word_folded(text, len);
  for (uint64_t w : k_false_words)
    if (w == word) return 0;
  return -1;
}
