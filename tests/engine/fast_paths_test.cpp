// Every fast path equals its general twin: the block and scalar fast
// callbacks, the sink's build of JSON-shaped collections and the engine's
// own walk of them give exactly the events of the general parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/push.h"
#include "engine_harness.h"
#include "fast_sink.h"
#include "pair_edges.h"
#include "suite_texts.h"
#include "vozarezaz.h"

namespace {

// Block YAML of every line form the shortcut knows, with flow values of many sizes.
std::string generated_document(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  static const char *const k_values[] = {"plain", "two words", "12", "-3.5", "true", "~", "a:b", "x # note"};
  static const char *const k_flows[] = {"[1, 2, 3]",
                                        "{\"a\": 1, \"b\": [true, false, null]}",
                                        "[\"a\\tb\", \"\\u00e9\", {\"k\": \"v\"}, [], {}]",
                                        "[a, b: c, {d: e}]",
                                        "{\"key\": \"value\", \"n\": -12.5e3, \"list\": [1, 2, 3, 4, 5, 6]}",
                                        "[\n   1,\n   2\n  ]"};
  std::string out;
  int anchors = 0;
  std::vector<int> indents{0};
  for (int line = 0; line < 60; ++line) {
    int indent = indents.back();
    std::string pad(static_cast<size_t>(indent), ' ');
    switch (pick(9)) {
      case 0:
        out += pad + "k" + std::to_string(line) + ":\n";
        indents.push_back(indent + 2);
        break;
      case 1:
        out += pad + "s" + std::to_string(line) + ":\n" + pad + "- " + k_values[pick(8)] + "\n" + pad + "- " +
               k_flows[pick(6)] + "\n";
        break;
      case 2:
        out += pad + "a" + std::to_string(line) + ": &n" + std::to_string(++anchors) + " " +
               k_values[pick(7)] + "\n";
        break;
      case 3:
        if (anchors)
          out += pad + "r" + std::to_string(line) + ": *n" + std::to_string(1 + pick(anchors)) + "\n";
        break;
      case 4:
        out += pad + "f" + std::to_string(line) + ": " + k_flows[pick(6)] + "\n";
        break;
      case 5:
        out += pad + "m" + std::to_string(line) + ": first\n" + pad + "  continued\n";
        break;
      case 6:
        if (indents.size() > 1) indents.pop_back();
        break;
      default:
        // Keys plain or double-quoted.
        out += pad + (pick(2) ? "v" + std::to_string(line) : "\"q " + std::to_string(line) + "\"") + ": " +
               k_values[pick(8)] + "\n";
        break;
    }
  }
  return out;
}

// Block collections nested in one another and left one or more levels at a
// time: dashes and keys alone on their lines, sequences at their key's
// column, scalars and flow values, blank and comment lines between.
std::string nested_document(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  static const char *const k_values[] = {"1", "-65.5", "two words", "\"q\"", "'s'", "[1, 2]", "{}", "x # c"};
  const std::string brk = seed % 4 == 0 ? "\r\n" : "\n";
  struct level {
    size_t indent;
    bool map;
  };
  std::vector<level> open{{0, seed % 2 == 0}};
  std::string out;
  for (int line = 0; line < 80; ++line) {
    const level top = open.back();
    const std::string pad(top.indent, ' '), name = std::to_string(line);
    const std::string lead = !top.map ? "-" : pick(2) ? "k" + name + ":" : "\"k" + name + "\":";
    switch (pick(6)) {
      case 0: {
        const bool map = pick(2);
        const bool at_key = top.map && !map && pick(3) == 0;
        out += pad + lead + brk;
        open.push_back({at_key ? top.indent : top.indent + 2 + 2 * pick(2), map});
        break;
      }
      case 1:
        for (unsigned n = 1 + pick(3); n-- && open.size() > 1;) open.pop_back();
        break;
      case 2:
        out += pick(2) ? brk : pad + "# c" + brk;
        break;
      default:
        out += pad + lead + " " + k_values[pick(8)] + brk;
        break;
    }
  }
  return out;
}

void expect_same(const std::string &text) {
  const run_record plain = plain_run(text);
  for (flow_mode mode : {flow_mode::build, flow_mode::walk_by_engine, flow_mode::decline}) {
    expanding_sink fast(mode);
    const run_record got = fast.run(text);
    ASSERT_EQ(got.result, plain.result) << text;
    ASSERT_EQ(got.lines, plain.lines) << text;
  }
}

TEST(FastSlots, ExpandedFastCallbacksGiveThePlainEventsOverTheSuite) {
  const std::vector<std::string> texts = suite_texts();
  if (texts.empty()) GTEST_SKIP() << "yaml-test-suite not found under " VOZAREZAZ_TESTDATA;
  for (const std::string &text : texts) expect_same(text);
}

TEST(FastSlots, ExpandedFastCallbacksGiveThePlainEventsAtThePairEdges) {
  for (const std::string &text : pair_edge_texts()) expect_same(text);
}

// A collection past the nesting limit fails before a fast slot is offered
// any of it: the events up to the failure are the plain ones.
TEST(FastSlots, NestingLimitFailsBeforeAnySlotIsOffered) {
  const char *const texts[] = {
      "a:\n b:\n  c:\n   d: 1\n",
      ":\n :\n  x:\n",
      "- - - - x\n",
      "-\n -\n  - x\n",
      "a:\n - b:\n   - c\n",
      "k: [[[1]]]\n",
      "k: {a: {b: {c: 1}}}\n",
      "\"q\":\n  \"r\":\n    \"s\": 1\n",
      // Values below dashes and keys that follow plain entries nest no deeper
      // than on the general path.
      "-\n  - a\n  -\n    - b\n",
      "-\n  -\n    - a\n    -\n      - b\n",
      "-\n  -\n    - a\n    -\n      b\n",
      "k:\n  l:\n    m: 1\n  n:\n    o: 2\n",
      "k:\n  a: 1\n  n:\n    v\n",
  };
  for (const char *text : texts) {
    for (int limit = 1; limit <= 4; ++limit) {
      const run_record plain = plain_run(text, limit);
      for (flow_mode mode : {flow_mode::decline, flow_mode::build}) {
        expanding_sink sink(mode);
        const run_record fast = sink.run(text, limit);
        EXPECT_EQ(fast.result, plain.result) << text << " limit " << limit;
        EXPECT_EQ(fast.lines, plain.lines) << text << " limit " << limit;
      }
    }
  }
}

TEST(FastSlots, ExpandedFastCallbacksGiveThePlainEventsOverGeneratedDocuments) {
  int fast = 0, built = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    const std::string text = generated_document(seed);
    expect_same(text);
    expanding_sink sink(flow_mode::build);
    sink.run(text);
    fast += sink.fast_calls;
    built += sink.flow_builds;
  }
  // The fast slots were really used, not declined.
  EXPECT_GT(fast, 1000);
  EXPECT_GT(built, 100);
}

// The push parser takes one-line pairs and JSON-shaped collections whole and
// writes their public events itself; every event must still carry the kind,
// texts, style, flags and start of the engine's own event.
std::string described(int kind, int style, int flow, int implicit, const char *value, uint64_t value_len,
                      const char *anchor, uint64_t anchor_len, const char *tag, uint64_t tag_len,
                      uint32_t line, uint32_t column) {
  auto text = [](const char *p, uint64_t n) { return n ? std::string(p, n) : std::string(); };
  bool scalar = kind == ZARNEL_EVENT_SCALAR;
  return std::to_string(kind) + " " + std::to_string(scalar ? style : 0) + (flow ? " flow" : "") +
         (scalar && implicit ? " implicit" : "") + " [" + text(value, value_len) + "] &" +
         text(anchor, anchor_len) + " <" + text(tag, tag_len) + "> " + std::to_string(line) + ":" +
         std::to_string(column);
}

int describe_public(void *user, const zarnel_event *ev) {
  static_cast<std::vector<std::string> *>(user)->push_back(
      described(ev->kind, ev->style, ev->flow, ev->implicit, ev->value, ev->value_len, ev->anchor,
                ev->anchor_len, ev->tag, ev->tag_len, ev->start_line, ev->start_column));
  return 0;
}

void expect_push_equals_engine(const std::string &text, int depth_limit = ZRN_NESTING_MAX) {
  engine_harness h(test_options(depth_limit, true));
  int engine_result = h.run(text);
  std::vector<std::string> want;
  for (const recorded_event &r : h.events()) {
    const zrn_event &ev = r.event;
    want.push_back(described(static_cast<int>(ev.kind), ev.style, ev.flow, ev.implicit, ev.value.ptr,
                             ev.value.len, ev.anchor.ptr, ev.anchor.len, ev.tag.ptr, ev.tag.len,
                             ev.start_line, ev.start_column));
  }
  std::vector<std::string> got;
  int push_result = zrn_push_parse_limited(&zrn_system_allocator, text.data(), text.size(), describe_public,
                                           &got, depth_limit);
  ASSERT_EQ(push_result == ZARNEL_OK, engine_result == 0) << text;
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  ASSERT_EQ(i, want.size()) << "event " << i << ": push " << (i < got.size() ? got[i] : "none") << ", engine "
                            << want[i] << "\n"
                            << text;
  ASSERT_EQ(got.size(), want.size()) << text;
  if (push_result == ZARNEL_OK) return;
  unsigned line = 0, column = 0;
  zarnel_last_error(&line, &column);
  ASSERT_EQ(line, h.error().line) << text;
  ASSERT_EQ(column, h.error().column) << text;
}

TEST(PushPairs, PushEventsEqualTheEnginesOwnOverTheSuiteAndGeneratedDocuments) {
  for (unsigned seed = 1; seed <= 200; ++seed) expect_push_equals_engine(generated_document(seed));
  for (const std::string &text : pair_edge_texts()) expect_push_equals_engine(text);
  // Pairs whose values run over later lines, carry anchors or are aliases.
  for (const char *text : {"a: one\n  two\nb: &x v\nc: *x\n", "- k: v\n  l: w\n    more\n", "x: y\n..."})
    expect_push_equals_engine(text);
  // Flow entries of every form as block values, where nothing is held: keys
  // of single pairs with properties, empty, quoted, aliased or over lines.
  for (const char *text :
       {"k: [a, &x b: c, !t : d, *x : e, 'q': f, [g]: h, {i: j}]\n",
        "k: [&y , ? l : m, : n, o\n  p, \"r\":s]\n",
        "- {a, b: , &z c: *z, ? d}\n- [long plain scalar running past the short scan, t]\n"}) {
    ASSERT_EQ(parse_body(text).find("error"), std::string::npos) << text;
    expect_push_equals_engine(text);
  }
  for (const std::string &text : suite_texts()) expect_push_equals_engine(text);
}

// A sink that is offered every one-line pair and plain item and declines
// them gets their events as the general parser makes them, positions included.
struct declining_sink {
  std::vector<std::string> events;
  static int on_event(void *u, const zrn_event *ev) noexcept;
  static int on_block_pair(void *, const zrn_slice *, const zrn_block_value *, unsigned, unsigned,
                           unsigned) noexcept {
    return 0;
  }
  static int on_block_item(void *, const zrn_block_value *, const zrn_slice *) noexcept { return 0; }
};

std::string positioned(const zrn_event &ev) {
  return event_line(ev) + " " + std::to_string(ev.start_line) + ":" + std::to_string(ev.start_column) + "-" +
         std::to_string(ev.end_line) + ":" + std::to_string(ev.end_column);
}

int declining_sink::on_event(void *u, const zrn_event *ev) noexcept {
  static_cast<declining_sink *>(u)->events.push_back(positioned(*ev));
  return 0;
}

// Pairs and items declined by the sink, and quick lines read for a sink with no fast
// slot, against the general parser's events with their start and end.
TEST(FastSlots, DeclinedPairsItemsAndQuickLinesGiveTheGeneralEventsAndPositions) {
  std::vector<std::string> texts = pair_edge_texts();
  for (unsigned seed = 1; seed <= 60; ++seed) texts.push_back(generated_document(seed));
  for (unsigned seed = 1; seed <= 200; ++seed) texts.push_back(nested_document(seed));
  for (const std::string &text : texts) {
    engine_harness h(test_options(ZRN_NESTING_MAX, true));
    int want_result = h.run(text);
    std::vector<std::string> want;
    for (const recorded_event &r : h.events()) want.push_back(positioned(r.event));
    engine_harness quick;
    ASSERT_EQ(quick.run(text), want_result) << text;
    std::vector<std::string> quick_events;
    for (const recorded_event &r : quick.events()) quick_events.push_back(positioned(r.event));
    ASSERT_EQ(quick_events, want) << text;
    ASSERT_EQ(quick.error().line, h.error().line) << text;
    ASSERT_EQ(quick.error().column, h.error().column) << text;
    declining_sink d;
    zrn_sink sink{};
    sink.on_event = declining_sink::on_event;
    sink.needs = ZRN_NEED_ALL | ZRN_NEED_QUOTED_PAIRS;
    sink.on_block_pair = declining_sink::on_block_pair;
    sink.on_block_item = declining_sink::on_block_item;
    sink.user = &d;
    zrn_engine *e = zrn_engine_create(&zrn_system_allocator);
    int got_result = engine_run_impl(e, text.data(), text.size(), &sink, 1, 1);
    zrn_engine_destroy(e);
    ASSERT_EQ(got_result, want_result) << text;
    ASSERT_EQ(d.events, want) << text;
  }
}

// JSON-shaped collections: the engine's walk against the general parser.

std::string json_of_size(size_t target, unsigned seed, bool multiline) {
  std::mt19937 rng(seed);
  static const char *const k_atoms[] = {
      // numbers and literals
      "1", "-2.5", "3e4", "0", "-0", "-17", "1024", "0.5", "true", "false", "null",
      // strings shorter and longer than eight bytes, escaped or not, and collections
      "\"s\"", "\"e\\n\\u0041\"", "\"\xC3\xA9\"", "\"eight by\"", "\"longer than eight\"",
      "\"tab\\tat nine\"", "[]", "{}"};
  std::string out = seed % 2 ? "{" : "[";
  const std::string sep = multiline ? ",\n   " : ", ";
  bool object = out[0] == '{';
  size_t n = 0;
  while (out.size() + 12 < target) {
    if (n++) out += sep;
    if (object) out += "\"k" + std::to_string(n) + "\": ";
    out += k_atoms[rng() % (sizeof k_atoms / sizeof *k_atoms)];
  }
  while (out.size() + 1 < target) out += ' ';
  out += object ? "}" : "]";
  return out;
}

struct json_placement {
  const char *before;
  const char *after;
};

constexpr json_placement k_placements[] = {
    {"", "\n"}, {"k: ", "\n"}, {"- ", "\n"}, {"a:\n  b: ", "\n  c: 1\n"}, {"- - ", "\n"}, {"&x !t ", "\n"}};

std::string full_event(const zrn_event &ev) {
  return event_line(ev) + " " + std::to_string(ev.tag_id) + std::to_string(ev.in_source) +
         std::to_string(ev.implicit) + std::to_string(ev.multiline) + " " + std::to_string(ev.start_line) +
         ":" + std::to_string(ev.start_column) + "-" + std::to_string(ev.end_line) + ":" +
         std::to_string(ev.end_column);
}

// Gives both runs the same sink kind: one whose tag ids the engine settles,
// or one that reads none (as the pull parser), to which the walked
// collection's events go straight.
void read_tag_ids(engine_harness &a, engine_harness &b, bool read) {
  const uint8_t needs = read ? ZRN_NEED_ALL : ZRN_NEED_START_POSITIONS | ZRN_NEED_END_POSITIONS;
  a.set_needs(needs);
  b.set_needs(needs);
}

// Index of the end event of the first flow collection.
size_t root_flow_end(const std::vector<recorded_event> &events) {
  int depth = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    uint32_t k = events[i].event.kind;
    if ((k == ZARNEL_EVENT_SEQUENCE_START || k == ZARNEL_EVENT_MAPPING_START) &&
        (depth || events[i].event.flow))
      ++depth;
    if ((k == ZARNEL_EVENT_SEQUENCE_END || k == ZARNEL_EVENT_MAPPING_END) && depth && --depth == 0) return i;
  }
  return events.size();
}

TEST(JsonShaped, EngineWalkEqualsTheGeneralParserAroundTheThresholds) {
  int built = 0, offered = 0;
  for (size_t target : {20, 23, 24, 25, 30, 250, 255, 256, 257, 262}) {
    for (unsigned seed = 0; seed < 8; ++seed) {
      for (bool multiline : {false, true}) {
        const std::string json = json_of_size(target, seed, multiline);
        for (const json_placement &p : k_placements) {
          const std::string text = p.before + json + p.after;
          // A comment inside the collection keeps it from the JSON-shaped path;
          // it moves the closing bracket to a line of its own.
          std::string general = json;
          general.insert(general.size() - 1, " # c\n   ");
          const std::string general_text = p.before + general + p.after;
          engine_harness fast, slow;
          read_tag_ids(fast, slow, seed % 4 < 2);
          ASSERT_EQ(fast.run(text), 0) << text;
          ASSERT_EQ(slow.run(general_text), 0) << general_text;
          const auto &a = fast.events(), &b = slow.events();
          ASSERT_EQ(a.size(), b.size()) << text;
          const size_t end = root_flow_end(a);
          for (size_t i = 0; i < a.size(); ++i) {
            if (i < end)
              ASSERT_EQ(full_event(a[i].event), full_event(b[i].event)) << text << "\n---\n" << general_text;
            else
              ASSERT_EQ(a[i].line, b[i].line) << text;
          }
          // The push parser writes the same collection's public events itself.
          expect_push_equals_engine(text);
          expanding_sink sink(flow_mode::build);
          sink.run(text);
          built += sink.flow_builds;
          // The threshold counts the rest of the text from the bracket.
          offered += text.size() - std::strlen(p.before) >= 24;
        }
      }
    }
  }
  // Every collection with 24 bytes or more from its bracket on was taken whole.
  EXPECT_EQ(built, offered);
}

// Collections at the edges of what the walk accepts: numbers it must refuse
// or take, keys that are no JSON keys in YAML, strings ending near eight
// bytes and bytes JSON forbids inside them. Whichever path takes them, the
// events are the general parser's.
TEST(JsonShaped, EdgesOfTheWalkGiveTheGeneralParsersEvents) {
  const char *const cases[] = {
      "[01, 2, 3, 4, 5, 6, 7, 8, 9, 10]",
      "[-0, -01, 1.5e3, 2E-2, 3, 4, 5, 6, 7]",
      "[1-2, 3, 4, 5, 6, 7, 8, 9, 10, 11]",
      "{1: 2, 3: 4, 5: 6, 7: 8, 9: 10}",
      "{1:2, \"a\": 3, \"bb\": 4, \"c\": 5}",
      "{true: 1, \"a\": 3, \"bb\": 4, \"c\": 5}",
      "[\"1234567\", \"12345678\", \"123456789\", \"a\\\"b\"]",
      "[\"tab\there and more\", 1, 2, 3, 4, 5, 6]",
      "[\"\\u00e9 longer than eight\", \"x\\\\\", 1, 2]",
  };
  for (const char *json : cases) {
    for (const json_placement &p : {k_placements[0], k_placements[1], k_placements[3]}) {
      const std::string text = p.before + std::string(json) + p.after;
      std::string general = json;
      general.insert(general.size() - 1, " # c\n   ");
      const std::string general_text = p.before + general + p.after;
      for (bool tag_ids : {true, false}) {
        engine_harness fast, slow;
        read_tag_ids(fast, slow, tag_ids);
        ASSERT_EQ(fast.run(text), slow.run(general_text)) << text;
        const auto &a = fast.events(), &b = slow.events();
        ASSERT_EQ(a.size(), b.size()) << text;
        for (size_t i = 0, end = root_flow_end(a); i < end && i < a.size(); ++i)
          ASSERT_EQ(full_event(a[i].event), full_event(b[i].event)) << text;
      }
      expect_push_equals_engine(text);
    }
  }
}

// JSON-shaped collections with one byte replaced by one that JSON or YAML
// reads specially: whatever the walk decides, a text that both paths accept
// gives the same events, and the walk never accepts what the general parser
// refuses.
TEST(JsonShaped, MutatedCollectionsGiveTheGeneralParsersEvents) {
  static const char k_bytes[] = " \t:,-0.eE\"\\[]{}x'!&*?|>%@`";
  std::mt19937 rng(7);
  int compared = 0;
  for (unsigned seed = 0; seed < 200; ++seed) {
    std::string json = json_of_size(24 + seed % 60, seed, seed % 3 == 0);
    // The first key of an object may be a number or literal, which YAML reads as a plain key.
    static const char *const k_first_keys[] = {"\"k1\"", "1", "null", "-2"};
    if (json[0] == '{' && json.compare(1, 4, "\"k1\"") == 0) json.replace(1, 4, k_first_keys[seed / 2 % 4]);
    for (int m = 0; m < 6; ++m) {
      std::string mutated = json;
      // The closing bracket stays, so that the comment below lands inside the
      // collection; every other mutation hits the first entry, where keys are read.
      const size_t span = m % 2 ? 6 : mutated.size() - 2;
      mutated[1 + rng() % span] = k_bytes[rng() % (sizeof k_bytes - 1)];
      std::string general = mutated;
      general.insert(general.size() - 1, " # c\n   ");
      for (const json_placement &p : {k_placements[0], k_placements[1], k_placements[3]}) {
        const std::string text = p.before + mutated + p.after;
        const std::string general_text = p.before + general + p.after;
        engine_harness fast, slow;
        read_tag_ids(fast, slow, seed % 4 < 2);
        const int fast_status = fast.run(text), slow_status = slow.run(general_text);
        if (slow_status != 0) {
          // The comment cannot make a refused collection good: the walk must refuse it too.
          EXPECT_NE(fast_status, 0) << text;
          continue;
        }
        if (fast_status != 0) continue;
        const auto &a = fast.events(), &b = slow.events();
        const size_t end = root_flow_end(a);
        ASSERT_GE(b.size(), end) << text;
        // Events from the comment on stand elsewhere in the general text: their positions differ.
        const size_t cut = std::strlen(p.before) + mutated.size() - 1;
        const uint32_t cut_line =
            1 + static_cast<uint32_t>(std::count(text.begin(), text.begin() + cut, '\n'));
        const uint32_t cut_column = static_cast<uint32_t>(cut - text.rfind('\n', cut - 1));
        for (size_t i = 0; i < end; ++i) {
          const zrn_event &x = a[i].event;
          const bool before_cut =
              x.start_line < cut_line || (x.start_line == cut_line && x.start_column < cut_column);
          if (before_cut)
            ASSERT_EQ(full_event(x), full_event(b[i].event)) << text << "\n---\n" << general_text;
          else
            ASSERT_EQ(event_line(x), event_line(b[i].event)) << text << "\n---\n" << general_text;
        }
        ++compared;
      }
    }
  }
  // Most mutations leave a valid collection: the comparison above ran.
  EXPECT_GT(compared, 500);
}

// A collection with more tokens than are recorded at once is delivered by a
// second scan of its text, which must give the general parser's events too.
TEST(JsonShaped, CollectionTooLargeToRecordEqualsTheGeneralParser) {
  std::string json = "{\"list\": [";
  for (int i = 0; i < 140000; ++i) json += i % 1000 ? "1, \"e\\n\", " : "\n    true, ";
  json += "{}]}";
  for (const json_placement &p : {k_placements[0], k_placements[3]}) {
    const std::string text = p.before + json + p.after;
    std::string general = json;
    general.insert(general.size() - 1, " # c\n   ");
    const std::string general_text = p.before + general + p.after;
    engine_harness fast, slow;
    ASSERT_EQ(fast.run(text), 0);
    ASSERT_EQ(slow.run(general_text), 0);
    const auto &a = fast.events(), &b = slow.events();
    ASSERT_EQ(a.size(), b.size());
    const size_t end = root_flow_end(a);
    ASSERT_GT(end, size_t{1} << 18);  // more tokens than are recorded
    for (size_t i = 0; i < end; ++i) ASSERT_EQ(full_event(a[i].event), full_event(b[i].event)) << i;
    expect_push_equals_engine(text);
  }
}

// A JSON-shaped collection with a line at or below the indentation of its
// block is refused as the general parser refuses it; blank lines and deeper
// lines are no reason to refuse.
TEST(JsonShaped, LinesAtOrBelowTheBlockIndentationFailAsInTheGeneralParser) {
  struct floor_case {
    const char *text;
    bool ok;
  };
  const floor_case cases[] = {
      {"a:\n  b: [1, 2, 3, 4, 5, 6, 7, 8, 9,\n  10]\n", false},
      {"a:\n  b: [1, 2, 3, 4, 5, 6, 7, 8, 9,\n   10]\n", true},
      {"a:\n  b: [1, 2, 3, 4, 5, 6, 7, 8, 9,\n\n  \n     10\n   ]\n", true},
      {"a:\n  b: {\"k\": [1, 2, 3, 4, 5, 6]\n ,\"m\": 2}\n", false},
      {"a:\n  b: {\"k\": [1, 2, 3, 4, 5, 6]\n   ,\"m\": 2\n  }\n", false},
  };
  for (const floor_case &c : cases) {
    engine_harness h;
    EXPECT_EQ(h.run(c.text) == 0, c.ok) << c.text;
    expect_push_equals_engine(c.text);
  }
}

// Flow collections of plain and simple double-quoted scalars: read by the
// simple path for the push parser, and handed from a key's line straight to
// the flow parsers for any sink. Cases at the edges of what the simple path
// takes, each placed where it is taken and where it is not.
const char *const k_simple_flows[] = {
    "[a, b]", "[ a , b , ]", "[]", "{}", "[ ]", "{x: 1, y: 2}", "[a b, c  d]", "[a: b, c]", "[a : b]",
    "[a:b, c:, d: e]", "[a: [b, c], d: {e: f}]", "[[x]: 1]", "[[x] : 1, y]", "{a:1}", "{a: [b, {c: d}]}",
    "{a, b: c}", "{a: }", "[a: ]", "[a:]", "{a: b: c}", "[a: b: c]", "[a#b, c #d]", "[a, b #c", "[a, b",
    "[a\tb]", "[a,\tb]", "[-1, -a, ?b, :c]", "[- a]", "[? a]", "[: a]", "{?a: b, :c: d}", "{? a: b}",
    "[a, , b]", "[, a]", "[a]]", "[a}", "{a]", "[a [b]]", "[a {b: c}]", "[&x a, *x]", "[!t a]", "['q', r]",
    "[\"q\", \"\", \"a b\"]", "{\"a\":b, \"c\" :d}", "[\"a\":b, \"c\"]", "[\"a\" b]", "[\"a\\tb\"]",
    "[\"tab\there\"]", "[\"open]", "{\"name\": \"w 12\", \"scores\": [1, 2, 3], \"active\": true}",
    "[{a: b}: c]", "[{a: b} x]", "[a, [b, [c, [d]]]]", "[\xC3\xA9, \xC3\xA9: x]", "[%a, @b]", "[a%, b@]",
    "[|a]", "[a|, b>]",
    // Over lines: breaks after an opening bracket, a ',' or a nested
    // collection; lines blank, commented, marked, tab-led, at or below the
    // floor; line breaks of every kind; a break after a scalar or a key.
    "[\n    [1, 2, 3],\n    [4, a: b, \"c\"]\n    ]", "{a: [1],\n    b: {c: d}\n    }", "[a,\n    b]",
    "[a\n    , b]", "[[1]\n    , 2]", "[[1]\n    : 2]", "[x, [1]\n    ]", "{\"a\"\n    : 1}", "{a:\n    1}",
    "[\n\n    a]", "[\n  \n    a]", "[\n# c\n    a]", "[ # c\n    a]", "[\n---\n]", "[\n...\n]", "[\n\ta]",
    "[\n    \ta]", "[1,\n 2]", "[1,\n2]", "[1,\n  2]", "[1,\n   [2]\n  ]", "[\r\n    a,\r\n    [b]\r\n    ]",
    "[\r    a,\r    [b]\r    ]", "[\n    a,", "[\n    a", "[\n"};

// Each flow on a plain or quoted key's line of a mapping (the quick line
// and simple paths), and where neither takes it: after a dash, at the root, with
// properties, as a key, with something after it.
std::vector<std::string> placed_flows(const std::string &flow) {
  return {"k: " + flow + "\n",
          "a:\n  k: " + flow + "\n  l: 1\n",
          "a:\n  \"k\": " + flow + "\n",
          "- k: " + flow + "\n  l: x\n",
          "k: " + flow + " #c\nl: x\n",
          "k: " + flow + "   \nl: x",
          "k: " + flow,
          "k: " + flow + " x\n",
          "k: " + flow + ": v\n",
          "k: &a " + flow + "\n",
          "- " + flow + "\n",
          flow + "\n"};
}

// The quick line reading a flow value against the general node parser, end
// positions included, for a sink whose tag ids the engine settles and for
// one that reads none (as the pull parser), which the simple path serves.
void expect_quick_equals_general(const std::string &text) {
  for (bool read : {true, false}) {
    engine_harness general(test_options(ZRN_NESTING_MAX, true)), quick;
    read_tag_ids(general, quick, read);
    ASSERT_EQ(quick.run(text), general.run(text)) << text;
    std::vector<std::string> want, got;
    for (const recorded_event &r : general.events()) want.push_back(full_event(r.event));
    for (const recorded_event &r : quick.events()) got.push_back(full_event(r.event));
    ASSERT_EQ(got, want) << text;
    ASSERT_EQ(quick.error().line, general.error().line) << text;
    ASSERT_EQ(quick.error().column, general.error().column) << text;
  }
}

TEST(FlowSimple, CollectionsAtTheEdgesGiveTheGeneralParsersEvents) {
  const std::string key_1024(1024, 'k');
  std::vector<std::string> flows(std::begin(k_simple_flows), std::end(k_simple_flows));
  // Keys of single pairs at the length limit and past it, plain and quoted.
  flows.push_back("[" + key_1024 + ": v]");
  flows.push_back("[" + key_1024 + "k: v]");
  flows.push_back("[\"" + key_1024.substr(2) + "\": v]");
  flows.push_back("[\"" + key_1024.substr(1) + "\": v]");
  // More tokens than the simple path records.
  std::string many = "[";
  for (int i = 0; i < 300; ++i) many += "x, ";
  flows.push_back(many + "y]");
  for (const std::string &flow : flows) {
    for (const std::string &text : placed_flows(flow)) {
      expect_push_equals_engine(text);
      expect_quick_equals_general(text);
    }
  }
}

TEST(FlowSimple, NestingLimitFailsAsInTheGeneralParser) {
  for (const char *text : {"k: [[[a]]]\n", "k: {a: [b: {c: d}]}\n", "a:\n  k: [x, [y, [z]]]\n"})
    for (int limit = 1; limit <= 6; ++limit) expect_push_equals_engine(text, limit);
  // Deeper than the simple path goes, within the limit.
  expect_push_equals_engine("k: " + std::string(70, '[') + std::string(70, ']') + "\n");
}

// text with count bytes from offset from on replaced by bytes that YAML reads specially.
std::string mutated(std::string text, std::mt19937 &rng, unsigned count, size_t from) {
  static const char k_bytes[] = " \t:,-#\"\\[]{}x'!&*?|>%@`\n";
  for (unsigned m = 0; m < count; ++m)
    text[from + rng() % (text.size() - from)] = k_bytes[rng() % (sizeof k_bytes - 1)];
  return text;
}

// Simple collections with a byte or two replaced: whatever the simple path
// decides, the events and the outcome are the general parser's.
TEST(FlowSimple, MutatedCollectionsGiveTheGeneralParsersEvents) {
  static const char *const k_bases[] = {
      "[alpha, b: c, {x: 1, y: [2, 3]}, -4, d e]",
      "{\"name\": \"w 12\", \"scores\": [1, 2, 3], \"active\": true}",
      "[first: w, second: 3, [k]: v, \"q\":r]",
      "{a: b, c: {d: [e, f]}, g: h}",
      "[\n    [1, 2, 3],\n    [a: b, \"c\"]\n    ]",
  };
  std::mt19937 rng(11);
  for (unsigned round = 0; round < 600; ++round) {
    const std::string flow = mutated(k_bases[round % 5], rng, 1 + round % 2, 1);
    for (const std::string &text : {"k: " + flow + "\n", "- a: 1\n  k: " + flow + "\n  l: x\n"}) {
      expect_push_equals_engine(text);
      expect_quick_equals_general(text);
    }
  }
}

// Block lines of pairs and items with properties, with a byte or two
// replaced as above: the one-line shortcuts decide by the line's shape, and
// whatever they decide, the events and the outcome are the general parser's.
// (A second anchor before a value was once read as the value's text.)
TEST(BlockShortcuts, MutatedLinesGiveTheGeneralParsersEvents) {
  static const char *const k_bases[] = {
      "a: &x v w\nb: *x\n",
      "- &a v\n- k: &b w x\n",
      "k: &a: x y\nl: 2\n",
      "\"q\": &x \"v\"\nr: !t s\n",
      "m:\n  n: &a o p\n  q: r\n",
  };
  std::mt19937 rng(23);
  for (unsigned round = 0; round < 600; ++round) {
    const std::string text = mutated(k_bases[round % 5], rng, 1 + round % 2, 0);
    expect_push_equals_engine(text);
    expect_quick_equals_general(text);
  }
}

// A mapping past the nesting limit fails at its start, whether a shortcut
// or the general parser opens it and whatever its first key.
TEST(BlockShortcuts, NestingLimitFailsWhereTheGeneralParserDoes) {
  for (const char *text : {"a:\n  b:\n    c: 1\n", "a:\n  \"b\": 1\n", "a:\n :\n  \"q\": [1]\n",
                           "- a:\n  - 'b': c\n", "a:\n  &x b: 1\n", "a:\n  ? b\n  : c\n"})
    for (int limit = 1; limit <= 4; ++limit) expect_push_equals_engine(text, limit);
}

// Public events carry no value pointer for an empty value, whichever path wrote them.
TEST(FlowSimple, EmptyQuotedScalarHasNoValuePointer) {
  auto scalars = [](const std::string &text) {
    std::vector<zarnel_event> out;
    auto take = [](void *u, const zarnel_event *ev) {
      if (ev->kind == ZARNEL_EVENT_SCALAR) static_cast<std::vector<zarnel_event> *>(u)->push_back(*ev);
      return 0;
    };
    EXPECT_EQ(zarnel_push_parse(text.data(), text.size(), take, &out), ZARNEL_OK) << text;
    return out;
  };
  const std::vector<zarnel_event> block = scalars("k: \"\"\n"), flow = scalars("k: [\"\", a]\n");
  ASSERT_EQ(block.size(), 2u);
  ASSERT_EQ(flow.size(), 3u);
  EXPECT_EQ(block[1].value, nullptr);
  EXPECT_EQ(flow[1].value, nullptr);
  EXPECT_EQ(flow[1].value_len, 0u);
}

}  // namespace
