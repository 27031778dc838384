// Runs the engine over a text and records what it delivered, in a compact
// notation close to the test suite's: "+MAP", "=VAL &a <tag> :text", "=ALI *a".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "core/error.h"
#include "engine/engine.h"

struct recorded_event {
  zrn_event event;  // slices point into the text or the engine's pool; valid until the next run
  std::string line;
};

inline std::string escape_value(const char *p, uint32_t n) {
  std::string out;
  for (uint32_t i = 0; i < n; ++i) {
    char c = p[i];
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\')
      out += "\\\\";
    else if (c == '\0')
      out += "\\0";
    else
      out += c;
  }
  return out;
}

inline std::string event_line(const zrn_event &ev) {
  std::string props;
  if (ev.anchor.len) props += " &" + std::string(ev.anchor.ptr, ev.anchor.len);
  if (ev.tag.len) props += " <" + std::string(ev.tag.ptr, ev.tag.len) + ">";
  switch (ev.kind) {
    case ZARNEL_EVENT_STREAM_START:
      return "+STR";
    case ZARNEL_EVENT_STREAM_END:
      return "-STR";
    case ZARNEL_EVENT_DOCUMENT_START:
      return ev.style ? "+DOC ---" : "+DOC";
    case ZARNEL_EVENT_DOCUMENT_END:
      return ev.style ? "-DOC ..." : "-DOC";
    case ZARNEL_EVENT_MAPPING_START:
      return (ev.flow ? "+MAP {}" : "+MAP") + props;
    case ZARNEL_EVENT_MAPPING_END:
      return "-MAP";
    case ZARNEL_EVENT_SEQUENCE_START:
      return (ev.flow ? "+SEQ []" : "+SEQ") + props;
    case ZARNEL_EVENT_SEQUENCE_END:
      return "-SEQ";
    case ZARNEL_EVENT_ALIAS:
      return "=ALI *" + std::string(ev.value.ptr, ev.value.len);
    case ZARNEL_EVENT_SCALAR: {
      static const char k_marks[] = {':', ':', '\'', '"', '|', '>'};
      char mark = ev.style < sizeof k_marks ? k_marks[ev.style] : '?';
      return "=VAL" + props + " " + mark + escape_value(ev.value.ptr, ev.value.len);
    }
    default:
      return "?";
  }
}

// Engine options of a test run: a nesting limit, and the general path
// alone for a reference run.
inline zrn_engine_options test_options(int depth_limit = ZRN_NESTING_MAX, bool reference = false) {
  zrn_engine_options o{};
  o.depth_limit = depth_limit;
  o.general_only = reference;
  return o;
}

class engine_harness {
 public:
  explicit engine_harness(const zrn_allocator *alloc = &zrn_system_allocator,
                          const zrn_engine_options &options = {})
      : engine_(zrn_engine_create(alloc, &options)) {}
  explicit engine_harness(const zrn_engine_options &options)
      : engine_harness(&zrn_system_allocator, options) {}
  ~engine_harness() { zrn_engine_destroy(engine_); }
  engine_harness(const engine_harness &) = delete;
  engine_harness &operator=(const engine_harness &) = delete;

  zrn_engine *engine() { return engine_; }
  // What the run's sink states it reads (ZRN_NEED_* bits).
  void set_needs(uint8_t needs) { needs_ = needs; }

  // The run's result: 0, -1 (engine error) or -2 (stopped).
  int run(const std::string &text, int stop_after = -1) {
    text_ = text;
    events_.clear();
    stop_after_ = stop_after;
    zrn_sink sink{};
    sink.needs = needs_;
    sink.on_event = &engine_harness::on_event;
    sink.user = this;
    return engine_run_impl(engine_, text_.data(), text_.size(), &sink, 1, 1);
  }

  // Events without the stream and document events, one line each, joined by '|'.
  std::string body() const {
    std::string out;
    for (const auto &r : events_) {
      uint32_t k = r.event.kind;
      if (k <= ZARNEL_EVENT_DOCUMENT_END) continue;
      if (!out.empty()) out += '|';
      out += r.line;
    }
    return out;
  }

  // Every event, one line each, joined by '|'.
  std::string all() const {
    std::string out;
    for (const auto &r : events_) {
      if (!out.empty()) out += '|';
      out += r.line;
    }
    return out;
  }

  const std::vector<recorded_event> &events() const { return events_; }
  const zrn_error &error() const { return *zrn_engine_failure(engine_); }
  // The first scalar whose value equals text, or null.
  const zrn_event *scalar(const std::string &value) const {
    for (const auto &r : events_)
      if (r.event.kind == ZARNEL_EVENT_SCALAR && std::string(r.event.value.ptr, r.event.value.len) == value)
        return &r.event;
    return nullptr;
  }

 private:
  static int on_event(void *user, const zrn_event *ev) noexcept {
    auto *self = static_cast<engine_harness *>(user);
    self->events_.push_back(recorded_event{*ev, event_line(*ev)});
    return self->stop_after_ >= 0 && static_cast<int>(self->events_.size()) >= self->stop_after_;
  }

  zrn_engine *engine_;
  std::string text_;
  std::vector<recorded_event> events_;
  int stop_after_ = -1;
  uint8_t needs_ = ZRN_NEED_ALL;
};

// Parses text once and gives the body, or "error C at L:C" for a failed run.
inline std::string parse_body(const std::string &text, int depth_limit = ZRN_NESTING_MAX) {
  engine_harness h(test_options(depth_limit));
  int r = h.run(text);
  if (r == 0) return h.body();
  return "error " + std::to_string(h.error().code) + " at " + std::to_string(h.error().line) + ":" +
         std::to_string(h.error().column);
}
