/*
 * Walks parsed documents through the public query functions. One walk writes each root and its
 * children as parenthesised text, so that two documents can be compared as strings; the other
 * returns how deeply collections nest in the first root. Both recurse one call per nesting level.
 */
#include "query_tree.h"

#include <cstdio>

namespace {

void describe(const zarnel_node *node, std::string *out) {
  char head[48];
  std::snprintf(head, sizeof head, "(%d %d %d", zarnel_node_kind(node), zarnel_node_style(node),
                zarnel_node_tag_id(node));
  *out += head;
  switch (zarnel_node_kind(node)) {
    case ZARNEL_NODE_SCALAR: {
      size_t len = 0;
      const char *text = zarnel_node_value(node, &len);
      // The length in front keeps values apart from structure: ab becomes 2:ab, and a value
      // holding brackets or spaces cannot pass for nodes.
      out->append(" ").append(std::to_string(len)).append(":").append(text, len);
      break;
    }
    case ZARNEL_NODE_SEQUENCE:
      for (size_t i = 0; i < zarnel_node_seq_count(node); ++i) describe(zarnel_node_seq_at(node, i), out);
      break;
    case ZARNEL_NODE_MAPPING:
      for (size_t i = 0; i < zarnel_node_map_count(node); ++i) {
        zarnel_node *key = nullptr, *value = nullptr;
        // The loop ends at a failed pair, so key and value are not described while still null.
        if (zarnel_node_map_at(node, i, &key, &value) != ZARNEL_OK) {
          *out += " <no pair>";
          break;
        }
        describe(key, out);
        describe(value, out);
      }
      break;
    default:
      *out += " <unexpected>";
  }
  *out += ")";
}

int depth_of(const zarnel_node *node) {
  const int kind = zarnel_node_kind(node);
  // Scalars open nothing, so [1, [2]] gives 2: the inner sequence returns 1 and the outer adds
  // one.
  if (kind != ZARNEL_NODE_SEQUENCE && kind != ZARNEL_NODE_MAPPING) return 0;
  int deepest = 0;
  const size_t n = kind == ZARNEL_NODE_SEQUENCE ? zarnel_node_seq_count(node) : zarnel_node_map_count(node);
  for (size_t i = 0; i < n; ++i) {
    zarnel_node *key = nullptr, *value = nullptr;
    if (kind == ZARNEL_NODE_SEQUENCE)
      value = zarnel_node_seq_at(node, i);
    else if (zarnel_node_map_at(node, i, &key, &value) != ZARNEL_OK)
      break;
    const int d = depth_of(value);
    if (d > deepest) deepest = d;
  }
  return deepest + 1;
}

}  // namespace

std::string query_tree(zarnel_document *doc) {
  std::string out = std::to_string(zarnel_document_count(doc));
  for (size_t i = 0; i < zarnel_document_count(doc); ++i) describe(zarnel_document_root(doc, i), &out);
  return out;
}

int query_depth(zarnel_document *doc) {
  zarnel_node *root = zarnel_document_root(doc, 0);
  return root ? depth_of(root) : 0;
}
