// Engine creation, destruction and one run over a text.
#include <cstddef>
#include <cstring>

#include "engine/engine.h"
#include "engine/flow.h"
#include "text/normalize.h"

// Sets up an engine, runs it over one text at a time and tears it down. Creation fixes the
// options; each run then clears what the last one left, reads from the sink which work can be
// skipped, and normalizes line breaks before e_drive walks the lines. When normalizing needs a
// copy, the engine owns it until the next run, the hand-over or destruction, so slices into it
// last no longer than that. Buffers, the pool and the anchor counter carry over between runs.
int e_drive(zrn_engine *e, int stream_end) noexcept;

zrn_engine *zrn_engine_create(const zrn_allocator *alloc, const zrn_engine_options *options) noexcept {
  if (!alloc) return nullptr;
  auto *e = static_cast<zrn_engine *>(zrn_alloc(alloc, sizeof(zrn_engine)));
  if (!e) return nullptr;
  // The hold levels are written before they are read: they need no zeroing.
  std::memset(static_cast<void *>(e), 0, offsetof(zrn_engine, hold) + offsetof(zrn_held_events, levels));
  e->alloc = alloc;
  e->kernels = zrn_text_active();
  e->pool = zrn_pool_create(alloc);
  // If the pool fails, the anchor table is never initialized, and the cleanup below gets it as the
  // zeroed bytes left by the memset.
  if (!e->pool || !zrn_nametab_init(&e->anchors, alloc, ZRN_NAMETAB_INITIAL_SLOTS)) {
    zrn_pool_destroy(e->pool);
    zrn_nametab_free(&e->anchors);
    zrn_release(alloc, e);
    return nullptr;
  }
  const zrn_engine_options defaults{};
  const zrn_engine_options &o = options ? *options : defaults;
  e->cfg.schema = o.schema ? o.schema : &k_core12;
  e->cfg.depth_limit = zrn_nesting_limit(o.depth_limit);
  e->cfg.compat = o.compat;
  e->cfg.schema_by_directive = o.schema_by_directive;
  e->cfg.breaks_normalized = o.breaks_normalized;
  e->cfg.presize_anchors = o.presize_anchors;
  e->cfg.text_checked = o.text_checked;
  // Kept apart from general_only, which take_needs works out anew for each run, so a sink that
  // reads comments does not force the general path on later runs.
  e->cfg.general_asked = o.general_only;
  // 0 is a valid offset, so the zeroed field would read as directives pending.
  e->doc.prefix_start = -1;
  return e;
}

void zrn_engine_hand_over_texts(zrn_engine *e, zrn_pool **pool, char **copy) noexcept {
  *pool = e->pool;
  // Clearing both pointers keeps zrn_engine_destroy from releasing what the caller now owns.
  e->pool = nullptr;
  *copy = e->norm_copy;
  e->norm_copy = nullptr;
}

void zrn_engine_destroy(zrn_engine *e) noexcept {
  if (!e) return;
  const zrn_allocator *alloc = e->alloc;
  zrn_engine_feed_free(e);
  zrn_nametab_free(&e->anchors);
  zrn_release(alloc, e->norm_copy);
  zrn_release(alloc, e->tokens);
  zrn_release(alloc, e->scalar.lines);
  zrn_pool_destroy(e->pool);
  zrn_release(alloc, e);
}

namespace {

// What the sink needs, read from it: a run without one needs everything worked out.
void take_needs(zrn_engine_config *cfg, const zrn_sink *sink) noexcept {
  const uint8_t needs = sink ? sink->needs : uint8_t{ZRN_NEED_ALL};
  cfg->comments = (needs & ZRN_NEED_COMMENTS) && sink->on_comment;
  // The fast paths read past comments unseen: a sink that reads them takes the general path.
  cfg->general_only = cfg->general_asked || cfg->comments;
  cfg->tag_ids = (needs & ZRN_NEED_TAG_IDS) != 0;
  cfg->start_positions = (needs & ZRN_NEED_START_POSITIONS) != 0;
  cfg->end_positions = (needs & ZRN_NEED_END_POSITIONS) != 0;
  cfg->to_public = sink && sink->on_public;
  cfg->pair_slots[0] = sink ? sink->on_block_pair : nullptr;
  cfg->pair_slots[1] = (needs & ZRN_NEED_QUOTED_PAIRS) ? cfg->pair_slots[0] : nullptr;
  // Comes last because it is passed cfg, whose other needs must be filled in by then.
  cfg->flow_plain = e_flow_plain_delivery(cfg, sink);
}

void reset(zrn_engine *e, const zrn_sink *sink, uint32_t lines_before) noexcept {
  e->cur.pos = 0;
  // Lines count from 1: with 10 lines before this text, its first line is 11.
  e->cur.line = lines_before + 1;
  e->cur.line_start_offset = 0;
  // The cache is matched by offset alone, so a line cached at offset 0 of the previous text would
  // pass for this one's first line.
  e->cache.facts_valid = 0;
  e->depth = 0;
  e_document_reset(e);
  e->doc.yaml_seen = 0;
  e->doc.handle_flag = 0;
  e->doc.prefix_start = -1;
  e->doc.doc_content = 0;
  e->doc.pending_anchor = zrn_slice{};
  e->doc.pending_tag = zrn_slice{};
  e->doc.pending_anchor_id = 0;
  e->hold.count = 0;
  e->hold.depth = 0;
  e->hold.open = 0;
  e->on_marker_line_flag = 0;
  e->root_flow = 0;
  e->floor_check = 0;
  e->nest_count = 0;
  e->scalar.count = 0;
  e->sink = sink;
  take_needs(&e->cfg, sink);
  zrn_error_clear(&e->error);
}

}  // namespace

int engine_run_impl(zrn_engine *e, const char *text, uint64_t len, const zrn_sink *sink, int stream_start,
                    int stream_end, uint32_t lines_before) noexcept {
  // A null text is accepted only with length 0. A refusal here leaves the previous run's copy and
  // error record as they were.
  if (!e || (!text && len > 0)) return ZRN_FAIL;
  zrn_release(e->alloc, e->norm_copy);
  e->norm_copy = nullptr;
  reset(e, sink, lines_before);
  e->cur.text = text ? text : "";
  e->cur.size = len;

  char *copy = nullptr;
  uint64_t copy_len = 0;
  int norm = e->cfg.breaks_normalized
                 ? ZRN_NORM_NONE
                 : zrn_engine_normalize_breaks(e->alloc, e->cur.text, len, &copy, &copy_len);
  if (norm == ZRN_NORM_NOMEM) {
    // This return skips the end of the function, so the error is published here as well.
    e_fail(e, ZRN_ERR_NOMEM, 0);
    *zrn_tls_error() = e->error;
    return ZRN_FAIL;
  }
  // Text and size switch together: from here on, offsets count bytes of the copy, not of the
  // caller's text.
  if (norm == ZRN_NORM_COPIED) {
    e->norm_copy = copy;
    e->cur.text = copy;
    e->cur.size = copy_len;
  }
  // Counted at the first anchor, so that a text without anchors is not read for them.
  e->anchors_unsized = e->cfg.presize_anchors;

  if (stream_start && e_emit_simple(e, ZARNEL_EVENT_STREAM_START, 0, 0, 0) < 0) return ZRN_STOP;
  int r = e_drive(e, stream_end);
  // Only a failure is published; ZRN_STOP means that the sink ended the run, which is no error.
  if (r == ZRN_FAIL) *zrn_tls_error() = e->error;
  return r;
}
