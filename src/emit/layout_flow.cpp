// Flow layout: [a, b] and {k: v}, wrapped past the line width with the
// continuation under the first element.
#include "emit/emit.h"

namespace {

const zrn_node &node_at(const zrn_emitter *e, uint32_t i) noexcept {
  return e->dom->nodes[i];
}

// A collection that opens past the width stays on one line: a continuation
// under its first element would be no shorter than the width, and the
// blanks of every such line would grow with the nesting, not the content.
void separator(zrn_emitter *e, uint64_t c0) noexcept {
  const auto width = static_cast<uint64_t>(e->width);
  if (e->width > 0 && c0 < width && wr_column(e->w) > width) {
    wr_byte(e->w, ',');
    wr_nl(e->w);
    wr_blanks(e->w, static_cast<int64_t>(c0));
    return;
  }
  wr_put(e->w, ", ", 2);
}

void emit_child(zrn_emitter *e, uint32_t child) noexcept {
  const zrn_node &n = node_at(e, child);
  switch (zrn_node_kind(n)) {
    case ZARNEL_NODE_ALIAS:
      emit_alias(e, n);
      return;
    case ZARNEL_NODE_SCALAR:
      emit_props(e, n);
      if (e->canonical)
        emit_scalar_canonical(e, n);
      else
        emit_scalar_styled(e, n, 0, em_route(e, n, ZRN_AT_FLOW));
      return;
    default:
      emit_props(e, n);
      if (zrn_node_count(n) == 0)
        wr_put(e->w, zrn_node_kind(n) == ZARNEL_NODE_MAPPING ? "{}" : "[]", 2);
      else
        emit_flow(e, child);
      return;
  }
}

// A key written as "key: value" rather than "? key : value".
bool implicit_key(const zrn_emitter *e, const zrn_node &k) noexcept {
  if (zrn_node_kind(k) != ZARNEL_NODE_SCALAR || em_has_props(e, k)) return false;
  // Canonical keys are double-quoted unless they are numbers, which are shorter.
  return em_key_fits(e, k, e->canonical ? uint8_t{ZRN_OUT_DOUBLE} : em_route(e, k, ZRN_AT_FLOW));
}

}  // namespace

void emit_flow(zrn_emitter *e, uint32_t node) noexcept {
  const zrn_node &n = node_at(e, node);
  const bool map = zrn_node_kind(n) == ZARNEL_NODE_MAPPING;
  wr_byte(e->w, map ? '{' : '[');
  const uint64_t c0 = wr_column(e->w);
  bool first = true;
  for (uint32_t c = zrn_node_first(n); c != ZRN_NONE; c = node_at(e, c).next_sibling) {
    if (!first) separator(e, c0);
    first = false;
    if (!map) {
      emit_child(e, c);
      continue;
    }
    const uint32_t v = node_at(e, c).next_sibling;
    if (v == ZRN_NONE) break;
    if (implicit_key(e, node_at(e, c))) {
      emit_child(e, c);
      wr_put(e->w, ": ", 2);
    } else {
      wr_put(e->w, "? ", 2);
      emit_child(e, c);
      wr_put(e->w, " : ", 3);
    }
    emit_child(e, v);
    c = v;
  }
  wr_byte(e->w, map ? '}' : ']');
}

namespace {

enum : uint8_t { k_flow_known = 1, k_flow_writable = 2 };

bool flow_writable_walk(const zrn_emitter *e, uint32_t node) noexcept {
  const zrn_node &n = node_at(e, node);
  const bool seq = zrn_node_kind(n) == ZARNEL_NODE_SEQUENCE;
  for (uint32_t c = zrn_node_first(n); c != ZRN_NONE; c = node_at(e, c).next_sibling) {
    const zrn_node &child = node_at(e, c);
    if (seq && em_bare_empty(e, child)) return false;
    if (zrn_node_kind(child) == ZARNEL_NODE_SEQUENCE || zrn_node_kind(child) == ZARNEL_NODE_MAPPING)
      if (!em_flow_writable(e, c)) return false;
  }
  return true;
}

}  // namespace

// Block layout asks again at every level of a collection that cannot be
// written in flow style; the answers are kept so that each subtree is
// walked once.
bool em_flow_writable(const zrn_emitter *e, uint32_t node) noexcept {
  uint8_t *memo = e->flow_memo;
  if (!memo) return flow_writable_walk(e, node);
  const unsigned shift = (node & 3) * 2;
  const unsigned known = (memo[node >> 2] >> shift) & 3u;
  if (known & k_flow_known) return known & k_flow_writable;
  const bool writable = flow_writable_walk(e, node);
  const unsigned bits = k_flow_known | (writable ? k_flow_writable : 0);
  memo[node >> 2] = static_cast<uint8_t>(memo[node >> 2] | (bits << shift));
  return writable;
}
