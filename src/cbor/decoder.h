// The CBOR decoder: its state, kept whole on the caller's stack, and the
// decode with a nesting limit of the caller's choice.
#pragma once

#include <cstdint>

#include "core/limits.h"
#include "vozarezaz.h"

// Bytes a chain of semantic tags may take as text.
constexpr uint32_t ZRN_CBOR_TAG_CHAIN_MAX = 512;

struct cbor_frame {
  int64_t remaining;  // items still to come; -1 for an indefinite length
  uint64_t seen;      // items read; in a map an even count means a key comes next
  uint8_t is_map;
};

struct zrn_cbor_decoder {
  const uint8_t *data;
  uint64_t size;
  uint64_t pos;  // offset of the next byte
  int32_t strict;
  int32_t status;
  int32_t depth;        // containers open
  int32_t depth_limit;  // containers that may be open at once
  uint32_t tag_chain_len;
  char tag_chain[ZRN_CBOR_TAG_CHAIN_MAX];
  char *chunk_buf;  // the chunks of an indefinite-length string, joined
  uint64_t chunk_cap;
  const zrn_cbor_sink *sink;
  cbor_frame frames[ZRN_NESTING_MAX];
};

// zrn_cbor_decode_gen with at most depth_limit (1..1000) containers open.
int zrn_cbor_decode_limited(const char *data, uint64_t len, int strict, size_t *end_pos, const zrn_cbor_sink *sink,
                            int depth_limit) noexcept;
