/*
 * Supplies a schema whose resolver answers ZARNEL_TAG_STR whatever the text.
 */
#include "stream/untyped_schema.h"

namespace {

zarnel_tag_id as_string(void *, const char *, size_t) noexcept {
  return ZARNEL_TAG_STR;
}

}  // namespace

const zrn_schema k_untyped_schema = {as_string, nullptr, nullptr};
