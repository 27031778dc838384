// Seeing through aliases: the node whose answers a query of an alias gives.
#include "core/error.h"
#include "core/limits.h"
#include "doc/handle.h"

uint32_t zrn_alias_answer(const zarnel_node *h, const zrn_dom *s) noexcept {
  uint32_t node = h->index;
  if (!h->doc->follow_aliases) return node;
  // Parsed aliases end after one link, but building can make an alias of an
  // alias, and a store that breaks the order of targets could go round.
  for (uint32_t links = 0; zrn_node_kind(s->nodes[node]) == ZARNEL_NODE_ALIAS; ++links) {
    if (links == ZRN_ALIAS_CHAIN_MAX) {
      zrn_error_set(zrn_tls_error(), ZRN_ERR_ALIAS, 0, 0, 0, "alias chain loops or is longer than %u",
                    static_cast<unsigned>(ZRN_ALIAS_CHAIN_MAX));
      return ZRN_NONE;
    }
    node = zrn_node_target(s->nodes[node]);
    if (node >= s->node_count) {
      zrn_error_set(zrn_tls_error(), ZRN_ERR_ALIAS, 0, 0, 0, "alias refers to no node");
      return ZRN_NONE;
    }
  }
  return node;
}
