// Schemas chosen per document by %YAML directives: which nodes read by the
// YAML 1.1 schema, recorded while building and looked up by readers.
#include "core/error.h"
#include "doc/dom.h"

namespace {

int document_start(zrn_dom_builder *b, bool compat11) noexcept {
  zrn_dom *s = &b->store;
  s->schema = compat11 ? &k_compat11 : &k_core12;
  if (!compat11) return 0;
  if (!zrn_room_for_one(s->alloc, &s->compat11_docs, s->compat11_count, &s->compat11_cap, uint32_t{4}))
    return dom_fail(b, ZRN_ERR_NOMEM);
  s->compat11_docs[s->compat11_count++] = zrn_node_range{s->node_count, ZRN_NONE};
  return 0;
}

void document_end(zrn_dom *s) noexcept {
  if (s->compat11_count && s->compat11_docs[s->compat11_count - 1].end == ZRN_NONE)
    s->compat11_docs[s->compat11_count - 1].end = s->node_count;
}

}  // namespace

int dom_on_event_by_directive(void *builder, const zrn_event *ev) noexcept {
  auto *b = static_cast<zrn_dom_builder *>(builder);
  if (ev->kind == ZARNEL_EVENT_DOCUMENT_START && document_start(b, ev->compat11 != 0) < 0) return -1;
  if (ev->kind == ZARNEL_EVENT_DOCUMENT_END) document_end(&b->store);
  return zrn_dom_on_event(builder, ev);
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

bool dom_schema_copy(zrn_dom *s, uint32_t from, uint32_t to) noexcept {
  if (s->compat11_count == 0 || zrn_dom_node_schema(s, from) != &k_compat11) return true;
  // Copies are appended past every range, so the ranges stay in order.
  zrn_node_range &last = s->compat11_docs[s->compat11_count - 1];
  if (last.end == to) {
    last.end = to + 1;
    return true;
  }
  if (!zrn_room_for_one(s->alloc, &s->compat11_docs, s->compat11_count, &s->compat11_cap, uint32_t{4}))
    return false;
  s->compat11_docs[s->compat11_count++] = zrn_node_range{to, to + 1};
  return true;
}
