// A JSON-shaped flow collection built ahead in one call, then committed or
// rolled back once the engine knows what follows it.
#include "core/error.h"
#include "doc/dom.h"
#include "engine/finish.h"
#include "json/json_walk.h"

namespace {

enum : int { k_declined = 0, k_built = 1, k_engine_reports = 2, k_failed = -1 };

void undo(zrn_dom_builder *b, int32_t depth) noexcept {
  b->stack_depth = depth;
  b->store.node_count = b->flow_saved_count;
  b->store.strings_len = b->flow_saved_len;
  b->store.props_count = b->flow_saved_props;
  b->flow_pending = 0;
}

uint32_t flow_scalar(zrn_dom *s, unsigned style, bool implicit, uint8_t tag_id, zrn_span value) noexcept {
  return dom_append_leaf(s, zrn_node_flags(ZARNEL_NODE_SCALAR, style, implicit, false), tag_id, 0, value);
}

int token_node(zrn_dom_builder *b, const char *text, const zrn_json_token &t) noexcept {
  zrn_dom *s = &b->store;
  const char *p = text + t.start;
  const auto len = static_cast<uint32_t>(t.end - t.start);
  zrn_span value;
  uint32_t node;
  switch (t.type) {
    case '"':
      if (t.escaped) {
        int r = dom_decoded_string(s, text, t.start + 1, t.end - 1, &value);
        if (r != k_built) return r;
      } else if (dom_text_span(s, p + 1, len - 2, true, &value) < 0) {
        return k_failed;
      }
      node = flow_scalar(s, ZARNEL_STYLE_DOUBLE_QUOTED, false, ZARNEL_TAG_STR, value);
      break;
    case '#': {
      if (dom_text_span(s, p, len, true, &value) < 0) return k_failed;
      // A schema without a number shortcut reads the token's text like any plain scalar.
      const zrn_schema *schema = dom_schema(s);
      uint8_t tag = schema->number ? static_cast<uint8_t>(schema->number(nullptr, t.is_float != 0))
                                   : dom_resolve(s, p, len);
      node = flow_scalar(s, ZARNEL_STYLE_PLAIN, true, tag, value);
      break;
    }
    case 'a':
      if (dom_text_span(s, p, len, true, &value) < 0) return k_failed;
      node = flow_scalar(s, ZARNEL_STYLE_PLAIN, true, dom_resolve(s, p, len), value);
      break;
    case '[':
    case '{':
      node = dom_append(s, t.type == '[' ? ZARNEL_NODE_SEQUENCE : ZARNEL_NODE_MAPPING);
      if (node == ZRN_NONE) return k_failed;
      s->nodes[node].flags |= ZRN_NODE_FLOW;
      if (dom_place(b, node) < 0) return k_failed;
      dom_push(b, node);
      return k_built;
    case ']':
    case '}':
      b->stack_depth--;
      return k_built;
    default:
      return k_declined;
  }
  if (node == ZRN_NONE || dom_place(b, node) < 0) return k_failed;
  return k_built;
}

// Offset of the closing bracket of a collection written "[]" or "{}" at start, or 0.
uint64_t empty_collection_close(const char *text, uint64_t start, uint64_t size) noexcept {
  if (size - start < 2) return 0;
  const char open = text[start], close = text[start + 1];
  return (open == '[' && close == ']') || (open == '{' && close == '}') ? start + 1 : 0;
}

// Builds the children of root from the walk; k_built, or what stopped it (the store then undone).
int walk_children(zrn_dom_builder *b, const char *text, zrn_json_walker &w, uint32_t root,
                  int32_t depth) noexcept {
  dom_push(b, root);
  for (;;) {
    zrn_json_token t;
    int step = zrn_json_walk_next(&w, &t);
    if (step == 1) break;
    int r = step == 0 ? token_node(b, text, t) : k_declined;
    if (r == k_built) continue;
    undo(b, depth);
    return r;
  }
  b->stack_depth = depth;
  if (!w.long_key) return k_built;
  undo(b, depth);
  return k_engine_reports;
}

}  // namespace

int dom_decoded_string(zrn_dom *s, const char *text, uint64_t content, uint64_t close, zrn_span *out) noexcept {
  uint64_t body = close - content;
  if (dom_str_room(s, body) < 0) return k_failed;
  zrn_textbuf buf = zrn_textbuf_fixed(s->strings + s->strings_len, s->strings_cap - s->strings_len);
  uint64_t bad = 0;
  unsigned r = finish_double_body(text, static_cast<uint32_t>(content), static_cast<uint32_t>(close), 0, &buf,
                                  &bad);
  // An escape JSON allows but the finisher refuses is the general path's to report.
  if (r != 0 || buf.dropped) return k_declined;
  *out = zrn_span_make(s->strings_len, buf.len, true);
  s->strings_len += static_cast<uint32_t>(buf.len);
  return k_built;
}

int dom_on_flow_build(void *builder, const char *text, uint64_t start, uint64_t size, unsigned, uint64_t,
                      zrn_slice anchor, zrn_slice tag, unsigned anchor_id, int depth_limit,
                      uint64_t *end) noexcept {
  auto *b = static_cast<zrn_dom_builder *>(builder);
  zrn_dom *s = &b->store;
  const int32_t depth = b->stack_depth;
  if (depth >= ZRN_NESTING_MAX || start >= size) return k_declined;
  // The walker counts levels from the collection it walks; the limit in force counts from the top.
  int32_t limit = zrn_nesting_limit(depth_limit);
  if (limit - depth < 1) return k_declined;
  // Empty collections are common in JSON-shaped texts and need no walk.
  const uint64_t empty_close = empty_collection_close(text, start, size);
  zrn_json_walker w;
  if (!empty_close) {
    if (!zrn_json_walk_begin(&w, text, size, start, limit - depth, 0)) return k_declined;
    w.values = 0;  // nodes keep number texts; only their shape decides the tag
  }
  b->flow_saved_count = s->node_count;
  b->flow_saved_len = s->strings_len;
  b->flow_saved_props = s->props_count;

  const unsigned kind = text[start] == '[' ? ZARNEL_NODE_SEQUENCE : ZARNEL_NODE_MAPPING;
  uint32_t root = dom_open_node(s, kind, tag, anchor, false, 0, false, true);
  if (root == ZRN_NONE) {
    undo(b, depth);
    return dom_fail(b, ZRN_ERR_NOMEM);
  }
  if (!empty_close) {
    const int r = walk_children(b, text, w, root, depth);
    if (r != k_built) return r == k_failed ? dom_fail(b, ZRN_ERR_NOMEM) : r;
  }
  b->flow_pending = 1;
  b->flow_root = root;
  b->flow_anchor = anchor_id;
  *end = empty_close ? empty_close : w.root_end;
  return k_built;
}

int dom_on_flow_commit(void *builder) noexcept {
  auto *b = static_cast<zrn_dom_builder *>(builder);
  if (!b->flow_pending) return 0;
  b->flow_pending = 0;
  if (b->flow_anchor && dom_anchor_set(&b->store, b->flow_anchor, b->flow_root) < 0)
    return dom_fail(b, ZRN_ERR_NOMEM);
  return dom_place(b, b->flow_root) < 0 ? dom_fail(b, ZRN_ERR_NOMEM) : 1;
}

void dom_on_flow_rollback(void *builder) noexcept {
  auto *b = static_cast<zrn_dom_builder *>(builder);
  if (b->flow_pending) undo(b, b->stack_depth);
}
