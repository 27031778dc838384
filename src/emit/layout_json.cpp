// JSON layout: aliases expanded to their target's value within a budget of
// bytes, and every key written as a string.
#include "core/error.h"
#include "core/limits.h"
#include "emit/emit.h"

namespace {

static_assert(ZRN_NESTING_MAX == 1000, "the depth message names the limit");

const zrn_node &node_at(const zrn_emitter *e, uint32_t i) noexcept {
  return e->dom->nodes[i];
}

bool is_open(const zrn_emitter *e, uint32_t i) noexcept {
  return e->open[i >> 3] & (1u << (i & 7));
}
void set_open(zrn_emitter *e, uint32_t i, bool open) noexcept {
  const auto bit = static_cast<uint8_t>(1u << (i & 7));
  e->open[i >> 3] = static_cast<uint8_t>(open ? e->open[i >> 3] | bit : e->open[i >> 3] & ~bit);
}

// Output bytes so far. A key's text not yet escaped counts as it stands,
// which escaping only lengthens.
uint64_t written(const zrn_emitter *e) noexcept {
  return wr_total(e->out) + (e->w != e->out ? e->w->len : 0);
}

// Inside a key, the gathered text goes out first, so that an expansion's
// bytes are measured as they end up in the output.
uint64_t written_exactly(zrn_emitter *e) noexcept {
  if (e->w != e->out) wr_flush_all(e->w);
  return wr_total(e->out);
}

[[gnu::cold, gnu::noinline]] void fail_over_budget(zrn_emitter *e) noexcept {
  if (e->failure) return;
  e->failure = ZRN_ERR_ALIAS;
  zrn_error_set(zrn_tls_error(), ZRN_ERR_ALIAS, 0, 0, 0,
                "alias expansion too large for JSON output: aliases would write more than %llu bytes "
                "(the alias budget)",
                static_cast<unsigned long long>(e->alias_budget));
}

bool over_budget(zrn_emitter *e, uint64_t spent) noexcept {
  if (spent <= e->alias_budget) [[likely]]
    return false;
  fail_over_budget(e);
  return true;
}

// Checked before each node, so a blow-up stops within one node of the budget.
bool stopped(zrn_emitter *e) noexcept {
  if (e->alias_open == 0) [[likely]]
    return e->failure != 0;
  return e->failure != 0 || over_budget(e, e->alias_bytes + written(e) - e->alias_mark);
}

// An alias's target, or ZRN_NONE after recording why it cannot be expanded.
uint32_t alias_target(zrn_emitter *e, uint32_t alias) noexcept {
  const uint32_t t = zrn_node_target(node_at(e, alias));
  if (t >= e->dom->node_count) {
    em_fail(e, ZRN_ERR_ALIAS, "alias without a target in JSON output");
    return ZRN_NONE;
  }
  // The alias itself is open too, so a chain of aliases cannot go round.
  if (is_open(e, t) || is_open(e, alias)) {
    em_fail(e, ZRN_ERR_ALIAS, "alias refers to a node that contains it: no JSON form");
    return ZRN_NONE;
  }
  return t;
}

void emit_key(zrn_emitter *e, uint32_t key) noexcept;

// Indented JSON: a new line at the depth of the collections open.
void line_at_depth(zrn_emitter *e) noexcept {
  wr_nl(e->w);
  wr_blanks(e->w, int64_t{e->json_indent} * e->out_depth);
}

// Before a member or item of indented JSON: the comma after the one before.
void member_line(zrn_emitter *e, bool first) noexcept {
  if (!first) wr_byte(e->w, ',');
  line_at_depth(e);
}

// Writes the alias's target through write(e, target), its bytes counted
// against the budget.
template <void (*write)(zrn_emitter *, uint32_t)>
void expand(zrn_emitter *e, uint32_t alias) noexcept {
  const uint32_t t = alias_target(e, alias);
  if (t == ZRN_NONE) return;
  if (e->alias_open++ == 0) e->alias_mark = written_exactly(e);
  set_open(e, alias, true);
  write(e, t);
  set_open(e, alias, false);
  if (--e->alias_open == 0 && !e->failure) {
    e->alias_bytes += written_exactly(e) - e->alias_mark;
    over_budget(e, e->alias_bytes);
  }
}

// Where the key writer hands its text: escaped, into the output.
int escape_into_output(void *user, const char *bytes, size_t len) noexcept {
  emit_json_escaped_text(static_cast<zrn_writer *>(user), bytes, len);
  return 0;
}

// A collection key's text gathered and escaped in one pass: the keys
// inside it are written as they stand, not as strings of their own, so
// that nothing is escaped twice and the text stays linear in the key.
void emit_collection_key(zrn_emitter *e, uint32_t key) noexcept {
  if (e->in_key) return emit_json(e, key);
  zrn_writer *kw = e->key_w;
  wr_init(kw, ZRN_WR_STREAM, kw->scratch, ZRN_WR_SCRATCH);
  if (e->out->general) wr_general_only(kw);
  kw->flush = escape_into_output;
  kw->flush_user = e->out;
  const uint8_t compact = e->compact;
  const int32_t indent = e->json_indent;
  wr_byte(e->out, '"');
  e->w = kw;
  e->compact = 1;
  e->json_indent = 0;
  e->in_key = 1;
  emit_json(e, key);
  wr_flush_all(kw);
  e->in_key = 0;
  e->compact = compact;
  e->json_indent = indent;
  e->w = e->out;
  wr_byte(e->out, '"');
}

// A key: the text of a scalar, or the compact JSON text of anything else.
void emit_key(zrn_emitter *e, uint32_t key) noexcept {
  if (stopped(e)) [[unlikely]]
    return;
  const zrn_node &n = node_at(e, key);
  switch (zrn_node_kind(n)) {
    case ZARNEL_NODE_ALIAS:
      return expand<emit_key>(e, key);
    case ZARNEL_NODE_SCALAR:
      return em_json_text(e, n.value);
    default:
      return emit_collection_key(e, key);
  }
}

template <bool laid_out>
void emit_json_as(zrn_emitter *e, uint32_t node) noexcept;

// An item, or the value after a scalar key, of a run that has not failed:
// a scalar outside any alias expansion has nothing to check first, so it is
// written at once rather than by a step of the walk.
template <bool laid_out>
[[gnu::always_inline]] inline void emit_member(zrn_emitter *e, uint32_t node) noexcept {
  const zrn_node &n = node_at(e, node);
  if (zrn_node_kind(n) == ZARNEL_NODE_SCALAR && e->alias_open == 0) return emit_scalar_json(e, n);
  emit_json_as<laid_out>(e, node);
}

// A node of JSON output. The layout with sorted keys or indentation is made
// apart, chosen where the walk enters, so that the common one pays nothing
// for it.
template <bool laid_out>
void emit_json_as(zrn_emitter *e, uint32_t node) noexcept {
  if (stopped(e)) [[unlikely]]
    return;
  const zrn_node &n = node_at(e, node);
  switch (zrn_node_kind(n)) {
    case ZARNEL_NODE_ALIAS:
      return expand<emit_json_as<laid_out>>(e, node);
    case ZARNEL_NODE_SCALAR:
      return emit_scalar_json(e, n);
    default:
      break;
  }
  if (e->out_depth == ZRN_NESTING_MAX)
    return em_fail(e, ZRN_ERR_DEPTH, "alias expansion nests JSON output deeper than 1000 levels");
  const bool map = zrn_node_kind(n) == ZARNEL_NODE_MAPPING;
  const bool sorted = laid_out && map && e->order;
  auto next = [&](uint32_t c) { return sorted ? em_next_child<true>(e, c) : em_next_child<false>(e, c); };
  const bool compact = e->compact;
  e->out_depth++;
  set_open(e, node, true);
  wr_byte(e->w, map ? '{' : '[');
  bool first = true;
  for (uint32_t c = sorted ? em_first_child<true>(e, node) : em_first_child<false>(e, node);
       c != ZRN_NONE && !e->failure; c = next(c)) {
    if (laid_out && e->json_indent)
      member_line(e, first);
    else if (!first && compact)
      wr_byte(e->w, ',');
    else if (!first)
      wr_put(e->w, ", ", 2);
    first = false;
    if (!map) {
      emit_member<laid_out>(e, c);
      continue;
    }
    const uint32_t v = next(c);
    if (v == ZRN_NONE) break;
    const zrn_node &k = node_at(e, c);
    if (zrn_node_kind(k) == ZARNEL_NODE_SCALAR) [[likely]] {
      em_json_text(e, k.value);
      if (compact)
        wr_byte(e->w, ':');
      else
        wr_put(e->w, ": ", 2);
      emit_member<laid_out>(e, v);
    } else {
      // A collection key may fail the run, which its value must see.
      emit_key(e, c);
      if (compact)
        wr_byte(e->w, ':');
      else
        wr_put(e->w, ": ", 2);
      emit_json_as<laid_out>(e, v);
    }
    c = v;
  }
  if (laid_out && e->json_indent && !first) {
    e->out_depth--;
    line_at_depth(e);
    e->out_depth++;
  }
  wr_byte(e->w, map ? '}' : ']');
  set_open(e, node, false);
  e->out_depth--;
}

}  // namespace

void emit_json(zrn_emitter *e, uint32_t node) noexcept {
  if (e->order || e->json_indent) [[unlikely]]
    return emit_json_as<true>(e, node);
  emit_json_as<false>(e, node);
}
