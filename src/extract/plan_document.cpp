// A plan applied to a document: its rows read from the node store.
#include "core/limits.h"
#include "doc/document.h"
#include "extract/drain_scalars.h"
#include "extract/plan.h"

namespace {

struct doc_walk {
  const zrn_dom *s;
  const zarnel_plan *plan;
  bool compat11;  // integers read by the YAML 1.1 rules
};

// The node an alias chain ends at, or ZRN_NONE for a chain that leads out
// of the store or goes on past the limit.
uint32_t resolve(const zrn_dom *s, uint32_t i) noexcept {
  for (uint32_t step = 0; i < s->node_count; ++step) {
    if (zrn_node_kind(s->nodes[i]) != ZARNEL_NODE_ALIAS) return i;
    if (step == ZRN_ALIAS_CHAIN_MAX) break;
    i = s->nodes[i].count;
  }
  return ZRN_NONE;
}

bool is_kind(const zrn_dom *s, uint32_t i, unsigned kind) noexcept {
  return i != ZRN_NONE && zrn_node_kind(s->nodes[i]) == kind;
}

// The value of the mapping's first scalar key that is exactly key[0, len), resolved; ZRN_NONE when absent.
uint32_t member(const zrn_dom *s, const zrn_node &map, const char *key, uint32_t len) noexcept {
  for (uint32_t k = map.kids.first; k != ZRN_NONE;) {
    const zrn_node &kn = s->nodes[k];
    const uint32_t v = kn.next_sibling;
    if (v == ZRN_NONE) break;
    if (zrn_node_kind(kn) == ZARNEL_NODE_SCALAR && zrn_span_len(kn.value) == len &&
        std::memcmp(zrn_dom_text(s, kn.value), key, len) == 0)
      return resolve(s, v);
    k = s->nodes[v].next_sibling;
  }
  return ZRN_NONE;
}

// The collection the path leads to: a sequence or mapping, or ZRN_NONE.
uint32_t follow_path(const zrn_dom *s, const zarnel_plan *plan, uint32_t root) noexcept {
  uint32_t at = resolve(s, root);
  if (plan->path_count == 0) return is_kind(s, at, ZARNEL_NODE_SEQUENCE) ? at : ZRN_NONE;
  for (size_t k = 0; k < plan->path_count; ++k) {
    if (!is_kind(s, at, ZARNEL_NODE_MAPPING)) return ZRN_NONE;
    at = member(s, s->nodes[at], plan->path_text + plan->path_offs[k], plan->path_lens[k]);
  }
  return is_kind(s, at, ZARNEL_NODE_SEQUENCE) || is_kind(s, at, ZARNEL_NODE_MAPPING) ? at : ZRN_NONE;
}

// Calls take(row) for each row of the collection: the mappings among a
// sequence's items or a mapping's values.
template <typename Take>
void for_each_row(const zrn_dom *s, uint32_t collection, Take take) noexcept {
  const zrn_node &c = s->nodes[collection];
  const bool map = zrn_node_kind(c) == ZARNEL_NODE_MAPPING;
  for (uint32_t i = c.kids.first; i != ZRN_NONE;) {
    uint32_t item = i;
    if (map) {
      item = s->nodes[i].next_sibling;
      if (item == ZRN_NONE) break;
    }
    const uint32_t row = resolve(s, item);
    if (is_kind(s, row, ZARNEL_NODE_MAPPING)) take(row);
    i = s->nodes[item].next_sibling;
  }
}

// Sets the cell of row r when the value qualifies for the column's kind.
void take_value(const doc_walk &w, zrn_plan_cells &col, uint64_t r, uint32_t value) noexcept {
  const zrn_dom *s = w.s;
  if (!is_kind(s, value, ZARNEL_NODE_SCALAR)) return;
  const zrn_node &n = s->nodes[value];
  if (n.tag_id == ZARNEL_TAG_NULL) return;
  const char *text = zrn_dom_text(s, n.value);
  const uint32_t len = zrn_span_len(n.value);
  switch (col.kind) {
    case ZARNEL_PLAN_INT:
      if (n.tag_id != ZARNEL_TAG_INT || zrn_extract_int(text, len, w.compat11, &col.ints[r]) != 0) return;
      break;
    case ZARNEL_PLAN_FLOAT:
      if (n.tag_id == ZARNEL_TAG_INT) {
        if (zrn_extract_int_as_double(text, len, w.compat11, &col.floats[r]) != 0) return;
      } else if (n.tag_id != ZARNEL_TAG_FLOAT || zrn_num_f64(text, len, &col.floats[r]) != 0) {
        return;
      }
      break;
    case ZARNEL_PLAN_STR:
      col.strs[r] = zarnel_plan_str{text, len};
      break;
    default: {
      const int truth = n.tag_id == ZARNEL_TAG_BOOL ? zrn_num_truth(text, len) : -1;
      if (truth < 0) return;
      col.ints[r] = truth;
      break;
    }
  }
  col.nulls[r] = 0;
}

void fill_row(const doc_walk &w, zarnel_plan_result *out, uint64_t r, uint32_t row) noexcept {
  const zrn_dom *s = w.s;
  for (uint32_t k = s->nodes[row].kids.first; k != ZRN_NONE;) {
    const zrn_node &kn = s->nodes[k];
    const uint32_t v = kn.next_sibling;
    if (v == ZRN_NONE) break;
    if (zrn_node_kind(kn) == ZARNEL_NODE_SCALAR) {
      const long c = zrn_plan_find(w.plan, zrn_dom_text(s, kn.value), zrn_span_len(kn.value));
      if (c >= 0) take_value(w, out->columns[c], r, resolve(s, v));
    }
    k = s->nodes[v].next_sibling;
  }
}

}  // namespace

extern "C" ZARNEL_API zarnel_plan_result *zarnel_document_plan_walk(zarnel_document *doc,
                                                                    const zarnel_plan *plan, int *status) {
  if (!doc || !plan) return zrn_plan_fail(status, ZARNEL_ERR_ARGUMENT);
  const zrn_dom *s = zrn_doc_dom(doc);
  if (!s || s->root_count == 0) return zrn_plan_fail(status, ZARNEL_ERR_ARGUMENT);
  const uint32_t root = s->roots[0];
  const uint32_t collection = follow_path(s, plan, root);
  if (collection == ZRN_NONE) return zrn_plan_fail(status, ZARNEL_ERR_PARSE);
  uint64_t rows = 0;
  for_each_row(s, collection, [&](uint32_t) { ++rows; });
  zarnel_plan_result *out = plan_result_carve(plan, rows, zrn_plan_text::views, status);
  if (!out) return nullptr;
  const doc_walk w{s, plan, zrn_dom_node_schema(s, root) == &k_compat11};
  uint64_t r = 0;
  for_each_row(s, collection, [&](uint32_t row) { fill_row(w, out, r++, row); });
  return out;
}
