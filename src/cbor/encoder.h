// The CBOR encoder: one size pass that measures the item (and orders the
// keys of each map), one write pass that fills a buffer of that size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "doc/store.h"

// A key's encoding in the encoder's scratch, with its pair.
struct cbor_key {
  uint64_t offset;
  uint64_t len;
  uint32_t key;
  uint32_t value;
};

// A number the size pass read, as the write pass writes it.
struct cbor_number {
  uint64_t arg;
  uint8_t kind;  // cbor_scalar_kind
};

struct zrn_cbor_encoder {
  const zrn_dom *store;
  bool sort;
  int status;  // 0, or the status of the first failure (its message recorded)
  // For each map the size pass sorted, in pre-order: its pair count, then its
  // key and value nodes in sorted order. The write pass reads them in turn.
  uint32_t *orders;
  size_t orders_len;
  size_t orders_cap;
  size_t orders_next;
  // The key encodings of the map being ordered, and their records.
  uint8_t *scratch;
  size_t scratch_cap;
  cbor_key *keys;
  size_t keys_cap;
  uint32_t *order_tmp;  // merge sort's second half, or the duplicate check's hash slots
  size_t order_tmp_cap;
  // The int and float scalars the size pass read, in its order: the write
  // pass takes them in turn instead of reading their texts again.
  cbor_number *numbers;
  size_t numbers_len;
  size_t numbers_cap;
  size_t numbers_next;
};

// A write cursor that never passes end.
struct cbor_out {
  uint8_t *p;
  uint8_t *end;
};

void cbor_encoder_init(zrn_cbor_encoder *e, const zrn_dom *store, bool sort) noexcept;
void cbor_encoder_release(zrn_cbor_encoder *e) noexcept;

// Size pass over the tree at node; its size, or 0 with e->status set.
uint64_t cbor_size_item(zrn_cbor_encoder *e, uint32_t node) noexcept;
// Write pass over the same tree; false with e->status set.
bool cbor_write_item(zrn_cbor_encoder *e, uint32_t node, cbor_out *out) noexcept;

// Records a failure of status with the reason; false.
bool cbor_encode_fail(zrn_cbor_encoder *e, int status, const char *reason) noexcept;

// Orders and checks the pairs of a mapping of n >= 2 pairs: true and, when
// sorting, its order recorded; else e->status set (a duplicate key is 7).
bool cbor_order_map(zrn_cbor_encoder *e, uint32_t map, uint32_t pairs) noexcept;

// MARK: heads

inline unsigned cbor_head_size(uint64_t arg) noexcept {
  return arg < 24 ? 1 : arg < 256 ? 2 : arg < 65536 ? 3 : arg < 4294967296u ? 5 : 9;
}

inline bool cbor_put_head(cbor_out *o, unsigned major, uint64_t arg) noexcept {
  static constexpr uint8_t k_ai_of[9] = {0, 24, 25, 25, 26, 26, 26, 26, 27};
  const unsigned n = cbor_head_size(arg);
  if (static_cast<size_t>(o->end - o->p) < n) return false;
  uint8_t *p = o->p;
  if (n == 1) {
    *p = static_cast<uint8_t>(major << 5 | arg);
  } else {
    const unsigned bytes = n - 1;
    *p = static_cast<uint8_t>(major << 5 | k_ai_of[bytes]);
    for (unsigned i = 0; i < bytes; ++i) p[1 + i] = static_cast<uint8_t>(arg >> (8 * (bytes - 1 - i)));
  }
  o->p += n;
  return true;
}
