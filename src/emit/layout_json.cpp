// JSON layout: aliases expanded to their target's value within a budget,
// and every key written as a string.
#include "core/error.h"
#include "emit/emit.h"

namespace {

// Deeper expansions fail rather than exhaust the stack.
constexpr uint32_t k_json_depth_max = 1000;

const zrn_node &node_at(const zrn_emitter *e, uint32_t i) noexcept {
  return e->dom->nodes[i];
}

// An alias's target, or ZRN_NONE after recording why it cannot be expanded.
uint32_t expand(zrn_emitter *e, const zrn_node &alias) noexcept {
  const uint32_t t = zrn_node_target(alias);
  // This check comes first because t then indexes the open bits and the nodes.
  if (t >= e->dom->node_count) {
    em_fail(e, ZRN_ERR_ALIAS, "alias without a target in JSON output");
    return ZRN_NONE;
  }
  // A set bit marks a collection still being written, so expanding it again would never end. Node
  // 10 is bit 2 of byte 1.
  if (e->open[t >> 3] & (1u << (t & 7))) {
    em_fail(e, ZRN_ERR_ALIAS, "alias refers to a node that contains it: no JSON form");
    return ZRN_NONE;
  }
  return t;
}

// A key: the text of a scalar, or the compact JSON text of anything else.
void emit_key(zrn_emitter *e, uint32_t key) noexcept {
  uint32_t k = key;
  while (zrn_node_kind(node_at(e, k)) == ZARNEL_NODE_ALIAS) {
    k = expand(e, node_at(e, k));
    if (k == ZRN_NONE) return;
  }
  const zrn_node &n = node_at(e, k);
  if (zrn_node_kind(n) == ZARNEL_NODE_SCALAR) {
    // Scalar keys do not pass through emit_json, so they are counted against the budget here.
    if (++e->out_nodes > e->out_limit)
      return em_fail(e, ZRN_ERR_ALIAS, "alias expansion too large for JSON output");
    // Keys keep their source text: an integer key is not normalized as an integer value would be.
    return emit_json_string(e->w, em_text(e, n.value), zrn_span_len(n.value));
  }
  auto *inner = static_cast<zrn_writer *>(zrn_alloc(&zrn_system_allocator, sizeof(zrn_writer)));
  auto *text = static_cast<char *>(zrn_alloc(&zrn_system_allocator, 256));
  if (!inner || !text) {
    zrn_release(&zrn_system_allocator, inner);
    zrn_release(&zrn_system_allocator, text);
    return em_fail(e, ZRN_ERR_NOMEM, nullptr);
  }
  wr_init(inner, ZRN_WR_GROW, text, 256);
  // emit_json writes to e->w, so a collection key is rendered by swapping in a separate writer and
  // then quoted as a string. The key [1, "a"] becomes "[1,\"a\"]".
  zrn_writer *outer = e->w;
  const uint8_t compact = e->compact;
  e->w = inner;
  e->compact = 1;
  emit_json(e, k);
  // The outer writer must be back before the function leaves by either branch, since inner is
  // released below.
  e->w = outer;
  e->compact = compact;
  if (inner->oom)
    em_fail(e, ZRN_ERR_NOMEM, nullptr);
  else
    emit_json_string(outer, inner->data, inner->len);
  // Released through inner rather than text, as the buffer belongs to the growing writer after
  // wr_init.
  zrn_release(&zrn_system_allocator, inner->heap);
  zrn_release(&zrn_system_allocator, inner);
}

}  // namespace

// Returns at once after a failure, which lets the whole recursion unwind. Each call counts one
// node, so an alias costs one for itself and more for what it expands to.
void emit_json(zrn_emitter *e, uint32_t node) noexcept {
  if (e->failure) return;
  if (++e->out_nodes > e->out_limit)
    return em_fail(e, ZRN_ERR_ALIAS, "alias expansion too large for JSON output");
  const zrn_node &n = node_at(e, node);
  switch (zrn_node_kind(n)) {
    case ZARNEL_NODE_ALIAS: {
      const uint32_t t = expand(e, n);
      if (t != ZRN_NONE) emit_json(e, t);
      return;
    }
    case ZARNEL_NODE_SCALAR:
      return emit_scalar_json(e, n);
    default:
      break;
  }
  // Only non-empty and empty collections count as levels; a scalar inside the thousandth level is
  // still written.
  if (e->out_depth == k_json_depth_max)
    return em_fail(e, ZRN_ERR_DEPTH, "alias expansion nests JSON output deeper than 1000 levels");
  const bool map = zrn_node_kind(n) == ZARNEL_NODE_MAPPING;
  const char *comma = e->compact ? "," : ", ";
  const uint64_t comma_len = e->compact ? 1 : 2;
  e->out_depth++;
  e->open[node >> 3] = static_cast<uint8_t>(e->open[node >> 3] | (1u << (node & 7)));
  wr_byte(e->w, map ? '{' : '[');
  bool first = true;
  for (uint32_t c = zrn_node_first(n); c != ZRN_NONE && !e->failure; c = node_at(e, c).next_sibling) {
    if (!first) wr_put(e->w, comma, comma_len);
    first = false;
    if (!map) {
      emit_json(e, c);
      continue;
    }
    const uint32_t v = node_at(e, c).next_sibling;
    if (v == ZRN_NONE) break;
    emit_key(e, c);
    // Compact output takes just the first byte of ": ".
    wr_put(e->w, ": ", e->compact ? 1 : 2);
    emit_json(e, v);
    c = v;
  }
  wr_byte(e->w, map ? '}' : ']');
  // Cleared once the node is closed, so later siblings may refer to it: [&a [1], *a, *a] expands
  // twice without being taken for a cycle.
  e->open[node >> 3] = static_cast<uint8_t>(e->open[node >> 3] & ~(1u << (node & 7)));
  e->out_depth--;
}
