// A mapping's keys are unique: the pass that finds the first repeated key.
#include <algorithm>
#include <cstdio>

#include "core/error.h"
#include "doc/key_equal.h"
#include "doc/key_passes.h"
#include "doc/node_marks.h"

namespace {

// Keys named in a message keep this many bytes of their text.
constexpr uint32_t k_named_key_max = 40;

// The first key of the mapping equal to one before it, or ZRN_NONE.
uint32_t first_repeat(const zrn_dom *s, uint32_t map, zrn_key_set *keys, bool skip_merge_keys) noexcept {
  // Children alternate key, value, so each round steps over the value to the next key; a key
  // without a value ends the walk uncompared.
  for (uint32_t k = s->nodes[map].kids.first; k != ZRN_NONE;) {
    const uint32_t v = s->nodes[k].next_sibling;
    if (v == ZRN_NONE) break;
    // A skipped merge key never enters the set, so it may repeat.
    if (!(skip_merge_keys && dom_is_merge_key(s, k)) && dom_key_set_add(s, keys, k) != ZRN_NONE) return k;
    k = s->nodes[v].next_sibling;
  }
  return ZRN_NONE;
}

void report_repeat(const zrn_dom *s, uint32_t key) noexcept {
  // Room for 40 bytes of text, the three dots and the terminator.
  char named[k_named_key_max + 4];
  const zrn_node &n = s->nodes[key];
  if (zrn_node_kind(n) == ZARNEL_NODE_SCALAR) {
    const uint32_t len = zrn_span_len(n.value);
    std::snprintf(named, sizeof named, "%.*s%s", static_cast<int>(std::min(len, k_named_key_max)),
                  zrn_dom_text(s, n.value), len > k_named_key_max ? "..." : "");
  } else {
    std::snprintf(named, sizeof named, "%s",
                  zrn_node_kind(n) == ZARNEL_NODE_MAPPING    ? "{...}"
                  : zrn_node_kind(n) == ZARNEL_NODE_SEQUENCE ? "[...]"
                                                             : "*...");
  }
  dom_report_at(s, key, "duplicate key '%s' at byte %llu", named);
}

}  // namespace

int zrn_dom_check_unique_keys(zrn_dom *s, bool skip_merge_keys) noexcept {
  zrn_key_set keys{};
  uint32_t earliest = ZRN_NONE;
  int status = ZARNEL_OK;
  for (uint32_t m = 0; m < s->node_count; ++m) {
    const zrn_node &n = s->nodes[m];
    // The count covers keys and values, so below 4 there are fewer than two pairs and nothing can
    // repeat.
    if (zrn_node_kind(n) != ZARNEL_NODE_MAPPING || n.count < 4) continue;
    if (!dom_key_set_reset(s, &keys, n.count / 2)) {
      zrn_error_set(zrn_tls_error(), ZRN_ERR_NOMEM, 0, 0, 0, nullptr);
      status = ZARNEL_ERR_NOMEM;
      break;
    }
    // A nested mapping has its own index but may repeat a key sooner than its parent: with repeats
    // at nodes 9 and 6, 6 is kept. ZRN_NONE is the largest uint32_t, so any real index beats it.
    earliest = std::min(earliest, first_repeat(s, m, &keys, skip_merge_keys));
  }
  dom_key_set_free(s, &keys);
  // Running out of memory outranks a repeat already found, since the remaining mappings went
  // unchecked.
  if (status == ZARNEL_OK && earliest != ZRN_NONE) {
    report_repeat(s, earliest);
    status = ZARNEL_ERR_PARSE;
  }
  return status;
}
