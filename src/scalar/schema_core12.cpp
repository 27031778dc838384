// The YAML 1.2 core schema resolver.
#include "scalar/decimal_shape.h"
#include "scalar/schema.h"
#include "scalar/words.h"

namespace {

// What the first byte of a plain scalar can lead to.
enum c12_lead : uint8_t { C12_STR = 0, C12_TILDE, C12_WORD, C12_NUMBER };

constexpr zrn_byte_table c12_make_lead() {
  zrn_byte_table t{};
  zrn_table_set(t, "+-.0123456789", C12_NUMBER);
  zrn_table_set(t, "FNTYfnty", C12_WORD);
  zrn_table_set(t, "~", C12_TILDE);
  return t;
}

constexpr zrn_byte_table k_c12_lead = c12_make_lead();

constexpr auto k_c12_words = zrn_spellings<ZRN_WORD_CORE12, ZRN_SPELL_ALL>();

zarnel_tag_id c12_word_tag(const char *text, size_t len) {
  if (len != 4 && len != 5) return ZARNEL_TAG_STR;
  return zrn_spelling_tag(k_c12_words, zrn_word(text, len), len, ZARNEL_TAG_STR);
}

// Every remaining byte in [p, end) has all the bits of `cls`.
bool c12_all(const char *p, const char *end, uint8_t cls) {
  for (; p < end; ++p)
    if ((k_scalar_class[static_cast<unsigned char>(*p)] & cls) != cls) return false;
  return true;
}

zarnel_tag_id c12_number_tag(const char *text, size_t len) {
  const char *p = text, *end = text + len;
  // Signs come and go at random in number columns: skipped without a branch.
  const bool signed_number = (*p == '+') | (*p == '-');
  p += signed_number;
  if (p == end) return ZARNEL_TAG_STR;
  // Only '.' and '0' lead the special and the prefixed forms.
  if (*p != '.' && *p != '0') return zrn_plain_decimal_tag(p, end);
  size_t rest = static_cast<size_t>(end - p);
  if (rest == 4 && *p == '.') {
    uint64_t word = zrn_word(p, 4);
    if (word == zrn_word(".inf") || word == zrn_word(".Inf") || word == zrn_word(".INF"))
      return ZARNEL_TAG_FLOAT;
    if (!signed_number && (word == zrn_word(".nan") || word == zrn_word(".NaN") || word == zrn_word(".NAN")))
      return ZARNEL_TAG_FLOAT;
  }
  if (rest >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    return c12_all(p + 2, end, ZRN_SC_HEX) ? ZARNEL_TAG_INT : ZARNEL_TAG_STR;
  if (rest >= 3 && p[0] == '0' && p[1] == 'o')
    return c12_all(p + 2, end, ZRN_SC_OCTAL) ? ZARNEL_TAG_INT : ZARNEL_TAG_STR;
  return zrn_plain_decimal_tag(p, end);
}

}  // namespace

zarnel_tag_id core12(void *, const char *text, size_t len) noexcept {
  if (len == 0) return ZARNEL_TAG_NULL;
  switch (k_c12_lead[static_cast<unsigned char>(text[0])]) {
    case C12_TILDE:
      return len == 1 ? ZARNEL_TAG_NULL : ZARNEL_TAG_STR;
    case C12_WORD:
      return c12_word_tag(text, len);
    case C12_NUMBER:
      return c12_number_tag(text, len);
    default:
      return ZARNEL_TAG_STR;
  }
}

zarnel_tag_id core12_number(void *, int is_float) noexcept {
  return is_float ? ZARNEL_TAG_FLOAT : ZARNEL_TAG_INT;
}

const zrn_schema k_core12 = {core12, core12_number, nullptr};
