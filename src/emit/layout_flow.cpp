// Flow layout: [a, b] and {k: v}, wrapped past the line width with the
// continuation under the first element.
#include "core/alloc.h"
#include "emit/emit.h"

namespace {

const zrn_node &node_at(const zrn_emitter *e, uint32_t i) noexcept {
  return e->dom->nodes[i];
}

// Continuation lines go under the first element. One that opens past the
// width continues just inside its block instead, and where even that is
// past the width the line does not wrap: the blanks of a wrapped line stay
// below the width, not growing with the nesting.
[[gnu::always_inline]] inline void separator(zrn_emitter *e, uint64_t c0) noexcept {
  const auto width = static_cast<uint64_t>(e->width);
  const uint64_t indent = c0 < width ? c0 : e->flow_floor;
  if (e->width > 0 && indent < width && wr_column(e->w) > width) {
    wr_byte(e->w, ',');
    wr_nl(e->w);
    wr_blanks(e->w, static_cast<int64_t>(indent));
    return;
  }
  wr_put(e->w, ", ", 2);
}

template <bool sorted>
void flow_as(zrn_emitter *e, uint32_t node) noexcept;

template <bool sorted>
void emit_child(zrn_emitter *e, uint32_t child) noexcept {
  const zrn_node &n = node_at(e, child);
  const zrn_layout layout = em_fixed_layout(n);
  if (layout != ZRN_LAY_BLOCK) {
    emit_fixed(e, n, 0, ZRN_AT_FLOW, layout);
    return;
  }
  emit_props(e, n);
  flow_as<sorted>(e, child);
}

// A key written as "key: value" rather than "? key : value".
bool implicit_key(const zrn_emitter *e, const zrn_node &k) noexcept {
  // A key with a tag or an anchor takes the "? " form whatever its length.
  if (zrn_node_kind(k) != ZARNEL_NODE_SCALAR || em_has_props(e, k)) return false;
  // Canonical keys are double-quoted unless they are numbers, which are shorter.
  return em_key_fits(e, k, e->canonical ? uint8_t{ZRN_OUT_DOUBLE} : em_route(e, k, ZRN_AT_FLOW));
}

// A collection's brackets and its children in output order. Made twice, for
// the stored order and for sorted keys, and chosen where flow layout
// starts, so that the stored order runs no check of it.
template <bool sorted>
void flow_as(zrn_emitter *e, uint32_t node) noexcept {
  const zrn_node &n = node_at(e, node);
  const bool map = zrn_node_kind(n) == ZARNEL_NODE_MAPPING;
  const bool by_key = sorted && map;
  auto next = [&](uint32_t c) { return by_key ? em_next_child<true>(e, c) : em_next_child<false>(e, c); };
  wr_byte(e->w, map ? '{' : '[');
  const uint64_t c0 = wr_column(e->w);
  bool first = true;
  const uint32_t *seats = e->seats;
  for (uint32_t c = by_key ? em_first_child<true>(e, node) : zrn_node_first(n); c != ZRN_NONE; c = next(c)) {
    if (!first) separator(e, c0);
    first = false;
    if (!map) {
      emit_child<sorted>(e, em_seat(seats, c));
      continue;
    }
    const uint32_t v = next(c);
    if (v == ZRN_NONE) break;
    const uint32_t key = em_seat(seats, c);
    if (implicit_key(e, node_at(e, key))) {
      emit_child<sorted>(e, key);
      wr_put(e->w, ": ", 2);
    } else {
      wr_put(e->w, "? ", 2);
      emit_child<sorted>(e, key);
      wr_put(e->w, " : ", 3);
    }
    emit_child<sorted>(e, em_seat(seats, v));
    c = v;
  }
  wr_byte(e->w, map ? '}' : ']');
}

}  // namespace

void emit_flow(zrn_emitter *e, uint32_t node) noexcept {
  if (e->order) [[unlikely]]
    return flow_as<true>(e, node);
  flow_as<false>(e, node);
}

namespace {

enum : uint8_t { k_flow_known = 1, k_flow_writable = 2 };

// In line: it is the whole of the common answer. Unswitched on whether the
// store has seats: most have none.
template <bool seated>
[[gnu::always_inline]] inline bool flow_writable_walk(zrn_emitter *e, uint32_t node) noexcept {
  const zrn_node &n = node_at(e, node);
  const bool seq = zrn_node_kind(n) == ZARNEL_NODE_SEQUENCE;
  for (uint32_t pos = zrn_node_first(n); pos != ZRN_NONE; pos = node_at(e, pos).next_sibling) {
    const uint32_t c = seated ? em_seat(e->seats, pos) : pos;
    const zrn_node &child = node_at(e, c);
    if (seq && em_bare_empty(e, child)) return false;
    if (zrn_node_kind(child) == ZARNEL_NODE_SEQUENCE || zrn_node_kind(child) == ZARNEL_NODE_MAPPING)
      if (!em_flow_writable(e, c)) return false;
  }
  return true;
}

bool walk(zrn_emitter *e, uint32_t node) noexcept {
  return e->seats ? flow_writable_walk<true>(e, node) : flow_writable_walk<false>(e, node);
}

// Two bits a node, zeroed: none known yet. Null when it cannot be had.
uint8_t *flow_memo(zrn_emitter *e) noexcept {
  if (!e->flow_memo) {
    const uint64_t bytes = e->dom->node_count / 4 + 1;
    e->flow_memo = static_cast<uint8_t *>(zrn_alloc(&zrn_system_allocator, bytes));
    if (e->flow_memo) std::memset(e->flow_memo, 0, bytes);
  }
  return e->flow_memo;
}

bool remember(uint8_t *memo, uint32_t node, bool writable) noexcept {
  const unsigned bits = k_flow_known | (writable ? k_flow_writable : 0);
  memo[node >> 2] = static_cast<uint8_t>(memo[node >> 2] | (bits << ((node & 3) * 2)));
  return writable;
}

}  // namespace

// A collection that cannot be written in flow style is laid out in block
// style, which asks again for each collection inside it; the answers are
// kept from the first "no" on, so that each subtree is walked once. Until
// then nothing is asked twice: a "yes" is written in flow style at once.
bool em_flow_writable(zrn_emitter *e, uint32_t node) noexcept {
  if (!e->flow_memo) [[likely]] {
    if (walk(e, node)) return true;
    uint8_t *memo = flow_memo(e);
    return memo ? remember(memo, node, false) : false;
  }
  const unsigned known = (e->flow_memo[node >> 2] >> ((node & 3) * 2)) & 3u;
  if (known & k_flow_known) return known & k_flow_writable;
  return remember(e->flow_memo, node, walk(e, node));
}
