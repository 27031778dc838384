// Block layout: sequences and mappings by indentation, keys in implicit or
// explicit form, and the choice between block and flow for each node.
//
// The layout is made twice: plain, and with the options that change it
// (sorted keys, block style throughout, folded scalars), chosen once per
// document, so that output with no option set runs no check of them.
#include "core/limits.h"
#include "emit/emit.h"

namespace {

const zrn_node &node_at(const zrn_emitter *e, uint32_t i) noexcept {
  return e->dom->nodes[i];
}

// MARK: scalars written at once

constexpr uint8_t k_kind_style = ZRN_NODE_KIND_MASK | ZRN_NODE_STYLE_MASK;
constexpr uint8_t k_plain_scalar = zrn_node_flags(ZARNEL_NODE_SCALAR, ZARNEL_STYLE_PLAIN, false, false);
constexpr uint8_t k_quoted_scalar = zrn_node_flags(ZARNEL_NODE_SCALAR, ZARNEL_STYLE_DOUBLE_QUOTED, false, false);
// Whether the node is a scalar without properties in the one style given.
bool bare_scalar_in(const zrn_node &n, uint8_t style) noexcept {
  return (n.flags & k_kind_style) == style && n.props == ZRN_NONE;
}

// Double-quoted keys this long fit the implicit key limit whatever they hold.
constexpr uint64_t k_quoted_key_max = 255;
static_assert(k_quoted_key_max * 4 + 2 <= ZRN_KEY_LENGTH_MAX, "escapes take four bytes a byte at most");

bool plain_in_one_look(const zrn_emitter *e, zrn_span span, const char *text, uint64_t len) noexcept {
  return em_in_one_look<zrn_style_plain_safe_short>(e, span, text, len);
}

// A double-quoted text: as it stands between its quotes when one look finds
// nothing to escape, else through emit_dq.
void put_quoted(const zrn_emitter *e, zrn_span span, const char *text, uint64_t len) noexcept {
  if (!em_in_one_look<zrn_dq_clean_short>(e, span, text, len)) return emit_dq(e->w, text, len);
  wr_byte(e->w, '"');
  wr_put_text(e->w, text, len);
  wr_byte(e->w, '"');
}

// A block key that is a plain or double-quoted scalar without properties,
// and its ':', as emit_pair writes them; false, with nothing written,
// otherwise. The room it starts by reserving is what lets the tests turn it
// off.
bool emit_scalar_key(zrn_emitter *e, const zrn_node &k) noexcept {
  const bool quoted = bare_scalar_in(k, k_quoted_scalar);
  const uint64_t len = zrn_span_len(k.value);
  if ((!quoted && !bare_scalar_in(k, k_plain_scalar)) || len > k_quoted_key_max) return false;
  const char *text = em_text(e, k.value);
  if ((!quoted && !plain_in_one_look(e, k.value, text, len)) || !wr_reserve(e->w, len + 1)) return false;
  if (quoted)
    put_quoted(e, k.value, text, len);
  else
    wr_put_text(e->w, text, len);
  wr_byte(e->w, ':');
  return true;
}

// A block value that is a plain or double-quoted scalar without properties,
// after its key's ':', as emit_value writes it; false, with nothing written,
// otherwise.
bool emit_scalar_value(zrn_emitter *e, const zrn_node &v) noexcept {
  const bool quoted = bare_scalar_in(v, k_quoted_scalar);
  if (!quoted && !bare_scalar_in(v, k_plain_scalar)) return false;
  const uint64_t len = zrn_span_len(v.value);
  if (!quoted && len == 0) return true;  // "key:" alone
  const char *text = em_text(e, v.value);
  if ((!quoted && !plain_in_one_look(e, v.value, text, len)) || !wr_reserve(e->w, len + 1)) return false;
  wr_byte(e->w, ' ');
  if (quoted)
    put_quoted(e, v.value, text, len);
  else
    wr_put_text(e->w, text, len);
  return true;
}

// A block sequence item that is a plain or double-quoted scalar without
// properties, as emit_block_seq writes it; false, with nothing written,
// otherwise.
bool emit_scalar_item(zrn_emitter *e, const zrn_node &item) noexcept {
  const uint64_t len = zrn_span_len(item.value);
  const char *text = em_text(e, item.value);
  const bool quoted = bare_scalar_in(item, k_quoted_scalar);
  if (!quoted && !(bare_scalar_in(item, k_plain_scalar) && plain_in_one_look(e, item.value, text, len)))
    return false;
  if (!wr_reserve(e->w, len + 2)) return false;
  wr_put(e->w, "- ", 2);
  if (quoted)
    put_quoted(e, item.value, text, len);
  else
    wr_put_text(e->w, text, len);
  return true;
}

template <bool laid_out>
zrn_layout layout_of(zrn_emitter *e, uint32_t node) noexcept {
  const zrn_node &n = node_at(e, node);
  const zrn_layout fixed = em_fixed_layout(n);
  if (fixed != ZRN_LAY_BLOCK) return fixed;
  if (e->canonical || e->json) return ZRN_LAY_FLOW;
  if (laid_out && e->block_all) return ZRN_LAY_BLOCK;
  return (n.flags & ZRN_NODE_FLOW) && em_flow_writable(e, node) ? ZRN_LAY_FLOW : ZRN_LAY_BLOCK;
}

// Writes the node (with its properties, unless laid out as a block) at
// indentation b; `at` says where a scalar stands.
template <bool laid_out>
void emit_node_as(zrn_emitter *e, uint32_t node, int64_t b, uint8_t at, zrn_layout layout) noexcept;

// The value of a pair, after its ':' has been written.
template <bool laid_out>
void emit_value(zrn_emitter *e, uint32_t value, int64_t b) noexcept {
  const zrn_node &v = node_at(e, value);
  const zrn_layout layout = layout_of<laid_out>(e, value);
  if (layout == ZRN_LAY_BLOCK) {
    if (em_has_props(e, v)) {
      wr_byte(e->w, ' ');
      emit_props_line(e, v);
    }
    wr_nl(e->w);
    // A sequence may stand at its key's indentation; a mapping goes deeper.
    const bool seq = zrn_node_kind(v) == ZARNEL_NODE_SEQUENCE;
    wr_blanks(e->w, seq ? b + 2 : b + 4);
    emit_node_as<laid_out>(e, value, seq ? b : b + 2, ZRN_AT_BLOCK, layout);
    return;
  }
  if (em_bare_empty(e, v)) return;  // "key:" alone
  wr_byte(e->w, ' ');
  emit_node_as<laid_out>(e, value, b + 2, ZRN_AT_BLOCK, layout);
}

// "? key" on its own lines, then ':' at the key's indentation.
template <bool laid_out>
void emit_explicit_key(zrn_emitter *e, uint32_t key, int64_t b) noexcept {
  const zrn_node &k = node_at(e, key);
  if (em_bare_empty(e, k)) {
    wr_byte(e->w, '?');
  } else {
    wr_put(e->w, "? ", 2);
    zrn_layout layout = layout_of<laid_out>(e, key);
    if (layout == ZRN_LAY_BLOCK && em_has_props(e, k)) {
      emit_props_line(e, k);
      wr_nl(e->w);
      wr_blanks(e->w, b + 4);
    }
    if constexpr (laid_out) {
      // Nothing inside a key is folded: its text is what it is looked up by.
      const uint8_t wrap = e->wrap;
      e->wrap = 0;
      emit_node_as<laid_out>(e, key, b + 2, ZRN_AT_BLOCK, layout);
      e->wrap = wrap;
    } else {
      emit_node_as<laid_out>(e, key, b + 2, ZRN_AT_BLOCK, layout);
    }
  }
  wr_newline_once(e->w);
  wr_blanks(e->w, b + 2);
  wr_byte(e->w, ':');
}

template <bool laid_out>
void emit_pair(zrn_emitter *e, uint32_t key, uint32_t value, int64_t b) noexcept {
  const zrn_node &k = node_at(e, key);
  if (zrn_node_kind(k) == ZARNEL_NODE_SCALAR && !em_bare_empty(e, k)) {
    const uint8_t style = em_route(e, k, ZRN_AT_KEY);
    if (em_key_fits(e, k, style)) {
      emit_props(e, k);
      emit_scalar_styled(e, k, b + 2, style);
      wr_byte(e->w, ':');
      emit_value<laid_out>(e, value, b);
      return;
    }
  } else if (zrn_node_kind(k) != ZARNEL_NODE_SCALAR) {
    // A collection key is written in flow style when it has a flow spelling.
    zrn_layout layout = em_fixed_layout(k);
    if (layout == ZRN_LAY_BLOCK && em_flow_writable(e, key)) layout = ZRN_LAY_FLOW;
    if (layout != ZRN_LAY_BLOCK) {
      wr_put(e->w, "? ", 2);
      emit_node_as<laid_out>(e, key, b + 2, ZRN_AT_FLOW, layout);
      wr_nl(e->w);
      wr_blanks(e->w, b + 2);
      wr_byte(e->w, ':');
      emit_value<laid_out>(e, value, b);
      return;
    }
  }
  emit_explicit_key<laid_out>(e, key, b);
  emit_value<laid_out>(e, value, b);
}

// The loops are out of line, so that emit_node_as, which writes every
// scalar value, does not save the registers they need.
template <bool laid_out>
[[gnu::noinline]] void emit_block_seq(zrn_emitter *e, uint32_t node, int64_t b) noexcept {
  bool first = true;
  const uint32_t *seats = e->seats;
  for (uint32_t pos = zrn_node_first(node_at(e, node)); pos != ZRN_NONE; pos = node_at(e, pos).next_sibling) {
    if (!first) wr_line(e->w, b + 2);
    first = false;
    const uint32_t c = em_seat(seats, pos);
    const zrn_node &item = node_at(e, c);
    if (!laid_out && !seats && emit_scalar_item(e, item)) continue;
    if (em_bare_empty(e, item)) {
      wr_byte(e->w, '-');
      continue;
    }
    wr_put(e->w, "- ", 2);
    const zrn_layout layout = layout_of<laid_out>(e, c);
    if (layout == ZRN_LAY_BLOCK && em_has_props(e, item)) {
      emit_props_line(e, item);
      wr_nl(e->w);
      wr_blanks(e->w, b + 4);
    }
    emit_node_as<laid_out>(e, c, b + 2, ZRN_AT_BLOCK, layout);
  }
}

template <bool laid_out>
[[gnu::noinline]] void emit_block_map(zrn_emitter *e, uint32_t node, int64_t b) noexcept {
  const bool sorted = laid_out && e->order;
  auto next = [&](uint32_t c) { return sorted ? em_next_child<true>(e, c) : em_next_child<false>(e, c); };
  bool first = true;
  const uint32_t *seats = e->seats;
  for (uint32_t k = sorted ? em_first_child<true>(e, node) : em_first_child<false>(e, node); k != ZRN_NONE;) {
    const uint32_t v = next(k);
    if (v == ZRN_NONE) break;
    if (!first) wr_line(e->w, b + 2);
    first = false;
    if (laid_out || seats || !emit_scalar_key(e, node_at(e, k)))
      emit_pair<laid_out>(e, em_seat(seats, k), em_seat(seats, v), b);
    else if (!emit_scalar_value(e, node_at(e, v)))
      emit_value<laid_out>(e, v, b);
    k = next(v);
  }
}

template <bool laid_out>
void emit_node_as(zrn_emitter *e, uint32_t node, int64_t b, uint8_t at, zrn_layout layout) noexcept {
  const zrn_node &n = node_at(e, node);
  switch (layout) {
    case ZRN_LAY_SCALAR:
      if (laid_out && at == ZRN_AT_BLOCK && e->wrap) return emit_scalar_wrapped(e, n, b < 0 ? 0 : b);
      [[fallthrough]];
    case ZRN_LAY_ALIAS:
    case ZRN_LAY_EMPTY:
      emit_fixed(e, n, b, at, layout);
      return;
    case ZRN_LAY_FLOW:
      // Flow lines stand deeper than the block around them, and never at
      // the first column, where they could read as a document marker.
      e->flow_floor = b < 0 ? 1 : static_cast<uint64_t>(b) + 1;
      emit_props(e, n);
      emit_flow(e, node);
      return;
    case ZRN_LAY_BLOCK:
      if (zrn_node_kind(n) == ZARNEL_NODE_SEQUENCE)
        emit_block_seq<laid_out>(e, node, b);
      else
        emit_block_map<laid_out>(e, node, b);
      return;
  }
}

template <bool laid_out>
void emit_root_as(zrn_emitter *e, uint32_t root) noexcept {
  const zrn_layout layout = layout_of<laid_out>(e, root);
  const zrn_node &n = node_at(e, root);
  if (layout == ZRN_LAY_BLOCK && em_has_props(e, n)) {
    emit_props_line(e, n);
    wr_nl(e->w);
  }
  emit_node_as<laid_out>(e, root, -2, ZRN_AT_BLOCK, layout);
}

}  // namespace

void emit_root(zrn_emitter *e, uint32_t root) noexcept {
  if (e->order || e->block_all || e->wrap) [[unlikely]]
    return emit_root_as<true>(e, root);
  emit_root_as<false>(e, root);
}
