// The document loop: markers, root properties, each root, and failures.
#include "core/error.h"
#include "emit/emit.h"

namespace {

const zrn_node &node_at(const zrn_emitter *e, uint32_t i) noexcept {
  return e->dom->nodes[i];
}

void run_json(zrn_emitter *e) noexcept {
  // One JSON text per document, each on its own line.
  for (uint32_t r = 0; r < e->dom->root_count && !e->failure; ++r) {
    emit_json(e, e->dom->roots[r]);
    wr_nl(e->w);
  }
}

void run_yaml(zrn_emitter *e) noexcept {
  const zrn_dom *s = e->dom;
  // A lone document whose root is written as nothing still needs its marker,
  // or the text would read back as no document at all.
  const bool markers = s->root_count > 1 || e->canonical || e->explicit_start ||
                       (s->root_count == 1 && em_bare_empty(e, node_at(e, em_seat(e->seats, s->roots[0]))));
  for (uint32_t r = 0; r < s->root_count; ++r) {
    const uint32_t root = em_seat(e->seats, s->roots[r]);
    const zrn_node &n = node_at(e, root);
    if (markers) {
      if (e->explicit_start && zrn_node_kind(n) == ZARNEL_NODE_SCALAR) {
        wr_put(e->w, "--- ", 4);
      } else {
        wr_put(e->w, "---", 3);
        wr_nl(e->w);
      }
    }
    emit_root(e, root);
    wr_newline_once(e->w);
  }
}

}  // namespace

void em_fail(zrn_emitter *e, uint32_t code, const char *message) noexcept {
  if (e->failure) return;
  e->failure = code;
  if (message)
    zrn_error_set(zrn_tls_error(), code, 0, 0, 0, "%s", message);
  else
    zrn_error_set(zrn_tls_error(), code, 0, 0, 0, nullptr);
}

uint64_t zrn_emit_run(zrn_emitter *e) noexcept {
  e->anchor_next = 0;
  e->alias_bytes = 0;
  e->alias_open = 0;
  e->in_key = 0;
  e->out_depth = 0;
  e->failure = 0;
  if (e->have_names) zrn_nametab_clear(&e->anchor_names);
  if (e->json)
    run_json(e);
  else
    run_yaml(e);
  return wr_total(e->w);
}
