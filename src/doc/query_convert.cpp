// Scalar conversions, chosen by the node's tag id and its document's schema.
#include "doc/handle.h"
#include "scalar/numbers_core.h"
#include "scalar/scalar_class.h"

namespace {

// The text of a scalar carrying the tag, or the status that answers instead.
int tagged_text(const zarnel_node *node, const void *out, unsigned tag, const zrn_dom **store,
                const char **text, size_t *len) noexcept {
  const zrn_dom *s = zrn_handle_store(node);
  if (!s || !out) return ZARNEL_ERR_ARGUMENT;
  const zrn_node &n = s->nodes[node->index];
  if (n.tag_id != tag) return ZARNEL_ERR_PARSE;
  *store = s;
  *text = zrn_dom_text(s, n.value);
  *len = zrn_span_len(n.value);
  return ZARNEL_OK;
}

// Spellings of false in either schema, folded to lower case.
constexpr uint64_t k_false_words[] = {zrn_word("n"), zrn_word("no"), zrn_word("off"), zrn_word("false")};

bool is_false_word(const char *text, size_t len) noexcept {
  if (len == 0 || len > 5) return false;
  const uint64_t word = zrn_word_folded(text, len);
  for (uint64_t w : k_false_words)
    if (w == word) return true;
  return false;
}

}  // namespace

extern "C" {

ZARNEL_API int zarnel_node_int(const zarnel_node *node, int64_t *out) {
  const zrn_dom *s;
  const char *text;
  size_t len;
  if (int st = tagged_text(node, out, ZARNEL_TAG_INT, &s, &text, &len)) return st;
  // Leading-zero octal belongs to YAML 1.1 only.
  int r = zrn_dom_node_schema(s, node->index) == &k_compat11 ? zrn_num_i64(text, len, out)
                                                              : zrn_num_i64_core(text, len, out);
  return r == 0 ? ZARNEL_OK : ZARNEL_ERR_PARSE;
}

ZARNEL_API int zarnel_node_float(const zarnel_node *node, double *out) {
  const zrn_dom *s;
  const char *text;
  size_t len;
  if (int st = tagged_text(node, out, ZARNEL_TAG_FLOAT, &s, &text, &len)) return st;
  return zrn_num_f64(text, len, out) == 0 ? ZARNEL_OK : ZARNEL_ERR_PARSE;
}

ZARNEL_API int zarnel_node_bool(const zarnel_node *node, int *out) {
  const zrn_dom *s;
  const char *text;
  size_t len;
  if (int st = tagged_text(node, out, ZARNEL_TAG_BOOL, &s, &text, &len)) return st;
  if (zrn_num_bool_ci(text, len)) {
    *out = 1;
    return ZARNEL_OK;
  }
  if (is_false_word(text, len)) {
    *out = 0;
    return ZARNEL_OK;
  }
  return ZARNEL_ERR_PARSE;
}

}  // extern "C"
