// The fast callbacks against plain events: the same text must give the same
// store whichever way it is delivered. The engine's own fast deliveries are
// compared in suite_test; here recorded events are replayed through the
// block and scalar callbacks wherever their shapes allow, so every callback is
// proven whatever the engine offers yet.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "store_support.h"

namespace {

// One captured event together with storage for its texts. The slices in ev may point into the
// three strings beside it, so a filled record must stay where it is: copying or moving it could
// leave ev pointing at the old strings. A deque suits this, since appending at the end does not
// relocate earlier elements.
struct recorded {
  zrn_event ev;
  std::string value, anchor, tag;  // owned copies of texts outside the source
};

// Passed to record_event as the user pointer. text is borrowed and serves to tell slices of the
// source from texts held elsewhere.
struct recorder {
  const std::string *text;
  std::deque<recorded> events;
};

// Makes a slice outlast the callback. An empty slice becomes a default one, a slice lying wholly
// inside text is returned unchanged, and anything else is copied into *copy, with the result
// pointing there. Keeping source slices as they are matters because in_source events are replayed
// as pointers into the same text.
zrn_slice keep(const zrn_slice &s, std::string *copy, const std::string &text) {
  if (!s.len) return zrn_slice{};
  if (s.ptr >= text.data() && s.ptr + s.len <= text.data() + text.size()) return s;
  copy->assign(s.ptr, s.len);
  return zrn_slice{copy->data(), s.len};
}

// The record is appended before its texts are filled in, so that keep points the slices at strings
// already in their final place.
int record_event(void *user, const zrn_event *ev) noexcept {
  auto *r = static_cast<recorder *>(user);
  r->events.emplace_back();
  recorded &e = r->events.back();
  e.ev = *ev;
  e.ev.value = keep(ev->value, &e.value, *r->text);
  e.ev.anchor = keep(ev->anchor, &e.anchor, *r->text);
  e.ev.tag = keep(ev->tag, &e.tag, *r->text);
  return 0;
}

// Runs the engine with a sink whose only callback set is on_event, so that the events arrive one
// by one. Returns true when the run gives 0; *out receives whatever was recorded in either case.
// The recorded slices point into text, which must therefore outlive *out.
bool record(const std::string &text, bool compat11, std::deque<recorded> *out) {
  recorder r{&text, {}};
  zrn_engine_options options{};
  options.schema = compat11 ? &k_compat11 : &k_core12;
  options.compat = compat11;
  zrn_engine *e = zrn_engine_create(&zrn_system_allocator, &options);
  zrn_sink sink{};
  sink.on_event = record_event;
  sink.user = &r;
  int result = engine_run_impl(e, text.data(), text.size(), &sink, 1, 1);
  zrn_engine_destroy(e);
  *out = std::move(r.events);
  return result == 0;
}

// True for an untagged, unanchored plain block scalar whose value lies in the source.
bool bare_plain(const zrn_event &ev) {
  return ev.kind == ZARNEL_EVENT_SCALAR && ev.style == ZARNEL_STYLE_PLAIN && !ev.tag.len && !ev.anchor.len &&
         !ev.flow && ev.in_source;
}

// A double-quoted scalar without properties whose text is a slice of the
// source: one written without escapes, as the quoted-key slot takes it.
bool bare_double_quoted(const zrn_event &ev) {
  return ev.kind == ZARNEL_EVENT_SCALAR && ev.style == ZARNEL_STYLE_DOUBLE_QUOTED && !ev.tag.len &&
         !ev.anchor.len && !ev.flow && ev.in_source && !ev.multiline;
}

// One open collection. In a mapping, children counts keys and values separately, so an even count
// means that a key comes next and an odd one that a value does.
struct level {
  bool is_map, flow;
  uint64_t children = 0;
};

// Replays events into a store, taking each shape a block fast callback stands for.
class replayer {
 public:
  explicit replayer(zrn_dom_builder *b) : s_(b) {}

  // Offers each position to fast first and falls back to plain for a single event when fast leaves
  // used at 0. Stops at the first error and returns it; 0 means that every event was replayed.
  int run(const std::deque<recorded> &events) {
    for (size_t i = 0; i < events.size();) {
      size_t used = 0;
      int r = fast(events, i, &used);
      if (r < 0) return r;
      if (used == 0) {
        r = plain(events[i].ev);
        used = 1;
      }
      if (r != 0) return r;
      i += used;
    }
    return 0;
  }

  int taken[3] = {0, 0, 0};  // block opens, pairs, items taken by the callbacks

 private:
  // With one pair done children is 2 and a key is due; after a lone key it is 1 and the next
  // scalar is a value, which must not be mistaken for the start of a pair.
  bool block_map_key_position() const {
    return !levels_.empty() && levels_.back().is_map && !levels_.back().flow &&
           levels_.back().children % 2 == 0;
  }

  // Tries the shape that fits events[i]. A callback result of 1 means taken: levels_ is updated
  // and *used says how many events were consumed. A negative result is passed on as an error.
  // Otherwise *used stays 0 and levels_ is untouched, so plain can replay the same event.
  int fast(const std::deque<recorded> &events, size_t i, size_t *used) {
    const zrn_event &ev = events[i].ev;
    const zrn_event *next = i + 1 < events.size() ? &events[i + 1].ev : nullptr;
    if (ev.kind == ZARNEL_EVENT_MAPPING_START && !ev.flow && !ev.tag.len && !ev.anchor.len && next &&
        bare_plain(*next)) {
      int r = dom_on_block_open(s_, &next->value, 0, 0, 0);
      if (r == 1) {
        // Counted before the push, so that the new mapping is a child of its parent. Its own level
        // starts at 1 because its first key went in with it: for "a: 1" then "b: 2", the 1 goes
        // through plain, making the count 2, and b with its value can then go as a pair.
        note_child();
        levels_.push_back({true, false, 1});
        ++taken[0];
        *used = 2;
        return 0;
      }
      return r < 0 ? r : 0;
    }
    const bool quoted_key = bare_double_quoted(ev);
    if (block_map_key_position() && (bare_plain(ev) || quoted_key) && next && bare_plain(*next)) {
      zrn_block_value v{};
      v.in_source = next->in_source;
      v.value = next->value;
      v.key_quoted = quoted_key;
      int r = dom_on_block_pair(s_, &ev.value, &v, 0, 0, 0);
      if (r == 1) {
        levels_.back().children += 2;
        ++taken[1];
        *used = 2;
        return 0;
      }
      return r < 0 ? r : 0;
    }
    // Reached for a plain scalar directly inside a block sequence; one event makes one item.
    if (!levels_.empty() && !levels_.back().is_map && !levels_.back().flow && bare_plain(ev)) {
      zrn_block_value v{};
      v.in_source = ev.in_source;
      v.value = ev.value;
      int r = dom_on_block_item(s_, &v, &v.value);
      if (r == 1) {
        note_child();
        ++taken[2];
        *used = 1;
        return 0;
      }
      return r < 0 ? r : 0;
    }
    return 0;
  }

  // Replays one event without a shape callback while keeping levels_ in step, since fast relies on
  // it for the events that follow. Scalars go to dom_on_scalar, everything else to
  // zrn_dom_on_event.
  int plain(const zrn_event &ev) {
    switch (ev.kind) {
      case ZARNEL_EVENT_SEQUENCE_START:
      case ZARNEL_EVENT_MAPPING_START:
        note_child();
        levels_.push_back({ev.kind == ZARNEL_EVENT_MAPPING_START, ev.flow != 0, 0});
        break;
      case ZARNEL_EVENT_SEQUENCE_END:
      case ZARNEL_EVENT_MAPPING_END:
        levels_.pop_back();
        break;
      case ZARNEL_EVENT_SCALAR:
        note_child();
        return dom_on_scalar(s_, &ev.value, &ev.tag, &ev.anchor, ev.anchor_id, ev.tag_id, ev.style,
                             ev.implicit, ev.flow, ev.in_source);
      case ZARNEL_EVENT_ALIAS:
        // An alias fills a key or value position like any node. Uncounted, it would flip the
        // parity, and the next key would be read as a value.
        note_child();
        break;
      default:
        break;
    }
    return zrn_dom_on_event(s_, &ev);
  }

  // A root node has no open parent, so nothing is counted for it.
  void note_child() {
    if (!levels_.empty()) levels_.back().children++;
  }

  zrn_dom_builder *s_;
  std::vector<level> levels_;
};

// Builds a store from recorded events. text must be the very string they were recorded from, as
// their slices point into it. The replayer is handed back for its taken counts alone: the builder
// it points to is local and gone after the return.
store_ptr replayed_store(const std::string &text, bool compat11, const std::deque<recorded> &events,
                         replayer **out_replayer, std::unique_ptr<replayer> *keep_replayer) {
  zrn_dom_builder builder;
  EXPECT_EQ(zrn_dom_builder_init(&builder, &zrn_system_allocator), 0);
  zrn_dom *s = &builder.store;
  // Schema and source are set before the replay, and the schema choice mirrors the one in record,
  // so both sides resolve scalars under the same rules.
  s->schema = compat11 ? &k_compat11 : &k_core12;
  s->input_len = text.size();
  s->source = text.data();
  s->source_len = text.size();
  *keep_replayer = std::make_unique<replayer>(&builder);
  *out_replayer = keep_replayer->get();
  EXPECT_EQ((*out_replayer)->run(events), 0);
  return store_ptr(zrn_dom_builder_finish(&builder));
}

// Deterministic documents: nested block mappings and sequences, plain and
// quoted scalars, anchors, aliases, tags, empty values and flow collections,
// JSON-shaped or not, on one line or several.
class generator {
 public:
  explicit generator(uint64_t seed) : state_(seed) {}

  // Restarts anchor numbering but not the random state, so a second call gives a different
  // document whose aliases name its own anchors.
  std::string document() {
    std::string out;
    anchors_ = 0;
    mapping(out, 0, 0);
    return out;
  }

 private:
  // A linear congruential step. The result comes from the upper 31 bits, as the low bits of such a
  // generator repeat with short periods. bound must not be 0.
  uint32_t next(uint32_t bound) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(state_ >> 33) % bound;
  }
  // Continuation lines of a multi-line collection go deeper than its line's indentation.
  std::string flow(int col) {
    static const char *const forms[] = {"[1, 2.5, \"s\", true, null]",
                                        "{\"k\": [\"a\\tb\", {}], \"n\": -0}",
                                        "[]",
                                        "{}",
                                        "[a, b]",
                                        "{a: 1, b: [x]}",
                                        "[1, 2,]",
                                        "[\"x\", [\"y\", [3]]]",
                                        "[\"q\" , 1 ]"};
    const std::string more(static_cast<size_t>(col + 2), ' ');
    // Draws 9 and 10 give the multi-line forms; the other nine lead to a second draw among the
    // one-line forms.
    switch (next(11)) {
      case 9:
        return "[\n" + more + "1, 2]";
      case 10:
        return "{\"a\": 1,\n" + more + "\"b\": 2}";
      default:
        return forms[next(9)];
    }
  }
  std::string scalar(int col) {
    static const char *const words[] = {"alpha", "1",  "2.5", "true", "null", "~",    "yes",  "0o17",
                                        "010",   "-3", "a b", "x_1",  "off",  ".inf", "0x1F", "NO"};
    switch (next(8)) {
      case 6:
        return flow(col);
      case 7:
        return "&a" + std::to_string(++anchors_) + " " + flow(col);
      case 0:
        return "'" + std::string(words[next(16)]) + "'";
      // The escape decodes to a tab, so the value cannot be a slice of the source and exercises
      // the copied path.
      case 1:
        return "\"q\\t" + std::string(words[next(16)]) + "\"";
      case 2:
        return "&a" + std::to_string(++anchors_) + " " + words[next(16)];
      case 3:
        // Picks from 1 to anchors_, so the alias names an anchor already written; with none yet, a
        // plain word is used.
        if (anchors_) return "*a" + std::to_string(1 + next(anchors_));
        return words[next(16)];
      case 4:
        return "!!str " + std::string(words[next(16)]);
      default:
        return words[next(16)];
    }
  }
  void indent(std::string &out, int n) { out.append(static_cast<size_t>(n), ' '); }
  void value(std::string &out, int col, int depth) {
    // Past depth 4 only scalars are written, which bounds the recursion. Otherwise 3 and 4 nest a
    // collection two columns deeper, and a 2 followed by a 0 from next(3) leaves the value empty,
    // about one time in fifteen.
    uint32_t pick = depth > 4 ? 0 : next(5);
    if (pick == 3) {
      out += "\n";
      mapping(out, col + 2, depth + 1);
    } else if (pick == 4) {
      out += "\n";
      sequence(out, col + 2, depth + 1);
    } else if (pick == 2 && next(3) == 0) {
      out += "\n";
    } else {
      out += " " + scalar(col) + "\n";
    }
  }
  // Writes one to four entries. The index k is part of each key, so keys within a mapping stay
  // distinct.
  void mapping(std::string &out, int col, int depth) {
    for (uint32_t n = 1 + next(4), k = 0; k < n; ++k) {
      indent(out, col);
      // Now and then a JSON-shaped key, which the fast path builds ahead and must roll back.
      if (next(8) == 0)
        out += "[\"k" + std::to_string(k) + "\", 1]:";
      else if (next(3) == 0)
        // A double-quoted key, now and then with an escape.
        out += "\"k" + std::string(next(4) == 0 ? "\\t" : "") + std::to_string(k) + "\":";
      else
        out += "k" + std::to_string(k) + (next(4) == 0 ? " x" : "") + ":";
      value(out, col, depth);
    }
  }
  void sequence(std::string &out, int col, int depth) {
    for (uint32_t n = 1 + next(4), k = 0; k < n; ++k) {
      indent(out, col);
      out += "-";
      value(out, col, depth);
    }
  }

  uint64_t state_;
  uint32_t anchors_ = 0;
};

// False when the engine rejects the text (then there is nothing to compare).
bool expect_replay_matches(const std::string &text, bool compat11, int taken_total[3]) {
  std::deque<recorded> events;
  if (!record(text, compat11, &events)) return false;
  store_run plain = run_builder(text, false, compat11);
  EXPECT_EQ(plain.result, 0) << text;
  replayer *r = nullptr;
  std::unique_ptr<replayer> keep;
  store_ptr fast = replayed_store(text, compat11, events, &r, &keep);
  EXPECT_EQ(store_difference(*fast, *plain.store), "") << text;
  // Added up over documents, since a single one may hold none of a given shape.
  for (int i = 0; i < 3; ++i) taken_total[i] += r->taken[i];
  return true;
}

TEST(fast_callbacks, generated_documents_replayed_match_events) {
  int taken[3] = {0, 0, 0};
  int parsed = 0;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    generator g(seed);
    std::string text = g.document();
    // Every third seed gives a two-document stream, and even seeds use the compat11 schema, so
    // seed 6 covers both together.
    if (seed % 3 == 0) text += "---\n" + g.document();
    const bool compat11 = seed % 2 == 0;
    parsed += expect_replay_matches(text, compat11, taken);
    // And the engine's own fast deliveries, flow collections built ahead included.
    store_run fast = run_builder(text, true, compat11), plain = run_builder(text, false, compat11);
    EXPECT_EQ(fast.result, plain.result) << text;
    if (fast.result == 0 && plain.result == 0) {
      EXPECT_EQ(store_difference(*fast.store, *plain.store), "") << text;
    }
  }
  // Requires each generated text to parse; otherwise rejected ones would be skipped and quietly
  // shrink the comparison.
  EXPECT_EQ(parsed, 300);
  // Every callback took part, so none of them is proven by accident.
  EXPECT_GT(taken[0], 100);
  EXPECT_GT(taken[1], 100);
  EXPECT_GT(taken[2], 100);
}

TEST(fast_callbacks, suite_cases_replayed_match_events) {
  const std::string root = suite_root();
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) GTEST_SKIP() << "the YAML test suite is not at " << root;
  int taken[3] = {0, 0, 0};
  for (const auto &entry : std::filesystem::recursive_directory_iterator(root, ec)) {
    const auto dir = entry.path();
    // Only case directories with an input and no error marker are replayed.
    if (!entry.is_directory() || !std::filesystem::exists(dir / "in.yaml") ||
        std::filesystem::exists(dir / "error"))
      continue;
    // Binary mode keeps line endings as they are in the file.
    std::ifstream in(dir / "in.yaml", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    expect_replay_matches(text, false, taken);
  }
  EXPECT_GT(taken[1], 0);
}

}  // namespace
