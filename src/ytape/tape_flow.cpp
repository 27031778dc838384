// JSON-shaped flow collections on the tape: checked by a walk now, built by
// the node store's flow builder from the source when nodes are needed. The
// walk declines wherever that builder would, so that the record always builds.
#include "core/error.h"
#include "json/json_walk.h"
#include "ytape/tape.h"

namespace {

enum : int { k_declined = 0, k_recorded = 1, k_engine_walks = 2, k_failed = -1 };

// Offset of the closing bracket of a collection written "[]" or "{}" at start, or 0.
uint64_t empty_collection_close(const char *text, uint64_t start, uint64_t size) noexcept {
  if (size - start < 2) return 0;
  const char open = text[start], close = text[start + 1];
  return (open == '[' && close == ']') || (open == '{' && close == '}') ? start + 1 : 0;
}

// The closing bracket's offset through end: k_recorded, or what stopped the walk.
int walk(const char *text, uint64_t start, uint64_t size, int32_t limit, uint64_t *end) noexcept {
  zrn_json_walker w;
  if (!zrn_json_walk_begin(&w, text, size, start, limit, 0)) return k_declined;
  w.values = 0;
  for (;;) {
    zrn_json_token token;
    const int step = zrn_json_walk_next(&w, &token);
    if (step == 1) break;
    // Escapes are decoded by the engine's own flow path, which reports those it refuses.
    if (step != 0 || (token.type == '"' && token.escaped)) return k_declined;
  }
  if (w.long_key) return k_engine_walks;
  *end = w.root_end;
  return k_recorded;
}

}  // namespace

int yt_on_flow_build(void *user, const char *text, uint64_t start, uint64_t size, unsigned, uint64_t,
                     zrn_slice anchor, zrn_slice tag, unsigned anchor_id, int depth_limit, uint64_t *end) noexcept {
  auto *t = static_cast<zrn_ytape *>(user);
  const int32_t depth = t->depth;
  uint64_t offset;
  // The record's position word holds the bracket's offset in the source.
  if (depth >= ZRN_YT_DEPTH_MAX || start >= size || !yt_in_source(t, text + start, 1, &offset) ||
      size != t->source_len || text != t->source)
    return k_declined;
  // The walker counts levels from the collection it walks; the limit in force counts from the top.
  const int32_t limit = depth_limit > 0 && depth_limit < ZRN_YT_DEPTH_MAX ? depth_limit : ZRN_YT_DEPTH_MAX;
  if (limit - depth < 1) return k_declined;
  uint64_t close = empty_collection_close(text, start, size);
  if (!close) {
    const int r = walk(text, start, size, limit - depth, &close);
    if (r != k_recorded) return r;
  }
  t->flow_mark = t->count;
  t->flow_limit = depth_limit;
  const uint64_t bits = yt_presence(t, tag, 0) | yt_presence(t, anchor, 2) | yt_anchor_bits(anchor_id, 4);
  if (yt_put(t, (uint64_t{ZRN_YT_FLOW} << ZRN_YT_KIND_SHIFT) | bits) < 0 ||
      yt_put(t, (size << 32) | offset) < 0 || yt_span_by_mode(t, tag) < 0 || yt_span_by_mode(t, anchor) < 0 ||
      yt_put_anchor_id(t, anchor_id) < 0) {
    t->count = t->flow_mark;
    if (!t->failure) t->failure = ZRN_ERR_NOMEM;
    return k_failed;
  }
  *end = close;
  return k_recorded;
}

int yt_on_flow_commit(void *) noexcept {
  return 1;
}

void yt_on_flow_rollback(void *user) noexcept {
  auto *t = static_cast<zrn_ytape *>(user);
  t->count = t->flow_mark;
}
