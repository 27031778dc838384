// The encoder's two passes over a tree of nodes, in the same order: the
// size pass measures and orders, the write pass fills.
#include <cstdlib>

#include "cbor/encoder.h"
#include "cbor/scalar_item.h"
#include "core/error.h"

namespace {

// Where the pairs of a sorted map stand in e->orders, or SIZE_MAX for
// document order; the write pass takes the records in the size pass's order.
size_t sorted_pairs(zrn_cbor_encoder *e, uint32_t pairs) noexcept {
  // This must match the size pass, which records an order only when sorting and for two pairs or
  // more; otherwise the cursor would drift onto another map's record.
  if (!e->sort || pairs < 2) return SIZE_MAX;
  // A record is the pair count followed by key and value indexes. With orders_next at 0 and 3
  // pairs, the indexes start at 1 and the next record at 7.
  const size_t at = e->orders_next + 1;
  e->orders_next = at + 2 * size_t{pairs};
  return at;
}

bool is_number(const zrn_node &n) noexcept {
  return n.tag_id == ZARNEL_TAG_INT || n.tag_id == ZARNEL_TAG_FLOAT;
}

bool keep_number(zrn_cbor_encoder *e, const cbor_scalar &sc) noexcept {
  if (e->numbers_len == e->numbers_cap) {
    // Capacity goes 256, 512, 1024 and so on. If realloc fails, the old array stays in e->numbers
    // for cbor_encoder_release to free.
    const size_t cap = e->numbers_cap ? 2 * e->numbers_cap : 256;
    auto *grown = static_cast<cbor_number *>(std::realloc(e->numbers, cap * sizeof(cbor_number)));
    if (!grown) return cbor_encode_fail(e, ZARNEL_ERR_NOMEM, "out of memory");
    e->numbers = grown;
    e->numbers_cap = cap;
  }
  e->numbers[e->numbers_len++] = {sc.arg, sc.kind};
  return true;
}

uint64_t scalar_size(zrn_cbor_encoder *e, const zrn_node &n) noexcept {
  cbor_scalar sc;
  // Zero can stand for failure because a CBOR item takes at least one byte.
  if (!cbor_scalar_of(e, n, &sc)) return 0;
  if (is_number(n) && !keep_number(e, sc)) return 0;
  return cbor_scalar_size(sc);
}

bool scalar_write(zrn_cbor_encoder *e, const zrn_node &n, cbor_out *out) noexcept {
  cbor_scalar sc;
  if (is_number(n)) {
    // Numbers are taken back in the order the size pass kept them, without reading their text
    // again. Both passes must therefore visit the same scalars in the same order; running out here
    // stops the read before the array's end is passed.
    if (e->numbers_next == e->numbers_len) return cbor_encode_fail(e, ZARNEL_ERR_ABORTED, "the passes disagree");
    const cbor_number &kept = e->numbers[e->numbers_next++];
    sc.kind = static_cast<cbor_scalar_kind>(kept.kind);
    sc.arg = kept.arg;
  } else if (!cbor_scalar_of(e, n, &sc)) {
    return false;
  }
  return cbor_scalar_write(sc, out) || cbor_encode_fail(e, ZARNEL_ERR_ABORTED, "the passes disagree");
}

}  // namespace

bool cbor_encode_fail(zrn_cbor_encoder *e, int status, const char *reason) noexcept {
  // The first failure keeps its status and message; later calls change nothing. The result is
  // always false, so callers can return it directly.
  if (e->status == 0) {
    e->status = status;
    zrn_error_set(zrn_tls_error(), 1, 0, 0, 0, "cbor encode failed (status %d): %s", status, reason);
  }
  return false;
}

void cbor_encoder_init(zrn_cbor_encoder *e, const zrn_dom *store, bool sort) noexcept {
  *e = {};
  // Nothing held before is freed, so an encoder that owns arrays must be released first. The store
  // is borrowed and must outlive the encoder.
  e->store = store;
  e->sort = sort;
}

void cbor_encoder_release(zrn_cbor_encoder *e) noexcept {
  std::free(e->orders);
  std::free(e->scratch);
  std::free(e->keys);
  std::free(e->order_tmp);
  std::free(e->numbers);
  // Nulled pointers make a second release harmless, but lengths and capacities keep their values,
  // so the encoder needs cbor_encoder_init before it is used again.
  e->numbers = nullptr;
  e->orders = nullptr;
  e->scratch = nullptr;
  e->keys = nullptr;
  e->order_tmp = nullptr;
}

uint64_t cbor_size_item(zrn_cbor_encoder *e, uint32_t index) noexcept {
  const zrn_node &n = e->store->nodes[index];
  cbor_tags tags;
  if (!cbor_tags_of(e, n, &tags)) return 0;
  uint64_t size = tags.len ? cbor_tags_size(tags) : 0;
  switch (zrn_node_kind(n)) {
    case ZARNEL_NODE_SCALAR: {
      const uint64_t item = scalar_size(e, n);
      // A failed scalar must give 0 even when its tags already have a size.
      return item ? size + item : 0;
    }
    case ZARNEL_NODE_SEQUENCE:
      size += cbor_head_size(n.count);
      for (uint32_t c = n.kids.first; c != ZRN_NONE; c = e->store->nodes[c].next_sibling) {
        const uint64_t item = cbor_size_item(e, c);
        if (!item) return 0;
        size += item;
      }
      return size;
    case ZARNEL_NODE_MAPPING: {
      // The children alternate key and value, so count is twice the number of pairs.
      const uint32_t pairs = n.count / 2;
      size += cbor_head_size(pairs);
      // Taken before cbor_order_map appends, this is where the map's own record will begin. Keys
      // encoded for comparison there add nothing to e->numbers, so measuring them again below
      // keeps each number once.
      const size_t record = e->orders_len;
      if (pairs >= 2 && !cbor_order_map(e, index, pairs)) return 0;
      if (e->sort && pairs >= 2) {
        // The children in the order they will be written, so that the maps
        // inside are ordered in the write pass's order too.
        for (size_t i = record + 1; i < record + 1 + 2 * size_t{pairs}; ++i) {
          // The array is indexed afresh each time because a nested map may append its record and
          // move e->orders. The bounds stay fixed, as nested records land after this one.
          const uint64_t item = cbor_size_item(e, e->orders[i]);
          if (!item) return 0;
          size += item;
        }
        return size;
      }
      for (uint32_t c = n.kids.first; c != ZRN_NONE; c = e->store->nodes[c].next_sibling) {
        const uint64_t item = cbor_size_item(e, c);
        if (!item) return 0;
        size += item;
      }
      return size;
    }
    default:
      return cbor_encode_fail(e, ZARNEL_ERR_UNSUPPORTED, "an alias cannot be encoded"), 0;
  }
}

bool cbor_write_item(zrn_cbor_encoder *e, uint32_t index, cbor_out *out) noexcept {
  const zrn_node &n = e->store->nodes[index];
  cbor_tags tags;
  if (!cbor_tags_of(e, n, &tags)) return false;
  if (tags.len && !cbor_tags_write(tags, out)) return cbor_encode_fail(e, ZARNEL_ERR_ABORTED, "the passes disagree");
  const unsigned kind = zrn_node_kind(n);
  if (kind == ZARNEL_NODE_SCALAR) return scalar_write(e, n, out);
  if (kind != ZARNEL_NODE_SEQUENCE && kind != ZARNEL_NODE_MAPPING)
    return cbor_encode_fail(e, ZARNEL_ERR_UNSUPPORTED, "an alias cannot be encoded");
  const bool map = kind == ZARNEL_NODE_MAPPING;
  const uint32_t items = map ? n.count / 2 : n.count;
  // Major type 5 is a map, whose head counts pairs, and 4 an array, whose head counts items: a map
  // of 3 pairs has 6 children but a head of 3.
  if (!cbor_put_head(out, map ? 5 : 4, items)) return cbor_encode_fail(e, ZARNEL_ERR_ABORTED, "the passes disagree");
  // The cursor must pass this map's record before any child is written, since the records of
  // nested maps follow it.
  const size_t at = map ? sorted_pairs(e, items) : SIZE_MAX;
  if (at != SIZE_MAX) {
    for (size_t i = at; i < at + 2 * size_t{items}; ++i)
      if (!cbor_write_item(e, e->orders[i], out)) return false;
    return true;
  }
  // Sequences, unsorted maps and maps of fewer than two pairs are written in document order.
  for (uint32_t c = n.kids.first; c != ZRN_NONE; c = e->store->nodes[c].next_sibling)
    if (!cbor_write_item(e, c, out)) return false;
  return true;
}
