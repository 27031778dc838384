// The node store that queries, editing and the emitter read: a flat array of
// nodes linked into trees, the text they refer to, their properties, anchors
// and handles, and the steps that append and link nodes.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "core/alloc.h"
#include "core/limits.h"
#include "core/pool.h"
#include "core/within.h"
#include "scalar/schema.h"


// A text reference: bits 0-30 offset, bit 31 arena (1) or source (0), bits 32-63 length.
using zrn_span = uint64_t;

constexpr uint32_t ZRN_NONE = 0xFFFFFFFFu;  // no node
constexpr zrn_span ZRN_SPAN_ARENA = zrn_span{1} << 31;

inline zrn_span zrn_span_make(uint64_t offset, uint64_t len, bool arena) noexcept {
  return (len << 32) | (arena ? ZRN_SPAN_ARENA : 0) | (offset & 0x7FFFFFFFu);
}
inline uint32_t zrn_span_len(zrn_span s) noexcept {
  return static_cast<uint32_t>(s >> 32);
}
inline uint32_t zrn_span_offset(zrn_span s) noexcept {
  return static_cast<uint32_t>(s & 0x7FFFFFFFu);
}
inline bool zrn_span_in_arena(zrn_span s) noexcept {
  return (s & ZRN_SPAN_ARENA) != 0;
}

// Flag bits of a node.
enum : uint8_t {
  ZRN_NODE_KIND_MASK = 0x03,
  ZRN_NODE_STYLE_SHIFT = 2,
  ZRN_NODE_STYLE_MASK = 0x1C,
  ZRN_NODE_FLOW = 0x20,
  ZRN_NODE_IMPLICIT = 0x40,
};

// Children of a collection, first and last; a scalar or an alias holds its text instead.
struct zrn_kids {
  uint32_t first;
  uint32_t last;
};

// 24 bytes: the store's size is mostly nodes, and few nodes carry a tag or an
// anchor, so those live in a side table.
struct zrn_node {
  uint8_t flags;
  uint8_t tag_id;
  uint32_t next_sibling;
  uint32_t props;  // index into the store's props, ZRN_NONE when the node has neither
  uint32_t count;  // collection: children (a mapping counts keys and values); alias: its target
  union {
    zrn_span value;  // scalar: its text; alias: the name
    zrn_kids kids;   // collection
  };
};

static_assert(sizeof(zrn_node) == 24);

// The nodes [first, end) of one document of a parsed stream.
struct zrn_node_range {
  uint32_t first;
  uint32_t end;
};

// Tag and anchor of a node that has either.
struct zrn_props {
  zrn_span tag;
  zrn_span anchor;
};

inline unsigned zrn_node_kind(const zrn_node &n) noexcept {
  return n.flags & ZRN_NODE_KIND_MASK;
}
inline unsigned zrn_node_style(const zrn_node &n) noexcept {
  return (n.flags & ZRN_NODE_STYLE_MASK) >> ZRN_NODE_STYLE_SHIFT;
}
constexpr uint8_t zrn_node_flags(unsigned kind, unsigned style, bool implicit, bool flow) noexcept {
  return static_cast<uint8_t>((kind & ZRN_NODE_KIND_MASK) |
                              ((style << ZRN_NODE_STYLE_SHIFT) & ZRN_NODE_STYLE_MASK) |
                              (flow ? ZRN_NODE_FLOW : 0) | (implicit ? ZRN_NODE_IMPLICIT : 0));
}

inline bool zrn_node_is_collection(const zrn_node &n) noexcept {
  return zrn_node_kind(n) == ZARNEL_NODE_SEQUENCE || zrn_node_kind(n) == ZARNEL_NODE_MAPPING;
}
// Child links and counts read as empty on nodes that cannot have children.
inline uint32_t zrn_node_first(const zrn_node &n) noexcept {
  return zrn_node_is_collection(n) ? n.kids.first : ZRN_NONE;
}
inline uint32_t zrn_node_count(const zrn_node &n) noexcept {
  return zrn_node_is_collection(n) ? n.count : 0;
}
inline uint32_t zrn_node_target(const zrn_node &n) noexcept {
  return zrn_node_kind(n) == ZARNEL_NODE_ALIAS ? n.count : ZRN_NONE;
}
// The text of a scalar, the name of an alias; 0 for a collection.
inline zrn_span zrn_node_text(const zrn_node &n) noexcept {
  return zrn_node_is_collection(n) ? 0 : n.value;
}

struct zarnel_document;
struct zrn_comment_table;

// Node handles: one per node, made on first use and kept until the document
// is freed, so a node always hands out the same handle.
struct alignas(16) zarnel_node {
  zarnel_document *doc;
  uint32_t index;
};

struct zrn_hpool_block {
  zrn_hpool_block *next;
  uint64_t capacity;
  uint64_t used;
};

// Handles come in chunks of ZRN_HANDLE_CHUNK nodes; the directory holds the
// chunk of each run of nodes (null until one of them is asked for). A grown
// directory replaces the old one, which stays alive for readers that still
// hold it and is freed with the pool.
constexpr uint32_t ZRN_HANDLE_CHUNK = 256;

struct zrn_handle_dir {
  zrn_handle_dir *older;
  uint64_t len;
  zarnel_node **chunks;  // len entries, read without a lock
};

struct zrn_hpool {
  const zrn_allocator *alloc;
  zrn_hpool_block *head;
  zrn_handle_dir *dir;  // read without a lock, replaced under `lock`
  pthread_mutex_t lock;
};

constexpr uint64_t ZRN_HPOOL_PAYLOAD = 16384;

// The children of one container in order, for reading them by position.
struct zrn_child_list {
  uint32_t *items;
  uint32_t owner;  // the container, or ZRN_NONE for a free slot
  uint32_t count;
  uint32_t cap;  // entries items has room for
};
// Enough for the containers with many children that a walk is inside at once.
constexpr int k_child_list_slots = 8;

struct zrn_dom {
  const zrn_allocator *alloc;
  uint64_t input_len;  // growth budget; 0 means unlimited

  uint8_t *attached;  // one bit per node
  uint16_t *depths;
  uint32_t *prevs;  // the node before each child in its parent's list, ZRN_NONE for the first
  uint32_t mut_cap;
  uint8_t mut_ready;  // nodes linked by a builder carry their bits and depths
  uint8_t mut_aliases;  // once mut_ready: some node is an alias

  uint8_t flow_pending;
  uint32_t flow_saved_count;
  uint32_t flow_saved_len;
  uint32_t flow_saved_props;
  uint32_t flow_root;
  uint32_t flow_anchor;

  const zrn_schema *schema;  // null: the YAML 1.2 core schema
  // Documents read by the YAML 1.1 schema because their %YAML directive
  // chose it: their nodes' ranges, in order.
  zrn_node_range *compat11_docs;
  uint32_t compat11_count;
  uint32_t compat11_cap;
  zrn_pool *pool;

  char *strings;
  uint32_t strings_len;
  uint32_t strings_cap;

  const char *source;
  uint64_t source_len;

  zrn_hpool *handles;  // read without a lock, set once under `lock`

  // The child lists of the last containers read by position, one per slot:
  // a walk keeps the containers it is inside, so that coming back up to one
  // with many children does not list them again.
  zrn_child_list child_lists[k_child_list_slots];

  zrn_node *nodes;
  uint32_t node_count;
  uint32_t node_cap;

  zrn_props *props;
  uint32_t props_count;
  uint32_t props_cap;

  uint32_t *roots;
  uint32_t root_count;
  uint32_t root_cap;

  // Node of each anchor id, ZRN_NONE where unbound. Ids rise through a
  // stream, so a document's bindings lie in [anchor_min, anchor_max].
  uint32_t *anchors;
  uint32_t anchor_cap;
  uint32_t anchor_min;  // 0 when nothing is bound
  uint32_t anchor_max;

  uint32_t **key_index;
  uint32_t key_index_len;

  // Where each of the first mark_count nodes starts, line << 32 | column;
  // null unless the parse was asked to record positions.
  uint64_t *marks;
  uint32_t mark_count;
  uint32_t mark_cap;
  uint32_t mark_line;        // a line the recording has reached,
  uint64_t mark_line_start;  // and the offset of its first byte

  // Comments and blank lines by node and place; null unless a parse kept
  // comments or a caller set one.
  zrn_comment_table *comments;

  pthread_mutex_t lock;
  uint8_t lock_ready;
};

// MARK: store

zrn_dom *zrn_dom_create(const zrn_allocator *alloc) noexcept;
void zrn_dom_destroy(zrn_dom *store) noexcept;
// A store held in another record (a builder's): its fields set up without the
// lock, which only a store of its own needs; 0, or -1 when out of memory.
int dom_store_init(zrn_dom *store, const zrn_allocator *alloc) noexcept;
// Releases everything such a store holds.
void dom_store_release(zrn_dom *store) noexcept;
// Moves such a store into a record of its own; null (its contents released) when out of memory.
zrn_dom *dom_store_adopt(zrn_dom *contents) noexcept;
void zrn_dom_reserve(zrn_dom *store, uint64_t nodes, uint64_t bytes) noexcept;
// Gives back the node array's unused reservation when it is large.
void zrn_dom_trim(zrn_dom *store) noexcept;
// Appends len bytes to the arena and stores their span; the text may lie in
// the arena itself. 0, or -1 (nothing stored) when the arena cannot hold it.
int zrn_dom_str_put(zrn_dom *store, const char *text, uint64_t len, zrn_span *out) noexcept;
// Makes room for len more arena bytes without using them; 0 or -1.
int dom_str_room(zrn_dom *store, uint64_t len) noexcept;
// The bytes of a span; "" for an empty span. Inline: every query and
// reader of a text takes this step.
inline const char *zrn_dom_text(const zrn_dom *s, zrn_span span) noexcept {
  if (zrn_span_len(span) == 0) return "";
  const char *base = zrn_span_in_arena(span) ? s->strings : s->source;
  return base ? base + zrn_span_offset(span) : "";
}
// Grows the node array to hold want nodes; false when it cannot (or the budget refuses).
bool dom_grow_nodes(zrn_dom *store, uint64_t want) noexcept;
int dom_anchor_set(zrn_dom *store, uint32_t id, uint32_t node) noexcept;
// The node bound to anchor id, or ZRN_NONE.
uint32_t dom_anchor_get(const zrn_dom *store, uint32_t id) noexcept;
void dom_anchors_clear(zrn_dom *store) noexcept;
// Appends a root to the roots array; 0 or -1.
int dom_root_append(zrn_dom *store, uint32_t node) noexcept;
// Forgets which containers the child lists hold; their arrays are kept for reuse.
inline void dom_child_cache_drop(zrn_dom *s) noexcept {
  for (zrn_child_list &list : s->child_lists) {
    list.owner = ZRN_NONE;
    list.count = 0;
  }
}
// The child list held for container node, or null; the caller holds the store's lock.
inline zrn_child_list *dom_child_list_of(zrn_dom *s, uint32_t node) noexcept {
  for (zrn_child_list &list : s->child_lists)
    if (list.owner == node) return &list;
  return nullptr;
}
// Index of the i-th child or ZRN_NONE; the node's child count goes to out_count.
uint32_t dom_indexed_child(zrn_dom *store, uint32_t node, uint32_t i, uint32_t *out_count) noexcept;

// Tag and anchor of a node; 0 when absent.
inline zrn_span zrn_node_tag(const zrn_dom *s, const zrn_node &n) noexcept {
  return n.props == ZRN_NONE ? 0 : s->props[n.props].tag;
}
inline zrn_span zrn_node_anchor(const zrn_dom *s, const zrn_node &n) noexcept {
  return n.props == ZRN_NONE ? 0 : s->props[n.props].anchor;
}
// The props entry of a node, made when it has none; null when the table cannot grow.
zrn_props *dom_props_of(zrn_dom *store, uint32_t node) noexcept;

// MARK: appending and linking nodes

// Index of a fresh node of the kind, or ZRN_NONE when the array cannot grow.
inline uint32_t dom_append(zrn_dom *s, unsigned kind) noexcept {
  if (s->node_count == s->node_cap && !dom_grow_nodes(s, uint64_t{s->node_count} + 1)) [[unlikely]]
    return ZRN_NONE;
  zrn_node &n = s->nodes[s->node_count];
  n.flags = static_cast<uint8_t>(kind & ZRN_NODE_KIND_MASK);
  n.tag_id = 0;
  n.next_sibling = n.props = ZRN_NONE;
  n.count = kind == ZARNEL_NODE_ALIAS ? ZRN_NONE : 0;
  if (kind == ZARNEL_NODE_SEQUENCE || kind == ZARNEL_NODE_MAPPING)
    n.kids = {ZRN_NONE, ZRN_NONE};
  else
    n.value = 0;
  return s->node_count++;
}

// Writes node i whole as a scalar or an alias (count is an alias's target, 0 for a scalar).
inline void dom_write_leaf(zrn_dom *s, uint32_t i, uint8_t flags, uint8_t tag_id, uint32_t count,
                           zrn_span value) noexcept {
  zrn_node &n = s->nodes[i];
  n.flags = flags;
  n.tag_id = tag_id;
  n.next_sibling = ZRN_NONE;
  n.props = ZRN_NONE;
  n.count = count;
  n.value = value;
}

// Writes node i whole as a collection without children.
inline void dom_write_collection(zrn_dom *s, uint32_t i, uint8_t flags, uint8_t tag_id) noexcept {
  zrn_node &n = s->nodes[i];
  n.flags = flags;
  n.tag_id = tag_id;
  n.next_sibling = ZRN_NONE;
  n.props = ZRN_NONE;
  n.count = 0;
  n.kids = {ZRN_NONE, ZRN_NONE};
}

// Index of a fresh scalar or alias, or ZRN_NONE when the array cannot grow.
inline uint32_t dom_append_leaf(zrn_dom *s, uint8_t flags, uint8_t tag_id, uint32_t count,
                                zrn_span value) noexcept {
  if (s->node_count == s->node_cap && !dom_grow_nodes(s, uint64_t{s->node_count} + 1)) [[unlikely]]
    return ZRN_NONE;
  dom_write_leaf(s, s->node_count, flags, tag_id, count, value);
  return s->node_count++;
}

// Whether a text lies inside the source, and where; without a source,
// source_len is 0 and nothing lies inside.
inline bool dom_in_source(const zrn_dom *s, const char *text, uint32_t len, uint64_t *offset) noexcept {
  return zrn_within(s->source, s->source_len, text, len, offset);
}

// A source span when source_ok and the text lies inside the source, else a
// copy in the arena; a text of length 0 gives span 0. 0, or -1 when the copy fails.
inline int dom_text_span(zrn_dom *s, const char *text, uint32_t len, bool source_ok, zrn_span *out) noexcept {
  if (len == 0) {
    *out = 0;
    return 0;
  }
  uint64_t offset;
  if (source_ok && dom_in_source(s, text, len, &offset)) {
    *out = zrn_span_make(offset, len, false);
    return 0;
  }
  return zrn_dom_str_put(s, text, len, out);
}

// Gives a node the properties, when there are any; 0, or -1 when the table cannot grow.
inline int dom_attach_props(zrn_dom *s, uint32_t node, const zrn_props &props) noexcept {
  if (!(props.tag | props.anchor)) return 0;
  zrn_props *p = dom_props_of(s, node);
  if (!p) return -1;
  *p = props;
  return 0;
}

// Appends the chain first..last (already linked, n nodes, the last without a
// next sibling) to the children of parent.
inline void dom_link_fresh(zrn_dom *s, uint32_t parent, uint32_t first, uint32_t last, uint32_t n) noexcept {
  zrn_node &p = s->nodes[parent];
  if (p.kids.last == ZRN_NONE)
    p.kids.first = first;
  else
    s->nodes[p.kids.last].next_sibling = first;
  p.kids.last = last;
  p.count += n;
}

// Appends a node that may have been linked before to the children of parent.
inline void dom_link_child(zrn_dom *s, uint32_t parent, uint32_t child) noexcept {
  s->nodes[child].next_sibling = ZRN_NONE;
  dom_link_fresh(s, parent, child, child, 1);
}

// Resolver of the store's schema, and the tag id of a plain text under it.
inline const zrn_schema *dom_schema(const zrn_dom *store) noexcept {
  return store->schema ? store->schema : &k_core12;
}
// The schema of the document that holds the node at index: the store's,
// unless its documents chose theirs.
const zrn_schema *zrn_dom_node_schema(const zrn_dom *store, uint32_t index) noexcept;
// The node at to, appended as a copy of the one at from, reads by from's
// schema; false when out of memory.
bool dom_schema_copy(zrn_dom *store, uint32_t from, uint32_t to) noexcept;
inline uint8_t dom_resolve(const zrn_dom *store, const char *text, uint32_t len) noexcept {
  const zrn_schema *s = dom_schema(store);
  return static_cast<uint8_t>(s->resolve(s->user, text, len));
}

// MARK: handles

zrn_hpool *zrn_dom_handles(zrn_dom *store) noexcept;
void dom_hpool_destroy(zrn_hpool *pool) noexcept;
// The handle of a node, the same on every call; null when it cannot be made.
// Safe from several threads at once.
zarnel_node *zrn_handle_new(zarnel_document *doc, uint32_t index) noexcept;
