// Schemas: the resolvers that give an untagged plain scalar its tag id.
#pragma once

#include <cstddef>

#include "vozarezaz.h"

struct zrn_schema {
  // Tag id of a plain scalar's text; called with `user`.
  zarnel_tag_id (*resolve)(void *user, const char *text, size_t len) noexcept;
  // Tag id of a number already scanned by a JSON-shaped fast path; may be null.
  zarnel_tag_id (*number)(void *user, int is_float) noexcept;
  void *user;
};

// YAML 1.2 core schema, the default wherever no schema is given.
extern const zrn_schema k_core12;
// YAML 1.1 compatibility: yes/no/on/off, separators, octal, base 60, timestamps.
extern const zrn_schema k_compat11;

zarnel_tag_id core12(void *user, const char *text, size_t len) noexcept;
zarnel_tag_id core12_number(void *user, int is_float) noexcept;
zarnel_tag_id compat11(void *user, const char *text, size_t len) noexcept;

// Tag id of a scalar event. `tag` (null when the scalar has none) is the
// expanded explicit tag; `plain` says whether the text was written plain.
// Explicit tags win; plain scalars go to the schema's resolver when there is
// a schema; everything else is a string. "!binary" is the binary tag only
// under the YAML 1.1 schema, which used that local spelling for it.
zarnel_tag_id zrn_tag_settle(const zrn_schema *schema, const char *tag, size_t tag_len, bool plain,
                             const char *text, size_t len) noexcept;
