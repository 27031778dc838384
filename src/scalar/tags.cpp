/*
 * Looks up standard tags both ways, URI to id and id to URI, in one table, and reduces the
 * spellings of float specials to a canonical one through another. Both tables are constant, so the
 * lookups can run in any order. The strings returned are literals, which callers must not free.
 */
#include "scalar/tags.h"

#include <cstring>

#include "scalar/scalar_class.h"

#define ZRN_TAG_PREFIX "tag:yaml.org,2002:"

// zarnel_tag_uri indexes the rows by id while zrn_tag_from_uri searches them, so a row out of
// place would break only the first.
const zrn_tag_row k_core[ZRN_TAG_STANDARD_COUNT] = {
    {ZARNEL_TAG_STR, ZRN_TAG_PREFIX "str"},       {ZARNEL_TAG_INT, ZRN_TAG_PREFIX "int"},
    {ZARNEL_TAG_FLOAT, ZRN_TAG_PREFIX "float"},   {ZARNEL_TAG_BOOL, ZRN_TAG_PREFIX "bool"},
    {ZARNEL_TAG_NULL, ZRN_TAG_PREFIX "null"},     {ZARNEL_TAG_TIMESTAMP, ZRN_TAG_PREFIX "timestamp"},
    {ZARNEL_TAG_SEQ, ZRN_TAG_PREFIX "seq"},       {ZARNEL_TAG_MAP, ZRN_TAG_PREFIX "map"},
    {ZARNEL_TAG_BINARY, ZRN_TAG_PREFIX "binary"}, {ZARNEL_TAG_MERGE, ZRN_TAG_PREFIX "merge"},
    {ZARNEL_TAG_VALUE, ZRN_TAG_PREFIX "value"},
};

namespace {

constexpr size_t k_tag_prefix_len = sizeof(ZRN_TAG_PREFIX) - 1;

// Specials are 4 or 5 bytes: each is compared as one packed word.
struct tag_float_word {
  uint64_t word;
  size_t len;
  const char *canonical;
};

#define ZRN_FLOAT_WORD(spelling, canonical) \
  { zrn_word(spelling), sizeof(spelling) - 1, canonical }

constexpr tag_float_word k_float_words[] = {
    ZRN_FLOAT_WORD(".inf", ".inf"),   ZRN_FLOAT_WORD(".Inf", ".inf"),   ZRN_FLOAT_WORD(".INF", ".inf"),
    ZRN_FLOAT_WORD("-.inf", "-.inf"), ZRN_FLOAT_WORD("-.Inf", "-.inf"), ZRN_FLOAT_WORD("-.INF", "-.inf"),
    ZRN_FLOAT_WORD("+.inf", ".inf"),  ZRN_FLOAT_WORD("+.Inf", ".inf"),  ZRN_FLOAT_WORD("+.INF", ".inf"),
    ZRN_FLOAT_WORD(".nan", ".nan"),   ZRN_FLOAT_WORD(".NaN", ".nan"),   ZRN_FLOAT_WORD(".NAN", ".nan"),
};

#undef ZRN_FLOAT_WORD

}  // namespace

zarnel_tag_id zrn_tag_from_uri(const char *text, size_t len) noexcept {
  // The length test keeps memcmp inside the text and also rejects the bare 18-byte prefix, which
  // names no tag.
  if (!text || len <= k_tag_prefix_len || std::memcmp(text, ZRN_TAG_PREFIX, k_tag_prefix_len) != 0)
    return ZARNEL_TAG_NONE;
  const char *suffix = text + k_tag_prefix_len;
  size_t suffix_len = len - k_tag_prefix_len;
  for (const zrn_tag_row &row : k_core) {
    const char *row_suffix = row.uri + k_tag_prefix_len;
    if (std::strlen(row_suffix) == suffix_len && std::memcmp(row_suffix, suffix, suffix_len) == 0)
      return static_cast<zarnel_tag_id>(row.id);
  }
  return ZARNEL_TAG_NONE;
}

const char *zrn_tag_float_word(const char *text, size_t len) noexcept {
  if (!text || (len != 4 && len != 5)) return nullptr;
  uint64_t word = zrn_word(text, len);
  // "+.INF" is 5 bytes and gives ".inf", losing its plus; "-.nan" has no row, so it gives null.
  for (const tag_float_word &w : k_float_words)
    if (w.len == len && w.word == word) return w.canonical;
  return nullptr;
}

extern "C" {

ZARNEL_API const char *zarnel_tag_uri(unsigned tag_id) {
  // A negative id converts to a large unsigned value and gives null too.
  return tag_id < ZRN_TAG_STANDARD_COUNT ? k_core[tag_id].uri : nullptr;
}

}  // extern "C"
