/*
 * Reads scalar text as an integer by the schema of the node's document, and builds a value record
 * from the node's tag. The record takes its integers through that same reading, so both agree on
 * one text.
 */
#include "extract/schema_value.h"

#include <bit>
#include <cmath>

#include "scalar/numbers_core.h"

int zrn_scalar_int(const zrn_dom *store, uint32_t index, const char *text, uint32_t len, int64_t *out) noexcept {
  return zrn_dom_node_schema(store, index) == &k_compat11 ? zrn_num_i64(text, len, out)
                                                          : zrn_num_i64_core(text, len, out);
}

// The negated comparison also turns NaN away, and it must come before the cast, which is undefined
// for a double out of range.
bool zrn_double_to_int(double d, int64_t *out) noexcept {
  // 2^63 is exact as a double; every double below it in magnitude truncates into range.
  if (!(std::fabs(d) < 9223372036854775808.0)) return false;
  *out = static_cast<int64_t>(d);
  return true;
}

zarnel_value zrn_scalar_record(const zrn_dom *store, uint32_t index) noexcept {
  const zrn_node &n = store->nodes[index];
  const char *text = zrn_dom_text(store, n.value);
  const uint32_t len = zrn_span_len(n.value);
  zarnel_value v{};
  v.tag = n.tag_id;
  v.flag = (n.flags & ZRN_NODE_IMPLICIT) ? 1 : 0;
  // String is the fallback: a node tagged as an integer or float whose text does not read as one
  // keeps this kind.
  v.kind = ZARNEL_VALUE_STRING;
  switch (n.tag_id) {
    case ZARNEL_TAG_INT:
      if (zrn_scalar_int(store, index, text, len, &v.number) == 0) v.kind = ZARNEL_VALUE_INT;
      break;
    case ZARNEL_TAG_FLOAT: {
      double d;
      if (zrn_num_f64(text, len, &d) == 0) {
        v.kind = ZARNEL_VALUE_FLOAT;
        // The number field carries the bits of the double: 1.0 is stored as 0x3FF0000000000000.
        v.number = std::bit_cast<int64_t>(d);
      }
      break;
    }
    case ZARNEL_TAG_BOOL:
      v.kind = ZARNEL_VALUE_BOOL;
      // For a bool the flag holds the truth value and replaces the implicit mark set above.
      v.flag = static_cast<uint8_t>(zrn_num_bool_ci(text, len));
      break;
    case ZARNEL_TAG_NULL:
      v.kind = ZARNEL_VALUE_NULL;
      break;
    case ZARNEL_TAG_TIMESTAMP:
      v.kind = ZARNEL_VALUE_TIMESTAMP;
      break;
    default:
      break;
  }
  return v;
}
