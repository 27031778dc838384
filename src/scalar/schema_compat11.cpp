// The YAML 1.1 compatibility resolver.
#include "scalar/scalar_class.h"
#include "scalar/schema.h"
#include "scalar/words.h"

namespace {

// Bytes that can begin something other than a string: words, '~', '=',
// '<<', signs, '.', digits and the separators (",5" is the integer 5).
constexpr zrn_byte_table c11_make_lead() {
  zrn_byte_table t{};
  zrn_table_set(t, "~=<+-._,yYnNoOtTfF0123456789", 1);
  return t;
}

constexpr zrn_byte_table k_c11_lead = c11_make_lead();

// Matched folded: "NULL", "Yes" and "oFF" are words too.
constexpr auto k_c11_words = zrn_spellings<ZRN_WORD_COMPAT11, ZRN_SPELL_LOWER>();

// ZARNEL_TAG_NONE when the text is none of the words.
zarnel_tag_id c11_word_tag(const char *text, size_t len) {
  if (len > 5) return ZARNEL_TAG_NONE;
  return zrn_spelling_tag(k_c11_words, zrn_word_folded(text, len), len, ZARNEL_TAG_NONE);
}

bool c11_digit(const char *p, const char *end) {
  return p < end && (k_scalar_class[static_cast<unsigned char>(*p)] & ZRN_SC_DIGIT);
}

// Skips between `least` and `most` digits; false when fewer than `least`.
bool c11_digits(const char *&p, const char *end, unsigned least, unsigned most) {
  unsigned n = 0;
  while (n < most && c11_digit(p, end)) ++p, ++n;
  return n >= least;
}

bool c11_byte(const char *&p, const char *end, char c) {
  if (p == end || *p != c) return false;
  ++p;
  return true;
}

// Zone after a time: "Z", or a sign and 1-4 digits with an optional ':'
// right after the first two.
bool c11_zone(const char *p, const char *end) {
  if (p == end) return true;
  if (*p == 'Z') return p + 1 == end;
  if (*p != '+' && *p != '-') return false;
  ++p;
  unsigned digits = 0;
  bool colon = false;
  for (; p < end; ++p) {
    if (c11_digit(p, end)) {
      ++digits;
    } else if (*p == ':' && digits == 2 && !colon) {
      colon = true;
    } else {
      return false;
    }
  }
  return digits >= 1 && digits <= 4;
}

// "2001-12-14", or the date with a time "21:59:43.10" after one space, 'T'
// or 't', then optional spaces and a zone.
bool c11_timestamp(const char *p, const char *end) {
  if (!c11_digits(p, end, 4, 4) || !c11_byte(p, end, '-') || !c11_digits(p, end, 1, 2) ||
      !c11_byte(p, end, '-') || !c11_digits(p, end, 1, 2))
    return false;
  if (p == end) return true;
  if (*p != ' ' && *p != 'T' && *p != 't') return false;
  ++p;
  if (!c11_digits(p, end, 1, 2) || !c11_byte(p, end, ':') || !c11_digits(p, end, 1, 2) ||
      !c11_byte(p, end, ':') || !c11_digits(p, end, 2, 2))
    return false;
  if (c11_byte(p, end, '.') && !c11_digits(p, end, 1, ~0u)) return false;
  while (p < end && *p == ' ') ++p;
  return c11_zone(p, end);
}

bool c11_digit_or_separator(const char *p, const char *end) {
  return p < end && (*p == '_' || c11_digit(p, end));
}

// Base-60 forms such as "190:20:30" or "1:30.5": a first group of digits and
// '_', one or two groups of one or two digits (two digits start with 0-5),
// and a fraction of digits and '_' (possibly empty). ZARNEL_TAG_NONE when R
// is not of that shape.
zarnel_tag_id c11_sexagesimal_tag(const char *p, const char *end) {
  if (!c11_digit(p, end)) return ZARNEL_TAG_NONE;
  while (c11_digit_or_separator(p, end)) ++p;
  unsigned groups = 0;
  while (groups < 2 && c11_byte(p, end, ':')) {
    if (!c11_digit(p, end)) return ZARNEL_TAG_NONE;
    if (c11_digit(p + 1, end)) {
      if (*p > '5') return ZARNEL_TAG_NONE;
      ++p;
    }
    ++p;
    ++groups;
  }
  if (groups == 0) return ZARNEL_TAG_NONE;
  if (p == end) return ZARNEL_TAG_INT;
  if (!c11_byte(p, end, '.')) return ZARNEL_TAG_NONE;
  while (c11_digit_or_separator(p, end)) ++p;
  return p == end ? ZARNEL_TAG_FLOAT : ZARNEL_TAG_NONE;
}

// Every byte in [p, end) is one of `digits` (as a class bit) or '_'; the count
// of digits goes to *count.
bool c11_all_digits_or_underscore(const char *p, const char *end, uint8_t digits, unsigned *count) {
  *count = 0;
  for (; p < end; ++p) {
    if (*p == '_') continue;
    if (!(k_scalar_class[static_cast<unsigned char>(*p)] & digits)) return false;
    ++*count;
  }
  return true;
}

bool c11_binary_digits(const char *p, const char *end) {
  if (p == end || *p == '_') return false;
  for (; p < end; ++p)
    if (*p != '0' && *p != '1' && *p != '_') return false;
  return true;
}

// Binary, hexadecimal and leading-zero octal integers; R starts with '0'.
// ZARNEL_TAG_NONE sends R on to the decimal test.
zarnel_tag_id c11_prefixed_tag(const char *p, const char *end) {
  size_t rest = static_cast<size_t>(end - p);
  if (rest >= 3 && (p[1] == 'b' || p[1] == 'B'))
    return c11_binary_digits(p + 2, end) ? ZARNEL_TAG_INT : ZARNEL_TAG_STR;
  if (rest >= 2 && (p[1] == 'x' || p[1] == 'X')) {
    const char *q = p + 2;
    if (q < end && *q == '_') ++q;
    unsigned digits;
    return c11_all_digits_or_underscore(q, end, ZRN_SC_HEX, &digits) && digits > 0 ? ZARNEL_TAG_INT
                                                                                   : ZARNEL_TAG_STR;
  }
  const char *q = p + 1;
  while (q < end && *q == '_') ++q;
  if (q == end) return end[-1] == '0' ? ZARNEL_TAG_INT : ZARNEL_TAG_NONE;
  unsigned digits;
  if (c11_all_digits_or_underscore(q, end, ZRN_SC_OCTAL, &digits) && digits > 0) return ZARNEL_TAG_INT;
  return ZARNEL_TAG_NONE;
}

bool c11_float_special(const char *p, size_t n) {
  if (n != 4) return false;
  uint64_t word = zrn_word_folded(p, 4);
  return word == zrn_word(".inf") || word == zrn_word(".nan");
}

zarnel_tag_id c11_number_tag(const char *text, size_t len) {
  const char *p = text, *end = text + len;
  if ((*p == '+' || *p == '-') && ++p == end) return ZARNEL_TAG_STR;
  if (c11_timestamp(p, end)) return ZARNEL_TAG_TIMESTAMP;
  size_t rest = static_cast<size_t>(end - p);
  if (rest >= 2 && *p == '.') {
    if (c11_float_special(p, rest)) return ZARNEL_TAG_FLOAT;
  } else {
    zarnel_tag_id tag = c11_sexagesimal_tag(p, end);
    if (tag == ZARNEL_TAG_NONE && *p == '0') tag = c11_prefixed_tag(p, end);
    if (tag != ZARNEL_TAG_NONE) return tag;
  }
  return zrn_decimal_tag(p, end, true);
}

}  // namespace

zarnel_tag_id compat11(void *, const char *text, size_t len) noexcept {
  if (len == 0) return ZARNEL_TAG_NULL;
  if (!k_c11_lead[static_cast<unsigned char>(text[0])]) return ZARNEL_TAG_STR;
  zarnel_tag_id word = c11_word_tag(text, len);
  if (word != ZARNEL_TAG_NONE) return word;
  return c11_number_tag(text, len);
}

const zrn_schema k_compat11 = {compat11, nullptr, nullptr};
