// The node store's arrays: nodes, string arena, roots and the anchor map.
#include <cstring>

#include "core/limits.h"
#include "doc/comments.h"
#include "doc/dom.h"
#include "doc/key_index.h"

namespace {

// Besides starting the node array, this is the floor for zrn_dom_trim, which never cuts the array
// below 64 slots.
constexpr uint32_t k_first_node_cap = 64;
constexpr uint32_t k_first_arena_cap = 256;
constexpr uint32_t k_first_root_cap = 16;
constexpr uint32_t k_first_anchor_cap = 64;
constexpr uint32_t k_first_props_cap = 16;
// Spare nodes worth handing back after a parse: 96 KiB of them.
constexpr uint32_t k_trim_min_spare = 4096;

// Doubles cap from first until it reaches want; 0 when that passes 2^32 - 2.
uint32_t doubled_capacity(uint32_t cap, uint32_t first, uint64_t want) noexcept {
  // The ceiling stays one below ZRN_NONE because that value marks an absent node or record, so no
  // valid index may reach it.
  return static_cast<uint32_t>(zrn_grown_cap(cap, first, want, ZRN_NONE - 1));
}

// The node array moved to one of cap nodes (its own allocation, so the old one
// is freed rather than left behind in the pool); false when it cannot be had.
bool move_nodes(zrn_dom *s, uint32_t cap) noexcept {
  auto *moved = static_cast<zrn_node *>(zrn_alloc(s->alloc, uint64_t{cap} * sizeof(zrn_node)));
  if (!moved) return false;
  // Only the used nodes are copied, and slots from node_count up stay uninitialised. The test also
  // keeps memcpy away from the null array of a new store.
  if (s->node_count) std::memcpy(moved, s->nodes, sizeof(zrn_node) * s->node_count);
  zrn_release(s->alloc, s->nodes);
  s->nodes = moved;
  s->node_cap = cap;
  return true;
}

}  // namespace

// want is the total capacity needed, not an increment. Success may move the array, so a caller
// must fetch again any zrn_node pointer or reference it held; node indexes stay valid.
bool dom_grow_nodes(zrn_dom *s, uint64_t want) noexcept {
  // Bounds the nodes by the input's size: a text of 100 bytes stops growing once more than 1124
  // nodes exist. A zero input_len turns the bound off.
  if (s->input_len && s->node_count > s->input_len + 1024) return false;
  uint32_t cap = doubled_capacity(s->node_cap, k_first_node_cap, want);
  if (!cap) return false;
  // Over the platform's allocator a large array grows in place, instead of
  // being resident twice while it is copied: the peak of a dense text.
  if (s->alloc == &zrn_system_allocator && s->nodes) {
    auto *grown = static_cast<zrn_node *>(zrn_sys_grow(s->nodes, uint64_t{cap} * sizeof(zrn_node)));
    if (!grown) return false;
    s->nodes = grown;
    s->node_cap = cap;
    return true;
  }
  return move_nodes(s, cap);
}

// Gives a node its properties record, appending one on first use. The records move when their
// array grows, so the result holds only until a call for another node adds a record.
zrn_props *dom_props_of(zrn_dom *s, uint32_t node) noexcept {
  zrn_node &n = s->nodes[node];
  if (n.props != ZRN_NONE) return &s->props[n.props];
  if (s->props_count == s->props_cap && !zrn_grow_to(s->alloc, &s->props, s->props_count, &s->props_cap,
                                                     uint64_t{s->props_count} + 1, k_first_props_cap))
    return nullptr;
  // n refers into the node array, which growing props does not touch, so it is still valid here.
  // The index is stored only once there is room, so a failure leaves the node without a record.
  n.props = s->props_count++;
  s->props[n.props] = {0, 0};
  return &s->props[n.props];
}

namespace {

// The arena's offsets have 31 bits: it never holds more than the text limit.
bool grow_arena(zrn_dom *s, uint64_t need) noexcept {
  if (need > ZRN_TEXT_LIMIT) return false;
  // Lets decoded text outgrow its input, but only to 128 times plus 1 MiB: an input of 1000 bytes
  // allows 1176576 arena bytes.
  if (s->input_len && need > s->input_len * 128 + 1048576) return false;
  uint64_t cap = zrn_grown_cap(s->strings_cap, k_first_arena_cap, need, UINT64_MAX);
  // Growth that overshoots the limit is clamped, not refused, because need was already found to
  // fit under it.
  if (cap > ZRN_TEXT_LIMIT) cap = ZRN_TEXT_LIMIT;
  auto *grown = static_cast<char *>(zrn_alloc(s->alloc, cap));
  if (!grown) return false;
  if (s->strings_len) std::memcpy(grown, s->strings, s->strings_len);
  // Freed only after the copy. Spans hold offsets and survive the move, while raw pointers into
  // the old arena do not.
  zrn_release(s->alloc, s->strings);
  s->strings = grown;
  s->strings_cap = static_cast<uint32_t>(cap);
  return true;
}

}  // namespace

int dom_store_init(zrn_dom *s, const zrn_allocator *alloc) noexcept {
  // Zeroing leaves the arrays null, the counts at 0 and lock_ready at 0. The mutex is made later,
  // by dom_store_adopt, because an initialised mutex may not be moved by copying its bytes.
  std::memset(static_cast<void *>(s), 0, sizeof *s);
  s->alloc = alloc;
  dom_child_cache_drop(s);
  s->pool = zrn_pool_create(alloc);
  return s->pool ? 0 : -1;
}

// Frees what the store points at, but neither the struct nor its mutex, since s may be embedded in
// a builder or be a local variable.
void dom_store_release(zrn_dom *s) noexcept {
  const zrn_allocator *alloc = s->alloc;
  zrn_release(alloc, s->strings);
  zrn_release(alloc, s->marks);
  dom_comments_free(s);
  zrn_midx_destroy_all(s);
  zrn_release(alloc, s->anchors);
  zrn_release(alloc, s->compat11_docs);
  zrn_release(alloc, s->props);
  zrn_release(alloc, s->nodes);
  zrn_release(alloc, s->attached);
  zrn_release(alloc, s->depths);
  zrn_release(alloc, s->prevs);
  dom_hpool_destroy(s->handles);
  for (zrn_child_list &list : s->child_lists) zrn_release(alloc, list.items);
  // The roots array was taken from this pool, so it is freed here and has no release of its own.
  zrn_pool_destroy(s->pool);
}

// Moves the store to the heap and takes over its contents in either outcome: on success the new
// store owns the arrays, on failure they are released. The caller must not release contents
// afterwards.
zrn_dom *dom_store_adopt(zrn_dom *contents) noexcept {
  auto *s = static_cast<zrn_dom *>(zrn_alloc(contents->alloc, sizeof(zrn_dom)));
  if (s) {
    std::memcpy(static_cast<void *>(s), contents, sizeof *s);
    if (pthread_mutex_init(&s->lock, nullptr) == 0) {
      s->lock_ready = 1;
      return s;
    }
    // Only the new struct goes here; its pointers are the same as those in contents and are
    // released once, below.
    zrn_release(contents->alloc, s);
  }
  dom_store_release(contents);
  return nullptr;
}

zrn_dom *zrn_dom_create(const zrn_allocator *alloc) noexcept {
  if (!alloc) return nullptr;
  zrn_dom contents;
  return dom_store_init(&contents, alloc) < 0 ? nullptr : dom_store_adopt(&contents);
}

void zrn_dom_destroy(zrn_dom *s) noexcept {
  if (!s) return;
  if (s->lock_ready) pthread_mutex_destroy(&s->lock);
  dom_store_release(s);
  // s->alloc can still be read because dom_store_release leaves the struct itself allocated.
  zrn_release(s->alloc, s);
}

// A successful init must be followed by exactly one of finish or abandon, as each of them gives up
// the builder's store.
int zrn_dom_builder_init(zrn_dom_builder *b, const zrn_allocator *alloc) noexcept {
  if (dom_store_init(&b->store, alloc) < 0) return -1;
  b->failure = 0;
  b->schema_by_directive = 0;
  b->flow_pending = 0;
  b->stack_depth = 0;
  b->slot[0] = DOM_SLOT_ROOT;
  return 0;
}

zrn_dom *zrn_dom_builder_finish(zrn_dom_builder *b) noexcept {
  return dom_store_adopt(&b->store);
}

void zrn_dom_builder_abandon(zrn_dom_builder *b) noexcept {
  dom_store_release(&b->store);
}

void zrn_dom_trim(zrn_dom *s) noexcept {
  const uint32_t keep = s->node_count > k_first_node_cap ? s->node_count : k_first_node_cap;
  // With 100000 nodes in 131072 slots the spare is 31072, above both 4096 and 12500, so the array
  // shrinks. With 50000 in 54500 the spare of 4500 is under 6250 and stays.
  const uint32_t spare = s->node_cap > keep ? s->node_cap - keep : 0;
  // A small spare is kept for edits; a large one is the parse's guess for a denser text.
  if (spare < k_trim_min_spare || spare < keep / 8) return;
  auto *kept = static_cast<zrn_node *>(zrn_shrink(s->alloc, s->nodes, uint64_t{keep} * sizeof(zrn_node)));
  if (!kept) return;
  s->nodes = kept;
  s->node_cap = keep;
}

void zrn_dom_reserve(zrn_dom *s, uint64_t nodes, uint64_t bytes) noexcept {
  if (!s) return;
  // nodes is a total capacity and is taken exactly, without doubling. The result is ignored
  // because a failed reservation only leaves the growing to later calls.
  if (s->node_cap < nodes && nodes < ZRN_NONE) move_nodes(s, static_cast<uint32_t>(nodes));
  if (s->strings_cap < bytes && s->strings_cap < s->strings_len + bytes)
    grow_arena(s, s->strings_len + bytes);
}

int dom_str_room(zrn_dom *s, uint64_t len) noexcept {
  uint64_t need = uint64_t{s->strings_len} + len;
  return need <= s->strings_cap || grow_arena(s, need) ? 0 : -1;
}

int zrn_dom_str_put(zrn_dom *s, const char *text, uint64_t len, zrn_span *out) noexcept {
  // An empty text gets a fixed span without its pointer being read, so text may be null here.
  if (len == 0) {
    *out = ZRN_SPAN_ARENA;
    return 0;
  }
  // The new text starts at the old end of the arena, and strings_len moves only after the copy, so
  // a failed call adds nothing.
  uint32_t offset = s->strings_len;
  if (uint64_t{offset} + len > s->strings_cap) {
    // A text taken from the arena itself must be found again after it moves.
    bool own = s->strings && text >= s->strings && text < s->strings + s->strings_len;
    uint64_t own_at = own ? static_cast<uint64_t>(text - s->strings) : 0;
    if (dom_str_room(s, len) < 0) return -1;
    if (own) text = s->strings + own_at;
  }
  std::memcpy(s->strings + offset, text, len);
  s->strings_len = offset + static_cast<uint32_t>(len);
  *out = zrn_span_make(offset, len, true);
  return 0;
}

int dom_root_append(zrn_dom *s, uint32_t node) noexcept {
  if (s->root_count == s->root_cap) {
    // Checked only when the array is full: an input of 100 bytes gets no further growth once there
    // are more than 66 roots.
    if (s->input_len && s->root_count > s->input_len / 2 + 16) return -1;
    uint32_t cap = doubled_capacity(s->root_cap, k_first_root_cap, uint64_t{s->root_count} + 1);
    auto *grown = cap ? static_cast<uint32_t *>(zrn_pool_alloc(s->pool, uint64_t{cap} * 4, 16)) : nullptr;
    if (!grown) return -1;
    if (s->root_count) std::memcpy(grown, s->roots, 4 * uint64_t{s->root_count});
    // The former array is not released; it stays in the pool until the store goes.
    s->roots = grown;
    s->root_cap = cap;
  }
  s->roots[s->root_count++] = node;
  return 0;
}

// Maps an anchor id, counted from 1, to its node in slot id - 1. Setting an id again replaces its
// node, so later lookups see the newest.
int dom_anchor_set(zrn_dom *s, uint32_t id, uint32_t node) noexcept {
  if (id == 0 || (s->input_len && id > s->input_len + 16)) return -1;
  if (id > s->anchor_cap) {
    uint64_t first = k_first_anchor_cap;
    // A larger input starts with a larger map to save regrowth: 64000 bytes give 2064 slots
    // instead of 64.
    if (s->input_len >= 2049 && s->input_len / 32 + 64 > first) first = s->input_len / 32 + 64;
    const uint64_t cap = zrn_grown_cap(s->anchor_cap, first, id, ZRN_NONE - 1);
    if (!cap) return -1;
    auto *grown = static_cast<uint32_t *>(zrn_alloc(s->alloc, cap * 4));
    if (!grown) return -1;
    if (s->anchor_cap) std::memcpy(grown, s->anchors, 4 * uint64_t{s->anchor_cap});
    // Bytes of 0xFF make each new slot ZRN_NONE, so an id that was skipped reads as not set.
    std::memset(grown + s->anchor_cap, 0xFF, 4 * (cap - s->anchor_cap));
    zrn_release(s->alloc, s->anchors);
    s->anchors = grown;
    s->anchor_cap = static_cast<uint32_t>(cap);
  }
  s->anchors[id - 1] = node;
  // anchor_min and anchor_max bracket the ids set since the last clear, and a minimum of 0 means
  // there are none.
  if (id > s->anchor_max) s->anchor_max = id;
  if (s->anchor_min == 0 || id < s->anchor_min) s->anchor_min = id;
  return 0;
}

uint32_t dom_anchor_get(const zrn_dom *s, uint32_t id) noexcept {
  // anchor_max never exceeds the capacity, so this test also keeps the index inside the array.
  return id >= 1 && id <= s->anchor_max ? s->anchors[id - 1] : ZRN_NONE;
}

void dom_anchors_clear(zrn_dom *s) noexcept {
  // Only the document's own ids: clearing all ids from 1 made a stream of
  // documents with anchors quadratic.
  if (s->anchor_min)
    std::memset(s->anchors + (s->anchor_min - 1), 0xFF, 4 * (uint64_t{s->anchor_max} - s->anchor_min + 1));
  // Reset after the wipe, which needs both bounds: ids 5 to 7 clear 12 bytes from slot 4. The
  // array is kept for the next document.
  s->anchor_min = s->anchor_max = 0;
}

// Returns -1 so that a caller can record the reason and fail in one return statement.
int dom_fail(zrn_dom_builder *b, uint32_t code) noexcept {
  b->failure = code;
  return -1;
}
