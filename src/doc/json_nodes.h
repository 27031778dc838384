// The nodes JSON values become, shared by the builders that read JSON into a
// store (straight from the text, and from a JSON tape).
#pragma once

#include <cstdint>

#include "doc/dom.h"

// Tag ids of the tape's scalar record types up to ZARNEL_TAPE_STRING, as the
// YAML 1.2 core schema resolves their texts (the head has none).
inline constexpr uint8_t k_json_scalar_tags[] = {
    0, ZARNEL_TAG_NULL, ZARNEL_TAG_BOOL, ZARNEL_TAG_BOOL, ZARNEL_TAG_INT, ZARNEL_TAG_FLOAT, ZARNEL_TAG_STR,
};
inline uint8_t zrn_json_scalar_tag(uint8_t type) noexcept { return k_json_scalar_tags[type]; }

// A scalar node (a string double-quoted, anything else plain) with the given
// tag and text, placed in the builder's open collection or as the root;
// false when memory is exhausted.
inline bool zrn_json_place_scalar(zrn_dom_builder *b, bool string, uint8_t tag, zrn_span value) noexcept {
  constexpr uint8_t string_flags = zrn_node_flags(ZARNEL_NODE_SCALAR, ZARNEL_STYLE_DOUBLE_QUOTED, false, false);
  constexpr uint8_t plain_flags = zrn_node_flags(ZARNEL_NODE_SCALAR, ZARNEL_STYLE_PLAIN, true, false);
  const uint32_t node = dom_append_leaf(&b->store, string ? string_flags : plain_flags, tag, 0, value);
  return node != ZRN_NONE && dom_place(b, node) == 0;
}

// A flow sequence (type ZARNEL_TAPE_ARRAY) or mapping, placed as
// zrn_json_place_scalar places scalars and opened; false when memory is exhausted.
inline bool zrn_json_place_open(zrn_dom_builder *b, uint8_t type) noexcept {
  const unsigned kind = type == ZARNEL_TAPE_ARRAY ? ZARNEL_NODE_SEQUENCE : ZARNEL_NODE_MAPPING;
  const uint32_t node = dom_append(&b->store, kind);
  if (node == ZRN_NONE || dom_place(b, node) < 0) return false;
  b->store.nodes[node].flags |= ZRN_NODE_FLOW;
  dom_push_kind(b, node, kind);
  return true;
}
