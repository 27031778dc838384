// Editing a node store: detached nodes, attaching them under containers or
// as roots, replacing and removing children, with no tree deeper than 1000.
#pragma once

#include <cstdint>

#include "doc/store.h"

// Results of the editing operations.
enum : int {
  ZRN_MUT_OK = 0,
  ZRN_MUT_REPLACED = 1,       // map_set replaced an existing key's value
  ZRN_MUT_BAD = -1,           // bad store, node out of range, wrong kind or index beyond the count
  ZRN_MUT_DUPLICATE = -2,     // a scalar key with the same text exists
  ZRN_MUT_DEPTH = -3,         // the change would nest deeper than the limit
  ZRN_MUT_UNATTACHABLE = -4,  // the node is out of range, attached already, or an ancestor of the container
  ZRN_MUT_NOMEM = -5,         // an allocation or the arena failed
  ZRN_MUT_ABSENT = -6,        // no scalar key with that text
};

// A new detached scalar (style 1-5), or ZRN_NONE when it cannot be made.
uint32_t zrn_mut_scalar(zrn_dom *s, const char *text, uint64_t len, unsigned style) noexcept;
// A new detached empty collection in block style, tagged seq or map.
uint32_t zrn_mut_collection(zrn_dom *s, unsigned kind) noexcept;
int zrn_mut_seq_add(zrn_dom *s, uint32_t seq, uint32_t node) noexcept;
int zrn_mut_seq_set(zrn_dom *s, uint32_t seq, uint64_t i, uint32_t node) noexcept;
int zrn_mut_seq_del(zrn_dom *s, uint32_t seq, uint64_t i) noexcept;
int zrn_mut_map_add(zrn_dom *s, uint32_t map, const char *key, uint64_t len, uint32_t value) noexcept;
int zrn_mut_map_set(zrn_dom *s, uint32_t map, const char *key, uint64_t len, uint32_t value) noexcept;
int zrn_mut_map_add_node(zrn_dom *s, uint32_t map, uint32_t key_node, uint32_t value_node) noexcept;
int zrn_mut_map_del(zrn_dom *s, uint32_t map, const char *key, uint64_t len) noexcept;
int zrn_mut_add_root(zrn_dom *s, uint32_t node) noexcept;

// MARK: bookkeeping shared by the operations

// Covers every node with attachment bits and depths, establishing them from
// the roots the first time; false when the arrays cannot grow.
bool mut_ready(zrn_dom *s) noexcept;
bool mut_is_attached(const zrn_dom *s, uint32_t node) noexcept;
void mut_set_attached(zrn_dom *s, uint32_t node, bool attached) noexcept;
uint32_t mut_depth(const zrn_dom *s, uint32_t node) noexcept;
// Height of node's subtree (0 for a leaf), and whether `probe` lies inside
// it; -1 when a link leaves the node array.
int64_t mut_height(const zrn_dom *s, uint32_t node, uint32_t probe, bool *contains) noexcept;
// Gives node the depth and each node below it one more than its parent.
void mut_set_depths(zrn_dom *s, uint32_t node, uint32_t depth) noexcept;
// OK when node may go under parent: in range, detached, not parent or one of
// its ancestors, and shallow enough; else UNATTACHABLE or DEPTH.
int mut_check_attach(zrn_dom *s, uint32_t parent, uint32_t node) noexcept;
// OK unless attaching node under parent (ZRN_NONE: as a new root) would put
// a node into two documents of the stream, which cannot be written: a
// document holds its tree and all that its aliases reach. NOMEM when the
// walk cannot get its arrays.
int mut_check_documents(zrn_dom *s, uint32_t parent, uint32_t node) noexcept;
// Marks an attached node and its subtree's depths below parent.
void mut_mark_under(zrn_dom *s, uint32_t parent, uint32_t node) noexcept;
// Marks a node taken out of its container: detached, the top of its own tree.
void mut_mark_detached(zrn_dom *s, uint32_t node) noexcept;
// The node before child in its parent's list; ZRN_NONE for the first.
uint32_t mut_prev(const zrn_dom *s, uint32_t child) noexcept;
// Appends a detached node to parent's children, and to the child cache when
// that holds parent.
void mut_link(zrn_dom *s, uint32_t parent, uint32_t child) noexcept;
// Puts node in the place of old, whose predecessor is prev (ZRN_NONE when old is first).
void mut_replace(zrn_dom *s, uint32_t parent, uint32_t prev, uint32_t old, uint32_t node) noexcept;
// Takes child, whose predecessor is prev, out of parent's list.
void mut_unlink(zrn_dom *s, uint32_t parent, uint32_t prev, uint32_t child) noexcept;
// Drops the child cache when a change of parent's children makes it stale;
// the mapping operations keep the key index in step themselves.
void mut_changed(zrn_dom *s, uint32_t parent) noexcept;
// Keep the child cache in step when it holds parent: child i replaced by
// node, or child i removed.
void mut_cache_set(zrn_dom *s, uint32_t parent, uint64_t i, uint32_t node) noexcept;
void mut_cache_erase(zrn_dom *s, uint32_t parent, uint64_t i) noexcept;
