// Standard tag ids and URIs, and the canonical spellings of float specials.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vozarezaz.h"

struct zrn_tag_row {
  uint64_t id;
  const char *uri;
};

constexpr unsigned ZRN_TAG_STANDARD_COUNT = 11;

// Row i holds tag id i and its full URI.
extern const zrn_tag_row k_core[ZRN_TAG_STANDARD_COUNT];

// The id whose URI equals the text exactly (same length, same bytes), else
// ZARNEL_TAG_NONE. Shorthands such as "!!str" are not recognised here.
zarnel_tag_id zrn_tag_from_uri(const char *text, size_t len) noexcept;

// ".inf", "-.inf" or ".nan" for any listed spelling of a float special
// (".Inf", "+.INF", ".NaN", ...); null for every other text.
const char *zrn_tag_float_word(const char *text, size_t len) noexcept;
