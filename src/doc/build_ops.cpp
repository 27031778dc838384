// One document built from an array of operations over a text buffer.
#include "core/limits.h"
#include "doc/build_status.h"
#include "doc/document.h"

namespace {

// One open container. In a mapping, nodes alternate between key and value: the first sets
// key_pending, the next completes the pair and clears it. In a sequence the flag stays 0.
struct build_frame {
  uint32_t node;
  uint32_t key;  // the pending key of a mapping
  uint8_t is_map;
  uint8_t key_pending;
};

// What a run carries from one operation to the next. The root is complete at once if it is a
// scalar, otherwise when the outermost container ends.
struct build_state {
  zrn_dom *s;
  build_frame *frames;
  uint32_t depth;
  uint32_t root;
  uint32_t last;  // the node made most recently
  bool root_complete;
};

// Links a new node where the open container wants it, or makes it the root.
int place(build_state &b, uint32_t node, bool is_scalar) noexcept {
  if (b.depth == 0) {
    if (b.root != ZRN_NONE) return ZARNEL_ERR_PARSE;
    b.root = node;
    b.root_complete = is_scalar;
    return ZARNEL_OK;
  }
  build_frame &top = b.frames[b.depth - 1];
  // A key is just remembered here and linked when its value arrives. A collection used as a key
  // has therefore been filled and closed by then.
  if (top.is_map && !top.key_pending) {
    top.key = node;
    top.key_pending = 1;
    return ZARNEL_OK;
  }
  int r;
  if (top.is_map) {
    // A scalar key whose text the mapping has already is refused, as editing refuses it.
    r = zrn_mut_map_add_node(b.s, top.node, top.key, node);
    top.key_pending = 0;
  } else {
    r = zrn_mut_seq_add(b.s, top.node, node);
  }
  return zrn_mut_status(r);
}

// Carries out one operation. The text range is not tested here: run has to check offset and length
// first.
int apply(build_state &b, const zarnel_build_op &op, const char *text) noexcept {
  switch (op.type) {
    case ZARNEL_BUILD_SCALAR: {
      if (op.style < ZARNEL_STYLE_PLAIN || op.style > ZARNEL_STYLE_FOLDED) return ZARNEL_ERR_PARSE;
      if (int st = zrn_check_text_length(op.length)) return st;
      if (int st = zrn_content_status(text + op.offset, op.length)) return st;
      uint32_t node = zrn_mut_scalar(b.s, text + op.offset, op.length, op.style);
      if (node == ZRN_NONE) return zrn_mut_status(ZRN_MUT_NOMEM);
      b.last = node;
      return place(b, node, true);
    }
    case ZARNEL_BUILD_SEQUENCE:
    case ZARNEL_BUILD_MAPPING: {
      const bool is_map = op.type == ZARNEL_BUILD_MAPPING;
      uint32_t node = zrn_mut_collection(b.s, is_map ? ZARNEL_NODE_MAPPING : ZARNEL_NODE_SEQUENCE);
      if (node == ZRN_NONE) return zrn_mut_status(ZRN_MUT_NOMEM);
      b.last = node;
      // Placing comes before pushing, because place takes the top frame as the parent; the other
      // order would make the node its own parent.
      if (int st = place(b, node, false)) return st;
      // Refusing here also keeps the write below inside the frame array, which has room for the
      // nesting limit.
      if (b.depth >= ZRN_NESTING_MAX) return ZARNEL_ERR_DEPTH;
      b.frames[b.depth++] = build_frame{node, ZRN_NONE, is_map, 0};
      return ZARNEL_OK;
    }
    case ZARNEL_BUILD_END:
      // Besides an unmatched end, this refuses to close a mapping whose last key has no value.
      if (b.depth == 0 || b.frames[b.depth - 1].key_pending) return ZARNEL_ERR_PARSE;
      if (--b.depth == 0) b.root_complete = true;
      return ZARNEL_OK;
    case ZARNEL_BUILD_TAG: {
      // The tag goes to the node made last, and an end operation does not change which that is. A
      // filled container must thus be tagged right after it is opened: sequence, scalar, end, tag
      // would aim at the scalar.
      if (b.last == ZRN_NONE) return ZARNEL_ERR_PARSE;
      if (int st = zrn_content_status(text + op.offset, op.length)) return st;
      zrn_span tag = 0;
      if (op.length && zrn_dom_str_put(b.s, text + op.offset, op.length, &tag) < 0)
        return zrn_mut_status(ZRN_MUT_NOMEM);
      if (!tag && b.s->nodes[b.last].props == ZRN_NONE) return ZARNEL_OK;
      zrn_props *p = dom_props_of(b.s, b.last);
      if (!p) return zrn_mut_status(ZRN_MUT_NOMEM);
      p->tag = tag;
      zrn_settle_tag_id(b.s, b.last);
      return ZARNEL_OK;
    }
    default:
      return ZARNEL_ERR_PARSE;
  }
}

int run(build_state &b, const zarnel_build_op *ops, size_t count, const char *text,
        size_t text_len) noexcept {
  bool tagged_after_root = false;
  for (size_t i = 0; i < count; ++i) {
    const zarnel_build_op &op = ops[i];
    if (b.root_complete) {
      // Only the tag of a root that is the node made last may follow it, once.
      if (op.type != ZARNEL_BUILD_TAG || b.last != b.root || tagged_after_root) return ZARNEL_ERR_PARSE;
      tagged_after_root = true;
    }
    // Subtracting avoids the overflow that offset plus length could have. With 10 bytes of text,
    // offset 8 allows a length of at most 2. This applies to end operations too, though they use
    // no text.
    if (op.offset > text_len || op.length > text_len - op.offset) return ZARNEL_ERR_PARSE;
    if (int st = apply(b, op, text)) return st;
  }
  // Containers left open are refused, and the root joins the document after every operation has
  // succeeded.
  if (b.root == ZRN_NONE || b.depth != 0 || !b.root_complete) return ZARNEL_ERR_PARSE;
  return zrn_mut_status(zrn_mut_add_root(b.s, b.root));
}

}  // namespace

extern "C" ZARNEL_API int zarnel_document_build(zarnel_document *doc, const zarnel_build_op *ops,
                                                size_t count, const char *text, size_t text_len) {
  zrn_dom *s = zrn_doc_dom(doc);
  if (!s || (!ops && count) || uint64_t{count} >= (uint64_t{1} << 60) || (!text && text_len))
    return ZARNEL_ERR_ARGUMENT;
  // No operations means no root, which is reported as a malformed build, not as a bad argument.
  if (count == 0) return ZARNEL_ERR_PARSE;
  // No more containers can be open than the depth limit allows.
  const uint64_t frames = (count < ZRN_NESTING_MAX ? count : ZRN_NESTING_MAX) + 1;
  // Each operation opens at most one container, so a short list gets a small stack: 3 operations
  // take 4 frames.
  auto *stack = static_cast<build_frame *>(zrn_alloc(s->alloc, frames * sizeof(build_frame)));
  if (!stack) return zrn_mut_status(ZRN_MUT_NOMEM);
  build_state b{s, stack, 0, ZRN_NONE, ZRN_NONE, false};
  int st = run(b, ops, count, text ? text : "", text_len);
  // Errors inside run come back as a status, so the stack is released on success and failure
  // alike.
  zrn_release(s->alloc, stack);
  return st;
}
