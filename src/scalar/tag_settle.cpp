/*
 * Settles a scalar's tag id from its explicit tag, its schema or the string default.
 */
#include <cstring>

#include "scalar/schema.h"
#include "scalar/tags.h"

zarnel_tag_id zrn_tag_settle(const zrn_schema *schema, const char *tag, size_t tag_len, bool plain,
                             const char *text, size_t len) noexcept {
  if (tag) {
    zarnel_tag_id id = zrn_tag_from_uri(tag, tag_len);
    if (id == ZARNEL_TAG_NONE && schema == &k_compat11 && tag_len == 7 && std::memcmp(tag, "!binary", 7) == 0)
      return ZARNEL_TAG_BINARY;
    // An unknown explicit tag yields ZARNEL_TAG_NONE; the text is not resolved instead.
    return id;
  }
  if (plain && schema) return schema->resolve(schema->user, text, len);
  return ZARNEL_TAG_STR;
}
