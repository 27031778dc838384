// Compiling a plan descriptor, a small JSON object, into a zarnel_plan.
#include <cstdlib>

#include "core/error.h"
#include "extract/json_input.h"
#include "extract/plan.h"

namespace {

struct word_kind {
  const char *word;
  uint32_t kind;
};
constexpr word_kind k_column_kinds[] = {{"int", ZARNEL_PLAN_INT},
                                        {"float", ZARNEL_PLAN_FLOAT},
                                        {"str", ZARNEL_PLAN_STR},
                                        {"bool", ZARNEL_PLAN_BOOL}};

// What the read functions share. They fill plan in place and return at the first failure without
// cleaning up; zarnel_plan_compile frees a half-built plan.
struct reader {
  const zrn_dom *s;
  zarnel_plan *plan;
  int status;  // the first failure
};

// The index is not checked, so callers test for ZRN_NONE first.
const zrn_node &node(const reader &r, uint32_t i) noexcept {
  return r.s->nodes[i];
}

bool is_scalar(const reader &r, uint32_t i) noexcept {
  return zrn_node_kind(node(r, i)) == ZARNEL_NODE_SCALAR;
}

// The lengths must match too, so a longer key that merely starts with the word is no match.
bool text_is(const reader &r, uint32_t i, const char *word) noexcept {
  const zrn_node &n = node(r, i);
  const size_t len = std::strlen(word);
  return zrn_node_kind(n) == ZARNEL_NODE_SCALAR && zrn_span_len(n.value) == len &&
         std::memcmp(zrn_dom_text(r.s, n.value), word, len) == 0;
}

// Later codes are dropped, so the ZARNEL_ERR_ARGUMENT an outer call adds cannot hide an inner
// ZARNEL_ERR_NOMEM. The result is always false, so that callers can return it directly.
bool fail(reader *r, int status) noexcept {
  if (r->status == ZARNEL_OK) r->status = status;
  return false;
}

// The copy is the caller's to free; null when malloc fails.
char *copy_text(const char *text, size_t len) noexcept {
  auto *p = static_cast<char *>(std::malloc(len + 1));
  if (p) {
    std::memcpy(p, text, len);
    p[len] = 0;
  }
  return p;
}

// The path's keys: a JSON string, or an array of non-empty JSON strings.
bool read_path(reader *r, uint32_t value) noexcept {
  const zrn_node &v = node(*r, value);
  // A lone string is handled as a list of one. For an array, list becomes null and the loops below
  // start at its first child.
  uint32_t items[1] = {value};
  uint32_t count = 1;
  const uint32_t *list = items;
  if (zrn_node_kind(v) == ZARNEL_NODE_SEQUENCE) {
    count = v.count;
    list = nullptr;
  } else if (zrn_node_kind(v) != ZARNEL_NODE_SCALAR || v.tag_id != ZARNEL_TAG_STR) {
    return fail(r, ZARNEL_ERR_ARGUMENT);
  } else if (zrn_span_len(v.value) == 0) {
    return true;  // an empty path string is no path
  }
  zarnel_plan *p = r->plan;
  // The first pass checks every key and adds up the lengths, so that the second can copy without
  // checks.
  uint64_t total = 0;
  for (uint32_t k = 0, c = list ? list[0] : v.kids.first; k < count; ++k, c = node(*r, c).next_sibling) {
    const zrn_node &item = node(*r, c);
    if (zrn_node_kind(item) != ZARNEL_NODE_SCALAR || item.tag_id != ZARNEL_TAG_STR ||
        zrn_span_len(item.value) == 0)
      return fail(r, ZARNEL_ERR_ARGUMENT);
    total += zrn_span_len(item.value);
  }
  p->path_text = static_cast<char *>(std::malloc(total + 1));
  // At least one element is asked for, because malloc(0) may return null, which would pass for a
  // lack of memory.
  p->path_offs = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t) * (count ? count : 1)));
  p->path_lens = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t) * (count ? count : 1)));
  // Whatever was allocated already hangs on the plan, and zarnel_plan_free releases it.
  if (!p->path_text || !p->path_offs || !p->path_lens) return fail(r, ZARNEL_ERR_NOMEM);
  size_t at = 0;
  for (uint32_t k = 0, c = list ? list[0] : v.kids.first; k < count; ++k, c = node(*r, c).next_sibling) {
    const zrn_span text = node(*r, c).value;
    std::memcpy(p->path_text + at, zrn_dom_text(r->s, text), zrn_span_len(text));
    // The keys are stored without separators, so only offset and length tell them apart: ["data",
    // "items"] gives "dataitems" with offsets 0, 4 and lengths 4, 5.
    p->path_offs[k] = static_cast<uint32_t>(at);
    p->path_lens[k] = zrn_span_len(text);
    at += zrn_span_len(text);
  }
  p->path_text[at] = 0;
  p->path_len = at;
  // An empty array leaves this 0, which the walks treat as no path.
  p->path_count = count;
  return true;
}

// One column object: exactly "name" (a non-empty scalar) and "kind".
bool read_column(reader *r, uint32_t object, zrn_plan_column *col) noexcept {
  const zrn_node &o = node(*r, object);
  if (zrn_node_kind(o) != ZARNEL_NODE_MAPPING) return fail(r, ZARNEL_ERR_ARGUMENT);
  bool has_kind = false;
  // A mapping's children alternate key and value, so each step moves on two siblings.
  for (uint32_t k = o.kids.first; k != ZRN_NONE; k = node(*r, node(*r, k).next_sibling).next_sibling) {
    const uint32_t value = node(*r, k).next_sibling;
    if (text_is(*r, k, "name")) {
      const zrn_node &v = node(*r, value);
      if (!is_scalar(*r, value) || zrn_span_len(v.value) == 0) return fail(r, ZARNEL_ERR_ARGUMENT);
      // A repeated "name" replaces the earlier one, whose copy would leak without this. The first
      // time the pointer is null from calloc.
      std::free(col->name);
      col->name = copy_text(zrn_dom_text(r->s, v.value), zrn_span_len(v.value));
      if (!col->name) return fail(r, ZARNEL_ERR_NOMEM);
      col->name_len = zrn_span_len(v.value);
    } else if (text_is(*r, k, "kind")) {
      // Reset so that a repeated "kind" with an unknown word fails even after a valid one.
      has_kind = false;
      for (const word_kind &w : k_column_kinds)
        if (text_is(*r, value, w.word)) {
          col->kind = w.kind;
          has_kind = true;
        }
      if (!has_kind) return fail(r, ZARNEL_ERR_ARGUMENT);
    } else {
      return fail(r, ZARNEL_ERR_ARGUMENT);
    }
  }
  return col->name && has_kind ? true : fail(r, ZARNEL_ERR_ARGUMENT);
}

// Reads the columns, then links them into the length buckets that zrn_plan_find searches. An empty
// list is refused.
bool read_children(reader *r, uint32_t value) noexcept {
  const zrn_node &v = node(*r, value);
  if (zrn_node_kind(v) != ZARNEL_NODE_SEQUENCE || v.count == 0) return fail(r, ZARNEL_ERR_ARGUMENT);
  zarnel_plan *p = r->plan;
  // Zeroed, so that after a failure halfway the names not yet read are null and zarnel_plan_free
  // can pass over the whole array.
  p->columns = static_cast<zrn_plan_column *>(std::calloc(v.count, sizeof(zrn_plan_column)));
  if (!p->columns) return fail(r, ZARNEL_ERR_NOMEM);
  p->column_count = v.count;
  size_t c = 0;
  for (uint32_t item = v.kids.first; item != ZRN_NONE; item = node(*r, item).next_sibling)
    if (!read_column(r, item, &p->columns[c++])) return false;
  // Each bucket's chain in column order, so that the first name that matches wins.
  for (int32_t &first : p->by_length) first = -1;
  // Each column is put at the front of its chain, so going backwards leaves the lowest index
  // first. With "id" and "ts", column 1 enters bucket 2, then column 0 goes before it with
  // same_length 1.
  for (size_t k = p->column_count; k-- > 0;) {
    int32_t &first = p->by_length[zrn_plan_bucket(p->columns[k].name_len)];
    p->columns[k].same_length = first;
    first = static_cast<int32_t>(k);
  }
  return true;
}

// The keys may come in any order, but each only once: a repeated key falls through to the last
// branch and fails, as an unknown one does. Only "path" may be left out.
bool read_descriptor(reader *r) noexcept {
  if (r->s->root_count == 0) return fail(r, ZARNEL_ERR_ARGUMENT);
  const zrn_node &root = node(*r, r->s->roots[0]);
  if (zrn_node_kind(root) != ZARNEL_NODE_MAPPING) return fail(r, ZARNEL_ERR_ARGUMENT);
  bool has_kind = false, has_children = false, has_path = false;
  for (uint32_t k = root.kids.first; k != ZRN_NONE; k = node(*r, node(*r, k).next_sibling).next_sibling) {
    const uint32_t value = node(*r, k).next_sibling;
    bool ok;
    if (text_is(*r, k, "children") && !has_children) {
      ok = has_children = read_children(r, value);
    } else if (text_is(*r, k, "kind") && !has_kind) {
      // The word is only checked; the plan does not record which one it was.
      ok = has_kind = text_is(*r, value, "seq") || text_is(*r, value, "map");
    } else if (text_is(*r, k, "path") && !has_path) {
      ok = has_path = read_path(r, value);
    } else {
      ok = false;
    }
    if (!ok) return fail(r, ZARNEL_ERR_ARGUMENT);
  }
  return has_kind && has_children ? true : fail(r, ZARNEL_ERR_ARGUMENT);
}

}  // namespace

extern "C" {

// Also takes a partly built plan: fields not yet filled are null or 0 from calloc, and free
// ignores null.
ZARNEL_API void zarnel_plan_free(zarnel_plan *plan) {
  if (!plan) return;
  for (size_t c = 0; c < plan->column_count; ++c) std::free(plan->columns[c].name);
  std::free(plan->columns);
  std::free(plan->path_text);
  std::free(plan->path_offs);
  std::free(plan->path_lens);
  std::free(plan);
}

// The caller owns the plan and releases it with zarnel_plan_free. On failure the result is null
// and the reason is in *status, if status is given. A null json is accepted only with len 0, and
// is then parsed as empty text.
ZARNEL_API zarnel_plan *zarnel_plan_compile(const char *json, size_t len, int *status) {
  if (!json && len) {
    zrn_plan_fail(status, ZARNEL_ERR_ARGUMENT);
    return nullptr;
  }
  int parsed;
  zrn_dom *store = zrn_extract_json_store(json ? json : "", len, false, &parsed);
  if (!store) {
    zrn_plan_fail(status, parsed);
    return nullptr;
  }
  reader r{store, static_cast<zarnel_plan *>(std::calloc(1, sizeof(zarnel_plan))), ZARNEL_OK};
  if (!r.plan) r.status = ZARNEL_ERR_NOMEM;
  if (r.plan && !read_descriptor(&r)) {
    zarnel_plan_free(r.plan);
    r.plan = nullptr;
  }
  // The store can go now, since names and path keys were copied into the plan.
  zrn_dom_destroy(store);
  if (status) *status = r.status;
  return r.plan;
}

ZARNEL_API size_t zarnel_plan_column_count(const zarnel_plan *plan) {
  return plan ? plan->column_count : 0;
}

}  // extern "C"
