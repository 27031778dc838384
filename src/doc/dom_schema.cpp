// Schemas chosen per document by %YAML directives: which nodes read by the
// YAML 1.1 schema, recorded while building and looked up by readers.
#include "core/error.h"
#include "doc/dom.h"

int dom_document_start(zrn_dom *s, bool compat11) noexcept {
  s->schema = compat11 ? &k_compat11 : &k_core12;
  if (!compat11) return 0;
  if (!zrn_room_for_one(s->alloc, &s->compat11_docs, s->compat11_count, &s->compat11_cap, uint32_t{4}))
    return dom_fail(s, ZRN_ERR_NOMEM);
  s->compat11_docs[s->compat11_count++] = zrn_node_range{s->node_count, ZRN_NONE};
  return 0;
}

void dom_document_end(zrn_dom *s) noexcept {
  if (s->compat11_count && s->compat11_docs[s->compat11_count - 1].end == ZRN_NONE)
    s->compat11_docs[s->compat11_count - 1].end = s->node_count;
}

const zrn_schema *zrn_dom_node_schema(const zrn_dom *s, uint32_t index) noexcept {
  // The last range starting at or before index, found by halving.
  uint32_t lo = 0, hi = s->compat11_count;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (s->compat11_docs[mid].first <= index)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo > 0 && index < s->compat11_docs[lo - 1].end) return &k_compat11;
  return dom_schema(s);
}
