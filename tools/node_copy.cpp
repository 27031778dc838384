/*
 * Copies a node and what it reaches into another document, recursively. copy_any picks a copier by
 * node kind; the scalar and collection copiers create the new node, register it through adopt,
 * give it its tag and, for collections, then copy the children in order. The map of copied nodes
 * decides whether an alias can stay one. Null is the failure signal throughout, with the reason
 * kept in status_, so a caller just passes null on.
 */
#include "node_copy.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {

// Holds the state of one copy run. The map refers to nodes of out, so a copier serves one output
// document.
class node_copier {
 public:
  explicit node_copier(zarnel_document *out) : out_(out) {}

  // The copy of node, or null with the status in status_.
  zarnel_node *copy_any(const zarnel_node *node) {
    switch (zarnel_node_kind(node)) {
      case ZARNEL_NODE_SCALAR:
        return copy_scalar(node);
      case ZARNEL_NODE_SEQUENCE:
        return copy_sequence(node);
      case ZARNEL_NODE_MAPPING:
        return copy_mapping(node);
      case ZARNEL_NODE_ALIAS:
        return copy_alias(node);
      default:
        return fail(ZARNEL_ERR_ARGUMENT);
    }
  }

  int status() const { return status_; }

 private:
  zarnel_node *fail(int status) {
    status_ = status;
    return nullptr;
  }

  // Joins the library's status codes to the null convention: result when the call succeeded, else
  // null with the status recorded.
  zarnel_node *checked(int status, zarnel_node *result) {
    return status == ZARNEL_OK ? result : fail(status);
  }

  // Registers the copy before its children are copied, so that an alias
  // inside a node to the node itself finds it.
  zarnel_node *adopt(const zarnel_node *node, zarnel_node *copy) {
    // Creation results are passed in unchecked, so a null from the library ends here as
    // ZARNEL_ERR_NOMEM.
    if (copy == nullptr) return fail(ZARNEL_ERR_NOMEM);
    copies_[zarnel_node_id(node)] = copy;
    size_t anchor_len = 0;
    const char *anchor = zarnel_node_anchor(node, &anchor_len);
    if (anchor_len != 0) return checked(zarnel_node_set_anchor(copy, anchor, anchor_len), copy);
    return copy;
  }

  // The source's explicit tag, or the standard tag its schema resolved when
  // the new document would resolve the text otherwise (yes under YAML 1.1).
  zarnel_node *copy_tag(const zarnel_node *node, zarnel_node *copy) {
    size_t tag_len = 0;
    const char *tag = zarnel_node_tag(node, &tag_len);
    if (tag_len != 0) return checked(zarnel_node_set_tag(copy, tag, tag_len), copy);
    // Without an explicit tag the types are compared. If yes was a boolean in the source but the
    // copy resolves it to a string, the copy gets the boolean's tag URI; when both agree, no tag
    // is added.
    const int resolved = zarnel_node_tag_id(node);
    const char *uri = zarnel_tag_uri(static_cast<unsigned>(resolved));
    if (zarnel_node_tag_id(copy) == resolved || uri == nullptr) return copy;
    return checked(zarnel_node_set_tag(copy, uri, std::strlen(uri)), copy);
  }

  zarnel_node *copy_scalar(const zarnel_node *node) {
    size_t len = 0;
    const char *text = zarnel_node_value(node, &len);
    const int style = zarnel_node_style(node);
    // An empty node (no style) is written as the empty plain scalar it reads as.
    zarnel_node *copy = zarnel_node_new_scalar(out_, text != nullptr ? text : "", len,
                                               style == 0 ? ZARNEL_STYLE_PLAIN : style);
    if (copy == nullptr) return fail(ZARNEL_ERR_NOMEM);
    // The anchor goes on before the tag, and either step may fail, so both results are checked.
    if (adopt(node, copy) == nullptr) return nullptr;
    return copy_tag(node, copy);
  }

  zarnel_node *copy_sequence(const zarnel_node *node) {
    // Adopting comes before the loop over the items, as the map must know this node when an item
    // refers back to it.
    zarnel_node *copy = adopt(node, zarnel_node_new_sequence(out_));
    if (copy == nullptr || copy_tag(node, copy) == nullptr) return nullptr;
    const size_t count = zarnel_node_seq_count(node);
    for (size_t i = 0; i < count; ++i) {
      zarnel_node *item = copy_any(zarnel_node_seq_at(node, i));
      if (item == nullptr || checked(zarnel_node_seq_add(copy, item), copy) == nullptr) return nullptr;
    }
    return copy;
  }

  zarnel_node *copy_mapping(const zarnel_node *node) {
    zarnel_node *copy = adopt(node, zarnel_node_new_mapping(out_));
    if (copy == nullptr || copy_tag(node, copy) == nullptr) return nullptr;
    const size_t count = zarnel_node_map_count(node);
    for (size_t i = 0; i < count; ++i) {
      zarnel_node *key = nullptr;
      zarnel_node *value = nullptr;
      if (zarnel_node_map_at(node, i, &key, &value) != ZARNEL_OK) return fail(ZARNEL_ERR_NOMEM);
      zarnel_node *key_copy = copy_any(key);
      // The value is not copied once the key has failed, so status_ keeps the key's error.
      zarnel_node *value_copy = key_copy != nullptr ? copy_any(value) : nullptr;
      if (value_copy == nullptr ||
          checked(zarnel_node_map_add_node(copy, key_copy, value_copy), copy) == nullptr)
        return nullptr;
    }
    return copy;
  }

  zarnel_node *copy_alias(const zarnel_node *node) {
    const zarnel_node *target = zarnel_node_alias_target(node);
    const auto found = copies_.find(zarnel_node_id(target));
    // The target lies outside what has been copied so far, so it is copied here in full. That
    // registers it: in a copied [*x, *x] whose anchor is elsewhere, the first item becomes the
    // node with anchor x and the second an alias to it.
    if (found == copies_.end()) return copy_any(target);
    size_t name_len = 0;
    const char *name = zarnel_node_value(node, &name_len);
    zarnel_node *alias = zarnel_node_new_alias(out_, found->second, name, name_len);
    return alias != nullptr ? alias : fail(ZARNEL_ERR_NOMEM);
  }

  zarnel_document *out_;
  std::unordered_map<uint32_t, zarnel_node *> copies_;  // by the source node's id
  int status_ = ZARNEL_OK;
};

}  // namespace

// The root is set last, after the whole copy succeeded; on failure nodes already created stay in
// out without becoming a root.
int copy_node_as_root(zarnel_document *out, const zarnel_node *node) {
  node_copier copier(out);
  zarnel_node *root = copier.copy_any(node);
  if (root == nullptr) return copier.status();
  return zarnel_document_set_root(out, root);
}
