// The value walk's records, its growth and its walk over a node store.
#include "extract/drain_walk.h"

#include <cstdlib>

#include "core/error.h"
#include "extract/drain_scalars.h"

namespace {

constexpr uint64_t k_first_room = 256;
// Offsets and lengths of the records are 32-bit.
constexpr uint64_t k_strings_max = UINT32_MAX;

// Grows *items, holding cap of size bytes each, to room for want; false when it cannot.
bool grow(void **items, uint64_t *cap, uint64_t want, size_t size) noexcept {
  uint64_t grown = *cap ? *cap : k_first_room;
  while (grown < want) {
    if (grown > SIZE_MAX / 2 / size) return false;
    grown *= 2;
  }
  void *fresh = std::realloc(*items, grown * size);
  if (!fresh) return false;
  *items = fresh;
  *cap = grown;
  return true;
}

// The value record of a scalar of tag id tag; its number by the kind.
void scalar_record(zrn_value_walk *w, uint8_t tag, uint8_t is_key, bool plain, const char *text,
                   uint32_t len) noexcept {
  uint8_t kind = ZARNEL_VALUE_STRING;
  uint8_t flag = plain ? 1 : 0;
  int64_t number = 0;
  switch (tag) {
    case ZARNEL_TAG_INT:
      if (zrn_extract_int(text, len, w->compat11, &number) == 0) kind = ZARNEL_VALUE_INT;
      break;
    case ZARNEL_TAG_FLOAT: {
      double d;
      if (zrn_num_f64(text, len, &d) == 0) {
        kind = ZARNEL_VALUE_FLOAT;
        std::memcpy(&number, &d, sizeof number);
      }
      break;
    }
    case ZARNEL_TAG_BOOL:
      kind = ZARNEL_VALUE_BOOL;
      flag = static_cast<uint8_t>(zrn_num_bool_ci(text, len));
      break;
    case ZARNEL_TAG_NULL:
      kind = ZARNEL_VALUE_NULL;
      break;
    case ZARNEL_TAG_TIMESTAMP:
      kind = ZARNEL_VALUE_TIMESTAMP;
      break;
    default:
      break;
  }
  zrn_walk_put(w, kind, tag, is_key, flag, number, text, len);
}

// The records of node i and its tree, depth first. The store's depth is
// bounded by the nesting limit, and so is the recursion.
void walk_node(zrn_value_walk *w, const zrn_dom *s, uint32_t i) noexcept {
  if (i >= s->node_count || w->failed) return;
  const zrn_node &n = s->nodes[i];
  const unsigned kind = zrn_node_kind(n);
  if (kind != ZARNEL_NODE_ALIAS) {
    const zrn_span anchor = zrn_node_anchor(s, n);
    if (anchor) zrn_walk_anchor(w, zrn_dom_text(s, anchor), zrn_span_len(anchor));
  }
  switch (kind) {
    case ZARNEL_NODE_ALIAS:
      zrn_walk_alias(w, zrn_dom_text(s, n.value), zrn_span_len(n.value));
      return;
    case ZARNEL_NODE_SCALAR:
      zrn_walk_scalar(w, n.tag_id, (n.flags & ZRN_NODE_IMPLICIT) != 0, zrn_dom_text(s, n.value),
                      zrn_span_len(n.value));
      return;
    default:
      zrn_walk_open(w, kind == ZARNEL_NODE_SEQUENCE ? ZARNEL_VALUE_SEQ_START : ZARNEL_VALUE_MAP_START,
                    n.tag_id);
      for (uint32_t c = n.kids.first; c != ZRN_NONE && !w->failed; c = s->nodes[c].next_sibling)
        walk_node(w, s, c);
      zrn_walk_close(w);
      return;
  }
}

}  // namespace

void zrn_walk_init(zrn_value_walk *walk, bool compat11) noexcept {
  std::memset(walk, 0, sizeof *walk);
  walk->compat11 = compat11;
}

void zrn_walk_release(zrn_value_walk *walk) noexcept {
  std::free(walk->records);
  std::free(walk->strings);
  walk->records = nullptr;
  walk->strings = nullptr;
  walk->count = walk->cap = walk->strings_len = walk->strings_cap = 0;
}

bool zrn_walk_grow_records(zrn_value_walk *w) noexcept {
  void *items = w->records;
  if (!grow(&items, &w->cap, w->count + 1, sizeof(zarnel_value))) {
    w->failed = ZRN_WALK_NOMEM;
    return false;
  }
  w->records = static_cast<zarnel_value *>(items);
  return true;
}

bool zrn_walk_grow_strings(zrn_value_walk *w, uint64_t n) noexcept {
  if (n > k_strings_max - w->strings_len) {
    w->failed = ZRN_WALK_TOO_LONG;
    return false;
  }
  void *items = w->strings;
  if (!grow(&items, &w->strings_cap, w->strings_len + n, 1)) {
    w->failed = ZRN_WALK_NOMEM;
    return false;
  }
  w->strings = static_cast<char *>(items);
  return true;
}

void zrn_walk_scalar(zrn_value_walk *w, uint8_t tag, bool plain, const char *text, uint32_t len) noexcept {
  scalar_record(w, tag, zrn_walk_toggle(w), plain, text, len);
}

namespace {

// Room for the records and texts of the whole store at once, so that a large
// walk copies nothing while it grows: every node gives a record (two for a
// collection, three with an anchor), every text its bytes and a NUL.
void reserve_for(zrn_value_walk *w, const zrn_dom *s) noexcept {
  uint64_t records = s->root_count, bytes = 1;
  for (uint32_t i = 0; i < s->node_count; ++i) {
    const zrn_node &n = s->nodes[i];
    records += zrn_node_is_collection(n) ? 2 : 1;
    if (const uint32_t len = zrn_span_len(zrn_node_text(n))) bytes += uint64_t{len} + 1;
    if (n.props != ZRN_NONE) {
      const uint32_t len = zrn_span_len(zrn_node_anchor(s, n));
      records += len != 0;
      bytes += len ? uint64_t{len} + 1 : 0;
    }
  }
  void *items = w->records;
  if (records > w->cap && grow(&items, &w->cap, records, sizeof(zarnel_value)))
    w->records = static_cast<zarnel_value *>(items);
  items = w->strings;
  if (bytes > w->strings_cap && bytes <= k_strings_max && grow(&items, &w->strings_cap, bytes, 1))
    w->strings = static_cast<char *>(items);
}

}  // namespace

void zrn_walk_store(zrn_value_walk *w, const zrn_dom *store) noexcept {
  reserve_for(w, store);
  for (uint32_t r = 0; r < store->root_count && !w->failed; ++r) {
    const uint32_t root = store->roots[r];
    w->compat11 = zrn_dom_node_schema(store, root) == &k_compat11;
    zrn_walk_document(w);
    walk_node(w, store, root);
  }
}

int zrn_walk_finish(zrn_value_walk *w, zrn_values *out) noexcept {
  *out = zrn_values{};
  if (!w->failed && !w->strings) zrn_walk_grow_strings(w, 1);
  if (w->failed) {
    const bool too_long = w->failed == ZRN_WALK_TOO_LONG;
    zrn_walk_release(w);
    if (too_long) {
      zrn_error_set(zrn_tls_error(), ZRN_ERR_STATE, 0, 0, 0,
                    "value texts exceed the 4 GiB of 32-bit offsets");
      return ZARNEL_ERR_ARGUMENT;
    }
    zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
    return ZARNEL_ERR_NOMEM;
  }
  if (w->count == 0) {
    std::free(w->records);
    w->records = nullptr;
  }
  if (w->strings_len == 0) w->strings[0] = 0;
  *out = zrn_values{w->records, w->count, w->strings, w->strings_len};
  w->records = nullptr;
  w->strings = nullptr;
  return ZARNEL_OK;
}
