// The building interface: new documents and nodes, properties, and links.
#include "core/limits.h"
#include "doc/anchor_name.h"
#include "doc/build_status.h"
#include "doc/handle.h"
#include "scalar/schema.h"

namespace {

// Both handles good and of one document.
zrn_dom *pair_store(const zarnel_node *a, const zarnel_node *b) noexcept {
  // The first handle is checked before its doc field is read, and the second likewise.
  zrn_dom *s = zrn_handle_store(a);
  return s && zrn_handle_store(b) && a->doc == b->doc ? s : nullptr;
}

// A text the caller hands in: null only when empty, and within the length limit.
int text_ok(const char *text, size_t len) noexcept {
  if (!text && len) return ZARNEL_ERR_ARGUMENT;
  return zrn_check_text_length(len);
}

// The length gate comes before the UTF-8 scan, so an overlong text is refused without being read.
int content_ok(const char *text, size_t len) noexcept {
  if (int st = text_ok(text, len)) return st;
  return zrn_content_status(text, len);
}

// Turns a node index into a handle for the caller. ZRN_NONE is taken as a failed allocation, so
// callers can pass the result of a creating call straight in and have the error recorded here.
zarnel_node *new_handle(zarnel_document *doc, uint32_t index) noexcept {
  if (index == ZRN_NONE) {
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
    return nullptr;
  }
  zarnel_node *h = zrn_handle_new(doc, index);
  if (!h) zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
  return h;
}

// Stores text as the node's tag or anchor; the text was checked.
int set_prop(zrn_dom *s, uint32_t node, const char *text, size_t len, zrn_span zrn_props::*field) noexcept {
  // An alias is written as its name alone: it can carry no properties.
  if (len && zrn_node_kind(s->nodes[node]) == ZARNEL_NODE_ALIAS) return ZARNEL_ERR_ARGUMENT;
  // Marks the store as edited, which tells the emitter to plan its anchors.
  if (!mut_ready(s)) return zrn_mut_status(ZRN_MUT_NOMEM);
  // A zero span stands for no text, so an empty text clears the property.
  zrn_span span = 0;
  if (len && zrn_dom_str_put(s, text, len, &span) < 0) return zrn_mut_status(ZRN_MUT_NOMEM);
  // Clearing a property on a node that has no property record needs no work, and creating a record
  // for it would be waste.
  if (!span && s->nodes[node].props == ZRN_NONE) return ZARNEL_OK;
  zrn_props *p = dom_props_of(s, node);
  if (!p) return zrn_mut_status(ZRN_MUT_NOMEM);
  p->*field = span;
  // The cached tag id follows from the tag text, so it must be settled again after the new span is
  // stored. An anchor does not affect it.
  if (field == &zrn_props::tag) zrn_settle_tag_id(s, node);
  return ZARNEL_OK;
}

// The checks shared by adding and setting a pair; op is the edit that differs. Map and value must
// belong to one document, and the key must pass as content before op sees it.
int pair_status(zarnel_node *map, const char *key, size_t len, zarnel_node *value,
                int (*op)(zrn_dom *, uint32_t, const char *, uint64_t, uint32_t) noexcept) noexcept {
  zrn_dom *s = pair_store(map, value);
  if (!s) return ZARNEL_ERR_ARGUMENT;
  if (int st = content_ok(key, len)) return st;
  // A null key was accepted above as an empty one, so op receives an empty string instead of null.
  return zrn_mut_status(op(s, map->index, key ? key : "", len, value->index));
}

}  // namespace

void zrn_settle_tag_id(zrn_dom *s, uint32_t node) noexcept {
  zrn_node &n = s->nodes[node];
  const zrn_span tag = zrn_node_tag(s, n);
  const char *text = zrn_dom_text(s, tag);
  // An explicit tag decides alone: the node's value is not passed on. Without one, collections
  // take the id of their kind and scalars are resolved below.
  if (zrn_span_len(tag)) {
    n.tag_id = static_cast<uint8_t>(zrn_tag_settle(s->schema, text, zrn_span_len(tag), false, nullptr, 0));
    return;
  }
  switch (zrn_node_kind(n)) {
    case ZARNEL_NODE_SEQUENCE:
      n.tag_id = ZARNEL_TAG_SEQ;
      return;
    case ZARNEL_NODE_MAPPING:
      n.tag_id = ZARNEL_TAG_MAP;
      return;
    case ZARNEL_NODE_SCALAR:
      // A store without a schema resolves by k_core12. The implicit flag goes along with the text,
      // so the result can depend on both.
      n.tag_id = static_cast<uint8_t>(zrn_tag_settle(s->schema ? s->schema : &k_core12, nullptr, 0,
                                                     (n.flags & ZRN_NODE_IMPLICIT) != 0,
                                                     zrn_dom_text(s, n.value), zrn_span_len(n.value)));
      return;
    // Other kinds, aliases among them, keep the tag id they have.
    default:
      return;
  }
}

extern "C" {

ZARNEL_API zarnel_document *zarnel_document_new(void) {
  zrn_dom *store = zrn_dom_create(&zrn_system_allocator);
  zarnel_document *doc = store ? zrn_document_wrap(store, &zrn_system_allocator) : nullptr;
  if (!doc) {
    // Until the wrap succeeds no document owns the store, so it has to be destroyed here.
    zrn_dom_destroy(store);
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
  }
  return doc;
}

ZARNEL_API int zarnel_document_set_root(zarnel_document *doc, zarnel_node *node) {
  zrn_dom *s = zrn_handle_store(node);
  // The node must come from this very document, since its index has meaning in that document's
  // store alone.
  if (!doc || !s || node->doc != doc) return ZARNEL_ERR_ARGUMENT;
  return zrn_mut_status(zrn_mut_add_root(s, node->index));
}

ZARNEL_API zarnel_node *zarnel_node_new_mapping(zarnel_document *doc) {
  zrn_dom *s = zrn_doc_dom(doc);
  // Without a store the answer is null and no error is recorded here; a failed node or handle goes
  // through new_handle, which records one.
  return s ? new_handle(doc, zrn_mut_collection(s, ZARNEL_NODE_MAPPING)) : nullptr;
}

ZARNEL_API zarnel_node *zarnel_node_new_sequence(zarnel_document *doc) {
  zrn_dom *s = zrn_doc_dom(doc);
  return s ? new_handle(doc, zrn_mut_collection(s, ZARNEL_NODE_SEQUENCE)) : nullptr;
}

ZARNEL_API zarnel_node *zarnel_node_new_scalar(zarnel_document *doc, const char *text, size_t len,
                                               int style) {
  zrn_dom *s = zrn_doc_dom(doc);
  // The style test relies on the styles being numbered in a row from plain to folded. Any refused
  // text gives null, and ill-formed UTF-8 also leaves its position in the thread's error record.
  if (!s || style < ZARNEL_STYLE_PLAIN || style > ZARNEL_STYLE_FOLDED || content_ok(text, len)) return nullptr;
  return new_handle(doc, zrn_mut_scalar(s, text ? text : "", len, static_cast<unsigned>(style)));
}

ZARNEL_API zarnel_node *zarnel_node_new_alias(zarnel_document *doc, const zarnel_node *target,
                                              const char *name, size_t len) {
  zrn_dom *s = zrn_doc_dom(doc);
  // The target must live in the same document, because the alias refers to it by index. A name
  // pointer is required even when len is 0.
  if (!s || !name || zrn_handle_store(target) != s || target->doc != doc || zrn_check_text_length(len))
    return nullptr;
  zrn_span span = 0;
  // Passing ZRN_NONE reports the allocation failure through the same path as a failed node. The
  // name is stored first, so this failure adds no node.
  if (len && zrn_dom_str_put(s, name, len, &span) < 0) return new_handle(doc, ZRN_NONE);
  uint32_t i = dom_append(s, ZARNEL_NODE_ALIAS);
  if (i == ZRN_NONE || !mut_ready(s)) return new_handle(doc, ZRN_NONE);
  s->nodes[i].value = span;
  // An alias has no children to count, so this field holds the index of its target instead.
  s->nodes[i].count = target->index;
  s->mut_aliases = 1;
  return new_handle(doc, i);
}

ZARNEL_API int zarnel_node_set_anchor(zarnel_node *node, const char *name, size_t len) {
  zrn_dom *s = zrn_handle_store(node);
  if (!s || !name) return ZARNEL_ERR_ARGUMENT;
  if (int st = zrn_check_text_length(len)) return st;
  // An empty name skips the character test, which would refuse it, and goes on to clear the
  // anchor.
  if (len && !zrn_anchor_name_ok(name, len)) return ZARNEL_ERR_ARGUMENT;
  return set_prop(s, node->index, name, len, &zrn_props::anchor);
}

ZARNEL_API int zarnel_node_set_tag(zarnel_node *node, const char *tag, size_t len) {
  zrn_dom *s = zrn_handle_store(node);
  if (!s || !tag) return ZARNEL_ERR_ARGUMENT;
  // A tag is held to the rules for content, not to those for anchor names. An empty one removes
  // the tag, and the node's id falls back to its kind or text.
  if (int st = content_ok(tag, len)) return st;
  return set_prop(s, node->index, tag, len, &zrn_props::tag);
}

// If the edit reports a duplicate key, the caller gets ZARNEL_ERR_PARSE.
ZARNEL_API int zarnel_node_map_add(zarnel_node *map, const char *key, size_t len, zarnel_node *value) {
  return pair_status(map, key, len, value, zrn_mut_map_add);
}

// Replacing an existing value counts as success, the same ZARNEL_OK as a new pair.
ZARNEL_API int zarnel_node_map_set(zarnel_node *map, const char *key, size_t len, zarnel_node *value) {
  return pair_status(map, key, len, value, zrn_mut_map_set);
}

ZARNEL_API int zarnel_node_map_add_node(zarnel_node *map, zarnel_node *key, zarnel_node *value) {
  zrn_dom *s = pair_store(map, key);
  // Checking key and value each against the map proves that all three share one document.
  if (!s || pair_store(map, value) != s) return ZARNEL_ERR_ARGUMENT;
  return zrn_mut_status(zrn_mut_map_add_node(s, map->index, key->index, value->index));
}

ZARNEL_API int zarnel_node_map_del(zarnel_node *map, const char *key, size_t len) {
  zrn_dom *s = zrn_handle_store(map);
  if (!s || !key) return ZARNEL_ERR_ARGUMENT;
  // The key serves to find a pair, so its length is checked but not its UTF-8. An absent key ends
  // as ZARNEL_ERR_ARGUMENT.
  if (int st = zrn_check_text_length(len)) return st;
  return zrn_mut_status(zrn_mut_map_del(s, map->index, key, len));
}

ZARNEL_API int zarnel_node_seq_add(zarnel_node *seq, zarnel_node *node) {
  zrn_dom *s = pair_store(seq, node);
  return s ? zrn_mut_status(zrn_mut_seq_add(s, seq->index, node->index)) : ZARNEL_ERR_ARGUMENT;
}

ZARNEL_API int zarnel_node_seq_set(zarnel_node *seq, size_t i, zarnel_node *node) {
  zrn_dom *s = pair_store(seq, node);
  // The index is passed on unchecked; judging its range is left to the edit, as it is for
  // deletion.
  return s ? zrn_mut_status(zrn_mut_seq_set(s, seq->index, i, node->index)) : ZARNEL_ERR_ARGUMENT;
}

ZARNEL_API int zarnel_node_seq_del(zarnel_node *seq, size_t i) {
  zrn_dom *s = zrn_handle_store(seq);
  return s ? zrn_mut_status(zrn_mut_seq_del(s, seq->index, i)) : ZARNEL_ERR_ARGUMENT;
}

}  // extern "C"
