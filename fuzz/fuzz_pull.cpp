// The pull parser and the push parser side by side on arbitrary text: any
// difference in the events, their texts and start positions, or in the
// outcome and its error position, traps. The first byte chooses whether the
// iterating parser and the recorder (fed in two pieces split where the
// second byte says) are held to the same as well. An ill-formed text fails
// before its first event, so a recorder, which parses the documents that
// are complete before the fault arrives (and may find an error in them
// first), is then only held to failing. Every road's events must form a
// well-formed stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "event_checks.h"
#include "vozarezaz.h"

namespace {

struct seen {
  int kind, style, flow, explicit_, implicit;
  std::string value, anchor, tag;
  bool value_null, anchor_null, tag_null;
  uint32_t line, column;
  bool operator==(const seen &) const = default;
};

std::string text_of(const char *p, uint64_t n) {
  if (n && !p) __builtin_trap();
  return p ? std::string(p, n) : std::string();
}

seen seen_of(const zarnel_event &ev) {
  return seen{ev.kind,
              ev.style,
              ev.flow,
              ev.explicit_,
              ev.implicit,
              text_of(ev.value, ev.value_len),
              text_of(ev.anchor, ev.anchor_len),
              text_of(ev.tag, ev.tag_len),
              ev.value == nullptr,
              ev.anchor == nullptr,
              ev.tag == nullptr,
              ev.start_line,
              ev.start_column};
}

struct outcome {
  std::vector<seen> events;
  int status = ZARNEL_OK;  // set by push only
  bool failed = false;
  unsigned line = 0, column = 0;
};

void take_error(outcome *o) {
  o->failed = true;
  zarnel_last_error(&o->line, &o->column);
}

outcome push(const char *data, size_t len) {
  outcome o;
  auto collect = [](void *user, const zarnel_event *ev) {
    static_cast<outcome *>(user)->events.push_back(seen_of(*ev));
    return 0;
  };
  o.status = zarnel_push_parse(data, len, collect, &o);
  if (o.status != ZARNEL_OK) take_error(&o);
  return o;
}

outcome pull(const char *data, size_t len) {
  outcome o;
  zarnel_pull *p = zarnel_pull_new(data, len);
  if (!p) __builtin_trap();
  while (const zarnel_event *ev = zarnel_pull_next(p)) {
    if (ev->end_line < ev->start_line) __builtin_trap();
    o.events.push_back(seen_of(*ev));
  }
  o.failed = zarnel_pull_status(p, &o.line, &o.column) != ZARNEL_OK;
  zarnel_pull_free(p);
  return o;
}

outcome iterate(const char *data, size_t len) {
  outcome o;
  zarnel_iterparse *it = zarnel_iterparse_new(data, len);
  if (!it) __builtin_trap();
  size_t count = 0;
  while (const zarnel_event *evs = zarnel_iterparse_next(it, &count))
    for (size_t i = 0; i < count; ++i) o.events.push_back(seen_of(evs[i]));
  o.failed = zarnel_iterparse_status(it, &o.line, &o.column) != ZARNEL_OK;
  zarnel_iterparse_free(it);
  return o;
}

void add_records(outcome *o, const zarnel_recorder *r) {
  size_t count = 0, arena_len = 0;
  const zrn_rec *recs = zarnel_recorder_records(r, &count);
  const char *arena = zarnel_recorder_arena(r, &arena_len);
  for (size_t i = 0; i < count; ++i) {
    const zrn_rec &rec = recs[i];
    for (uint64_t end : {uint64_t{rec.value_off} + rec.value_len, uint64_t{rec.anchor_off} + rec.anchor_len,
                         uint64_t{rec.tag_off} + rec.tag_len})
      if (end > arena_len) __builtin_trap();
    zarnel_event ev{};
    ev.kind = rec.kind;
    ev.style = rec.style;
    ev.flow = rec.flags & 1;
    ev.explicit_ = (rec.flags >> 1) & 1;
    ev.implicit = (rec.flags >> 2) & 1;
    ev.value = rec.value_len ? arena + rec.value_off : nullptr;
    ev.value_len = rec.value_len;
    ev.anchor = rec.anchor_len ? arena + rec.anchor_off : nullptr;
    ev.anchor_len = rec.anchor_len;
    ev.tag = rec.tag_len ? arena + rec.tag_off : nullptr;
    ev.tag_len = rec.tag_len;
    ev.start_line = rec.start_line;
    ev.start_column = rec.start_column;
    o->events.push_back(seen_of(ev));
  }
}

outcome record(const char *data, size_t len, size_t cut) {
  outcome o;
  zarnel_recorder *r = zarnel_recorder_new();
  if (!r) __builtin_trap();
  int status = zarnel_recorder_feed(r, data, cut, 0);
  add_records(&o, r);
  if (status == ZARNEL_OK) {
    status = zarnel_recorder_feed(r, data + cut, len - cut, 1);
    add_records(&o, r);
  }
  if (status != ZARNEL_OK) take_error(&o);
  zarnel_recorder_free(r);
  return o;
}

void check_stream(const outcome &o) {
  event_checker checker;
  for (const seen &ev : o.events) checker.take(ev.kind);
  checker.finish(!o.failed);
}

void same(const outcome &a, const outcome &b) {
  if (a.events != b.events || a.failed != b.failed) __builtin_trap();
  if (a.failed && (a.line != b.line || a.column != b.column)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  if (size < 2) return 0;
  const unsigned options = bytes[0];
  const char *text = reinterpret_cast<const char *>(bytes + 2);
  const size_t len = size - 2;
  const outcome reference = push(text, len);
  check_stream(reference);
  same(pull(text, len), reference);
  if (options & 1) same(iterate(text, len), reference);
  if (options & 2) {
    const outcome recorded = record(text, len, len ? bytes[1] % (len + 1) : 0);
    check_stream(recorded);
    if (reference.status != ZARNEL_ERR_ENCODING)
      same(recorded, reference);
    else if (!recorded.failed || !reference.failed)
      __builtin_trap();
  }
  return 0;
}
