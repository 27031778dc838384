// Checking a node handle before any query or edit uses it.
#pragma once

#include "doc/document.h"

// The store a handle refers to, or null for a bad handle: null, without a
// document or store, or with an index beyond the store's nodes.
inline zrn_dom *zrn_handle_store(const zarnel_node *h) noexcept {
  if (!h || !h->doc) return nullptr;
  zrn_dom *s = h->doc->dom;
  return s && h->index < s->node_count ? s : nullptr;
}
