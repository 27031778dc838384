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

// The node a query of h answers for when h is an alias: the end of its chain
// when the document follows aliases, else h's own node. ZRN_NONE, with the
// reason in the thread's error record, for a chain that loops, is longer
// than ZRN_ALIAS_CHAIN_MAX or leads out of the store. s is h's store.
uint32_t zrn_alias_answer(const zarnel_node *h, const zrn_dom *s) noexcept;

// Query `answer` (called with the store, the node or null, its index, and
// args) for the node an alias h leads to; out of line, so that the common
// path of every query stays as short as it was.
template <auto answer, typename... A>
[[gnu::noinline]] auto zrn_answer_alias(const zarnel_node *h, zrn_dom *s, A... args) noexcept {
  const uint32_t i = zrn_alias_answer(h, s);
  return answer(s, i == ZRN_NONE ? nullptr : &s->nodes[i], i, args...);
}

// Query `answer` for the node of h, or for the node an alias leads to; a bad
// handle gets the answer for a null store and node.
template <auto answer, typename... A>
[[gnu::always_inline]] inline auto zrn_answer(const zarnel_node *h, A... args) noexcept {
  zrn_dom *s = zrn_handle_store(h);
  if (!s) return answer(s, nullptr, ZRN_NONE, args...);
  const zrn_node *n = &s->nodes[h->index];
  if (zrn_node_kind(*n) == ZARNEL_NODE_ALIAS) [[unlikely]]
    return zrn_answer_alias<answer>(h, s, args...);
  return answer(s, n, h->index, args...);
}
