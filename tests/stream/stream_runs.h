// Runs a text through the push parser, the engine and each event stream
// interface, and writes down what came out in one comparable form: one line
// per event (kind, style, flags, texts, start position), the end positions
// and tag ids apart, and the outcome with its error position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "engine/engine.h"
#include "stream/iterparse.h"
#include "vozarezaz.h"

struct stream_run {
  int status = ZARNEL_OK;
  unsigned line = 0, column = 0;  // of a failure
  std::vector<std::string> events;
  std::vector<std::string> ends;  // "line:column" of each event's end
  std::vector<int> tag_ids;       // SCALAR events only
};

inline std::string quoted_text(const char *p, uint64_t n) {
  if (!p) return n ? "<null with length>" : "-";
  return "'" + std::string(p, n) + "'";
}

inline std::string event_text(int kind, int style, int flow, int explicit_, int implicit, const char *value,
                              uint64_t value_len, const char *anchor, uint64_t anchor_len, const char *tag,
                              uint64_t tag_len, uint32_t line, uint32_t column) {
  return std::to_string(kind) + " s" + std::to_string(style) + " f" + std::to_string(flow) + " x" +
         std::to_string(explicit_) + " i" + std::to_string(implicit) + " v" + quoted_text(value, value_len) +
         " &" + quoted_text(anchor, anchor_len) + " !" + quoted_text(tag, tag_len) + " @" +
         std::to_string(line) + ":" + std::to_string(column);
}

inline std::string event_text(const zarnel_event &ev) {
  return event_text(ev.kind, ev.style, ev.flow, ev.explicit_, ev.implicit, ev.value, ev.value_len, ev.anchor,
                    ev.anchor_len, ev.tag, ev.tag_len, ev.start_line, ev.start_column);
}

inline std::string end_text(uint32_t line, uint32_t column) {
  return std::to_string(line) + ":" + std::to_string(column);
}

inline void add_event(stream_run *run, const zarnel_event &ev) {
  run->events.push_back(event_text(ev));
  run->ends.push_back(end_text(ev.end_line, ev.end_column));
}

inline void take_failure(stream_run *run, int status) {
  run->status = status;
  if (status != ZARNEL_OK) zarnel_last_error(&run->line, &run->column);
}

// The push parser: events and the failure as the thread's error record gives it.
inline stream_run pushed(const std::string &text) {
  stream_run run;
  auto collect = [](void *user, const zarnel_event *ev) {
    static_cast<stream_run *>(user)->events.push_back(event_text(*ev));
    return 0;
  };
  take_failure(&run, zarnel_push_parse(text.data(), text.size(), collect, &run));
  return run;
}

// The engine with a sink that reads everything: the end positions and tag
// ids that the push parser does not carry.
inline stream_run engine_full(const std::string &text, const zrn_schema *schema = nullptr) {
  stream_run run;
  auto collect = [](void *user, const zrn_event *ev) noexcept {
    auto *r = static_cast<stream_run *>(user);
    r->ends.push_back(end_text(ev->end_line, ev->end_column));
    if (ev->kind == ZARNEL_EVENT_SCALAR) r->tag_ids.push_back(ev->tag_id);
    return 0;
  };
  zrn_sink sink{};
  sink.on_event = collect;
  sink.user = &run;
  zrn_engine_options options{};
  options.general_only = 1;
  if (schema) {
    options.schema = schema;
    options.compat = 1;
  }
  zrn_engine *e = zrn_engine_create(&zrn_system_allocator, &options);
  run.status = engine_run_impl(e, text.data(), text.size(), &sink, 1, 1) == 0 ? ZARNEL_OK : ZARNEL_ERR_PARSE;
  run.line = zrn_engine_failure(e)->line;
  run.column = zrn_engine_failure(e)->column;
  zrn_engine_destroy(e);
  return run;
}

inline stream_run pulled(const std::string &text) {
  stream_run run;
  zarnel_pull *p = zarnel_pull_new(text.data(), text.size());
  if (!p) {
    run.status = -1;
    return run;
  }
  while (const zarnel_event *ev = zarnel_pull_next(p)) add_event(&run, *ev);
  run.status = zarnel_pull_status(p, &run.line, &run.column);
  zarnel_pull_free(p);
  return run;
}

// The records of one feed, appended to run.
inline void add_records(stream_run *run, const zarnel_recorder *r) {
  size_t count = 0, arena_len = 0;
  const zrn_rec *recs = zarnel_recorder_records(r, &count);
  const char *arena = zarnel_recorder_arena(r, &arena_len);
  auto text = [&](uint32_t off, uint32_t len) -> const char * {
    if (!len) return nullptr;
    if (uint64_t{off} + len > arena_len) return "<outside the arena>";
    return arena + off;
  };
  for (size_t i = 0; i < count; ++i) {
    const zrn_rec &rec = recs[i];
    run->events.push_back(event_text(
        rec.kind, rec.style, rec.flags & 1, (rec.flags >> 1) & 1, (rec.flags >> 2) & 1,
        text(rec.value_off, rec.value_len), rec.value_len, text(rec.anchor_off, rec.anchor_len),
        rec.anchor_len, text(rec.tag_off, rec.tag_len), rec.tag_len, rec.start_line, rec.start_column));
    run->ends.push_back(end_text(rec.end_line, rec.end_column));
    if (rec.kind == ZARNEL_EVENT_SCALAR) run->tag_ids.push_back(rec.tag_id);
    // Only the three public bits may be set; absent texts have offset 0.
    if (rec.flags > 7) run->events.push_back("<private flags on a record>");
    if ((!rec.value_len && rec.value_off) || (!rec.anchor_len && rec.anchor_off) ||
        (!rec.tag_len && rec.tag_off))
      run->events.push_back("<offset on an absent text>");
  }
}

// The recorder fed text in pieces ending at the given offsets, then the rest as the final piece.
inline stream_run recorded(const std::string &text, const std::vector<size_t> &cuts,
                           int schema = ZARNEL_SCHEMA_CORE12) {
  stream_run run;
  zarnel_recorder *r = zarnel_recorder_new_ex(schema);
  size_t from = 0;
  int status = ZARNEL_OK;
  for (size_t cut : cuts) {
    status = zarnel_recorder_feed(r, text.data() + from, cut - from, 0);
    add_records(&run, r);
    from = cut;
    if (status != ZARNEL_OK) break;
  }
  if (status == ZARNEL_OK) {
    status = zarnel_recorder_feed(r, text.data() + from, text.size() - from, 1);
    add_records(&run, r);
  }
  take_failure(&run, status);
  zarnel_recorder_free(r);
  return run;
}

// The iterating parser's steps, concatenated; documents_out gets how many
// events each step gave.
inline stream_run iterated(const std::string &text, uint64_t min_window = 0,
                           std::vector<size_t> *steps_out = nullptr) {
  stream_run run;
  zarnel_iterparse *it = min_window ? zrn_iterparse_new_windowed(text.data(), text.size(), min_window)
                                    : zarnel_iterparse_new(text.data(), text.size());
  size_t count = 0;
  while (const zarnel_event *evs = zarnel_iterparse_next(it, &count)) {
    if (steps_out) steps_out->push_back(count);
    for (size_t i = 0; i < count; ++i) add_event(&run, evs[i]);
  }
  run.status = zarnel_iterparse_status(it, &run.line, &run.column);
  zarnel_iterparse_free(it);
  return run;
}
