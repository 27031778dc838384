// Scalar conversions, chosen by the node's tag id and its document's schema.
#include "doc/handle.h"
#include "doc/query_refusal.h"
#include "scalar/numbers_core.h"
#include "scalar/truth.h"

namespace {

[[gnu::always_inline]] inline int read_int(const zrn_dom *s, const zrn_node &n, int64_t *out) noexcept {
  const char *text = zrn_dom_text(s, n.value);
  const uint32_t len = zrn_span_len(n.value);
  // Leading-zero octal belongs to YAML 1.1 only.
  const auto index = static_cast<uint32_t>(&n - s->nodes);
  int r = zrn_dom_node_schema(s, index) == &k_compat11 ? zrn_num_i64(text, len, out)
                                                        : zrn_num_i64_core(text, len, out);
  if (r == 0) [[likely]]
    return ZARNEL_OK;
  return zrn_reader_refuse_text(s, n, ZARNEL_TAG_INT);
}

[[gnu::always_inline]] inline int read_float(const zrn_dom *s, const zrn_node &n, double *out) noexcept {
  if (zrn_num_f64(zrn_dom_text(s, n.value), zrn_span_len(n.value), out) == 0) [[likely]]
    return ZARNEL_OK;
  return zrn_reader_refuse_text(s, n, ZARNEL_TAG_FLOAT);
}

[[gnu::always_inline]] inline int read_bool(const zrn_dom *s, const zrn_node &n, int *out) noexcept {
  const int truth = zrn_num_truth(zrn_dom_text(s, n.value), zrn_span_len(n.value));
  if (truth >= 0) {
    *out = truth;
    return ZARNEL_OK;
  }
  return zrn_reader_refuse_text(s, n, ZARNEL_TAG_BOOL);
}

// Every node but a scalar carrying the tag: seen through an alias, or
// refused with the reason.
template <typename T, int (*read)(const zrn_dom *, const zrn_node &, T *) noexcept>
[[gnu::noinline]] int read_other(const zarnel_node *node, T *out, unsigned tag) noexcept {
  int status;
  const zrn_node *n = zrn_reader_scalar(node, out, tag, &status);
  return n ? read(zrn_handle_store(node), *n, out) : status;
}

// A reader's common case, a scalar carrying the tag, read in place.
template <typename T, int (*read)(const zrn_dom *, const zrn_node &, T *) noexcept>
int typed_read(const zarnel_node *node, T *out, unsigned tag) noexcept {
  const zrn_dom *s = zrn_handle_store(node);
  if (s && out) [[likely]] {
    const zrn_node &n = s->nodes[node->index];
    // A collection may carry any tag id: its kind is checked too.
    if (n.tag_id == tag && zrn_node_kind(n) == ZARNEL_NODE_SCALAR) [[likely]]
      return read(s, n, out);
  }
  return read_other<T, read>(node, out, tag);
}

}  // namespace

extern "C" {

ZARNEL_API int zarnel_node_int(const zarnel_node *node, int64_t *out) {
  return typed_read<int64_t, read_int>(node, out, ZARNEL_TAG_INT);
}

ZARNEL_API int zarnel_node_float(const zarnel_node *node, double *out) {
  return typed_read<double, read_float>(node, out, ZARNEL_TAG_FLOAT);
}

ZARNEL_API int zarnel_node_bool(const zarnel_node *node, int *out) {
  return typed_read<int, read_bool>(node, out, ZARNEL_TAG_BOOL);
}

}  // extern "C"
