// A sink offering every fast slot that expands what it is handed back into
// event lines, and a plain sink, for proving the fast paths equal the general ones.
#pragma once

#include <string>
#include <vector>

#include "core/pool.h"
#include "engine/engine.h"
#include "engine_harness.h"
#include "json/json_walk.h"

// Expands an engine run into text lines so that fast and general paths can be compared as strings.
// In expanding_sink, run() drives one engine with a sink whose callbacks find the object through
// the user pointer; plain events, scalars and block callbacks append to the record at once. A flow
// collection built by the sink waits in a separate list and joins the record only on commit, so a
// rollback leaves no trace. plain_run() gives the reference lines for the same text through the
// ordinary harness.
struct run_record {
  int result = 0;
  std::vector<std::string> lines;
};

// What the sink answers to on_flow_build.
enum class flow_mode { build, walk_by_engine, decline };

// The constructor stores this in sink_.user, so a copied object would hand the engine a pointer to
// the original; copying is therefore deleted.
class expanding_sink {
 public:
  explicit expanding_sink(flow_mode mode) : mode_(mode), pool_(zrn_pool_create(&zrn_system_allocator)) {
    sink_.on_event = on_event;
    sink_.user = this;
    sink_.on_flow_build = on_flow_build;
    sink_.on_flow_commit = on_flow_commit;
    sink_.on_flow_rollback = on_flow_rollback;
    sink_.on_block_pair = on_block_pair;
    sink_.needs = ZRN_NEED_ALL | ZRN_NEED_QUOTED_PAIRS;
    sink_.on_block_open = on_block_open;
    sink_.on_block_item = on_block_item;
    sink_.on_scalar = on_scalar;
  }
  // Unescaped texts are made in this pool during runs and released only here, not between runs.
  ~expanding_sink() { zrn_pool_destroy(pool_); }
  expanding_sink(const expanding_sink &) = delete;
  expanding_sink &operator=(const expanding_sink &) = delete;

  run_record run(const std::string &text, int depth_limit = ZRN_NESTING_MAX) {
    const zrn_engine_options options = test_options(depth_limit);
    zrn_engine *e = zrn_engine_create(&zrn_system_allocator, &options);
    rec_ = run_record{};
    // A build that gave up midway can leave lines here, so they are dropped before the next run.
    pending_.clear();
    rec_.result = engine_run_impl(e, text.data(), text.size(), &sink_, 1, 1);
    zrn_engine_destroy(e);
    return rec_;
  }

  // Neither counter is reset by run(): on a reused sink they add up over all its runs.
  int fast_calls = 0;   // block callbacks and on_scalar that were taken
  int flow_builds = 0;  // collections built by the sink and committed

 private:
  static expanding_sink *self(void *u) { return static_cast<expanding_sink *>(u); }

  // Goes through event_line like on_event does, so both paths share one format. Event fields not
  // set here stay zero.
  static std::string scalar_line(const zrn_slice &value, const zrn_slice &anchor, const zrn_slice &tag,
                                 unsigned style) {
    zrn_event ev{};
    ev.kind = ZARNEL_EVENT_SCALAR;
    ev.value = value;
    ev.anchor = anchor;
    ev.tag = tag;
    ev.style = static_cast<uint8_t>(style);
    return event_line(ev);
  }

  static std::string value_line(const zrn_block_value &v) {
    return scalar_line(v.value, zrn_slice{}, zrn_slice{}, ZARNEL_STYLE_PLAIN);
  }

  static int on_event(void *u, const zrn_event *ev) noexcept {
    self(u)->rec_.lines.push_back(event_line(*ev));
    return 0;
  }
  // The engine passes the tag before the anchor, while scalar_line takes the anchor first;
  // swapping them would compile and give wrong lines.
  static int on_scalar(void *u, const zrn_slice *value, const zrn_slice *tag, const zrn_slice *anchor,
                       unsigned, unsigned, unsigned style, unsigned, unsigned, unsigned) noexcept {
    self(u)->fast_calls++;
    self(u)->rec_.lines.push_back(scalar_line(*value, *anchor, *tag, style));
    return 0;
  }
  // One call stands for two events, the mapping's start and its first key. The value and the
  // mapping's end arrive through later callbacks.
  static int on_block_open(void *u, const zrn_slice *key, unsigned, unsigned, uint64_t) noexcept {
    self(u)->fast_calls++;
    self(u)->rec_.lines.push_back("+MAP");
    self(u)->rec_.lines.push_back(scalar_line(*key, zrn_slice{}, zrn_slice{}, ZARNEL_STYLE_PLAIN));
    return 1;
  }
  // Only the key can be quoted here; the value is written as plain.
  static int on_block_pair(void *u, const zrn_slice *key, const zrn_block_value *value, unsigned, unsigned,
                           unsigned) noexcept {
    self(u)->fast_calls++;
    self(u)->rec_.lines.push_back(scalar_line(
        *key, zrn_slice{}, zrn_slice{}, value->key_quoted ? ZARNEL_STYLE_DOUBLE_QUOTED : ZARNEL_STYLE_PLAIN));
    self(u)->rec_.lines.push_back(value_line(*value));
    return 1;
  }
  static int on_block_item(void *u, const zrn_block_value *item, const zrn_slice *) noexcept {
    self(u)->fast_calls++;
    self(u)->rec_.lines.push_back(value_line(*item));
    return 1;
  }

  // Builds the collection from the JSON walker into pending lines.
  static int on_flow_build(void *u, const char *text, uint64_t start, uint64_t size, unsigned, uint64_t,
                           zrn_slice anchor, zrn_slice tag, unsigned, int depth_limit,
                           uint64_t *end) noexcept {
    expanding_sink *s = self(u);
    // Both early answers leave pending_ and *end untouched.
    if (s->mode_ == flow_mode::decline) return 0;
    if (s->mode_ == flow_mode::walk_by_engine) return 2;
    zrn_json_walker w;
    if (!zrn_json_walk_begin(&w, text, size, start, depth_limit, 0)) return 0;
    s->pending_.clear();
    zrn_event root{};
    // The root's start is made by hand because only it carries the anchor and tag; events from the
    // walker have neither.
    root.kind = text[start] == '{' ? ZARNEL_EVENT_MAPPING_START : ZARNEL_EVENT_SEQUENCE_START;
    root.flow = 1;
    root.anchor = anchor;
    root.tag = tag;
    s->pending_.push_back(event_line(root));
    zrn_json_token t;
    for (;;) {
      int step = zrn_json_walk_next(&w, &t);
      // Lines gathered so far may stay in pending_, which does no harm: the next build clears them
      // and only a commit copies them out.
      if (step == 2) return 0;
      zrn_event ev{};
      switch (t.type) {
        case '[':
        case '{':
          ev.kind = t.type == '{' ? ZARNEL_EVENT_MAPPING_START : ZARNEL_EVENT_SEQUENCE_START;
          ev.flow = 1;
          break;
        case ']':
        case '}':
          ev.kind = t.type == '}' ? ZARNEL_EVENT_MAPPING_END : ZARNEL_EVENT_SEQUENCE_END;
          break;
        case '"': {
          ev.kind = ZARNEL_EVENT_SCALAR;
          ev.style = ZARNEL_STYLE_DOUBLE_QUOTED;
          zrn_textbuf out = zrn_textbuf_make(s->pool_);
          uint64_t bad = 0;
          // The token's range includes its quotes and its end is exclusive: a token from 5 to 9
          // has its body from 6 to 8. A nonzero result gives up the build.
          if (finish_double_body(text, static_cast<uint32_t>(t.start + 1), static_cast<uint32_t>(t.end - 1),
                                 0, &out, &bad))
            return 0;
          ev.value = zrn_slice{out.data, static_cast<uint32_t>(out.len)};
          break;
        }
        default:
          ev.kind = ZARNEL_EVENT_SCALAR;
          ev.style = ZARNEL_STYLE_PLAIN;
          ev.value = zrn_slice{text + t.start, static_cast<uint32_t>(t.end - t.start)};
          break;
      }
      s->pending_.push_back(event_line(ev));
      // Step 1 comes with the last token, so its event has to be pushed before leaving the loop.
      if (step == 1) break;
    }
    *end = w.root_end;
    return 1;
  }
  // Counting here rather than in on_flow_build keeps rolled back collections out of flow_builds.
  static int on_flow_commit(void *u) noexcept {
    expanding_sink *s = self(u);
    s->flow_builds++;
    s->rec_.lines.insert(s->rec_.lines.end(), s->pending_.begin(), s->pending_.end());
    s->pending_.clear();
    return 1;
  }
  static void on_flow_rollback(void *u) noexcept { self(u)->pending_.clear(); }

  flow_mode mode_;
  zrn_pool *pool_;
  zrn_sink sink_{};
  run_record rec_;
  std::vector<std::string> pending_;
};

// The events of a sink with no fast slot, as lines.
inline run_record plain_run(const std::string &text, int depth_limit = ZRN_NESTING_MAX) {
  engine_harness h(test_options(depth_limit, true));
  run_record rec;
  rec.result = h.run(text);
  for (const auto &r : h.events()) rec.lines.push_back(r.line);
  return rec;
}
