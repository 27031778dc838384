/*
 * Runs the engine with a store builder as its sink, and compares two stores field by field. The
 * builder holds the store while the engine feeds it; finishing the builder hands the store to the
 * returned run, which owns it from then on. The comparison goes by node index, so equal trees
 * whose nodes were made in a different order count as different.
 */
#include "store_support.h"

#include <sstream>
#include <string_view>

#include "engine/engine.h"

store_run run_builder(const std::string &text, bool fast, bool compat11) {
  store_run run;
  zrn_engine_options options{};
  options.schema = compat11 ? &k_compat11 : &k_core12;
  options.compat = compat11;
  zrn_engine *e = zrn_engine_create(&zrn_system_allocator, &options);
  if (!e) return run;
  zrn_dom_builder builder;
  if (zrn_dom_builder_init(&builder, &zrn_system_allocator) < 0) {
    zrn_engine_destroy(e);
    return run;
  }
  // These fields are set before the engine runs, since the builder works from them during the run.
  // The source is the caller's buffer and not a copy, so text has to outlive the store.
  zrn_dom *s = &builder.store;
  s->schema = options.schema;
  s->input_len = text.size();
  s->source = text.data();
  s->source_len = text.size();
  zrn_sink sink = zrn_dom_sink(&builder, fast);
  run.result = engine_run_impl(e, text.data(), text.size(), &sink, 1, 1);
  run.store.reset(zrn_dom_builder_finish(&builder));
  zrn_engine_destroy(e);
  return run;
}

namespace {

std::string_view text_of(const zrn_dom &s, zrn_span span) {
  return {zrn_dom_text(&s, span), zrn_span_len(span)};
}

}  // namespace

std::string store_difference(const zrn_dom &a, const zrn_dom &b) {
  std::ostringstream out;
  // Both counts must agree before the loops below, which index the arrays of b by the counts of a.
  if (a.node_count != b.node_count) {
    out << "node counts " << a.node_count << " and " << b.node_count;
    return out.str();
  }
  if (a.root_count != b.root_count) {
    out << "root counts " << a.root_count << " and " << b.root_count;
    return out.str();
  }
  for (uint32_t r = 0; r < a.root_count; ++r)
    if (a.roots[r] != b.roots[r]) return out << "root " << r << " differs", out.str();
  for (uint32_t i = 0; i < a.node_count; ++i) {
    const zrn_node &x = a.nodes[i], &y = b.nodes[i];
    const char *what = nullptr;
    // The first mismatch in this chain names the difference. A zero span is told apart from a
    // non-zero span of length 0, although both read as empty text.
    if (x.flags != y.flags)
      what = "flags";
    else if (x.tag_id != y.tag_id)
      what = "tag id";
    else if (zrn_node_first(x) != zrn_node_first(y) || x.next_sibling != y.next_sibling ||
             (zrn_node_is_collection(x) && x.kids.last != y.kids.last))
      what = "links";
    else if (zrn_node_count(x) != zrn_node_count(y))
      what = "child count";
    else if (zrn_node_target(x) != zrn_node_target(y))
      what = "alias target";
    else if ((zrn_node_text(x) == 0) != (zrn_node_text(y) == 0) ||
             text_of(a, zrn_node_text(x)) != text_of(b, zrn_node_text(y)))
      what = "value";
    else if (zrn_span_in_arena(zrn_node_text(x)) != zrn_span_in_arena(zrn_node_text(y)))
      what = "value's place (source or copy)";
    else if (text_of(a, zrn_node_tag(&a, x)) != text_of(b, zrn_node_tag(&b, y)))
      what = "tag";
    else if (text_of(a, zrn_node_anchor(&a, x)) != text_of(b, zrn_node_anchor(&b, y)))
      what = "anchor";
    if (what) {
      out << "node " << i << ": " << what << " differs (value '" << text_of(a, zrn_node_text(x)) << "' / '"
          << text_of(b, zrn_node_text(y)) << "', flags " << int(x.flags) << " / " << int(y.flags)
          << ", tag id " << int(x.tag_id) << " / " << int(y.tag_id) << ")";
      return out.str();
    }
  }
  return {};
}

std::string suite_root() {
  return std::string(VOZAREZAZ_TESTDATA) + "/yaml-test-suite";
}
