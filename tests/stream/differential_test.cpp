// The pull parser, the recorder and the iterating parser against the push
// parser over every case of the YAML test suite and over generated streams:
// the same events with the same texts and positions, the same end positions
// and tag ids as the engine reports to a sink that reads them, and the same
// failures at the same line and column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine/block_key_cases.h"
#include "../engine/pair_edges.h"
#include "../engine/suite_texts.h"
#include "generated_streams.h"
#include "stream_runs.h"
#include "support/split_texts.h"

namespace {

// The stream with its line feeds replaced in turn by NEL, LS, PS and LF,
// which the engine makes line feeds again in a copy of its own.
std::string with_unicode_breaks(const std::string &text) {
  static const char *const k_breaks[] = {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9", "\n"};
  std::string out;
  unsigned n = 0;
  for (char c : text) {
    if (c == '\n')
      out += k_breaks[n++ % 4];
    else
      out += c;
  }
  return out;
}

std::vector<std::string> all_texts() {
  std::vector<std::string> texts = suite_texts();
  for (unsigned seed = 1; seed <= 120; ++seed) texts.push_back(generated_stream(seed));
  for (unsigned seed = 1; seed <= 20; ++seed) texts.push_back(with_unicode_breaks(generated_stream(seed)));
  for (const std::string &text : pair_edge_texts()) texts.push_back(text);
  for (const unkeyed_case &c : unkeyed_cases()) texts.push_back(c.text);
  for (const keyed_case &c : keyed_cases()) texts.push_back(c.text);
  for (const std::string &text : misleading_split_texts()) texts.push_back(text);
  for (unsigned seed = 1; seed <= 300; ++seed) texts.push_back(random_split_text(seed));
  return texts;
}

const std::vector<std::string> &texts() {
  static const std::vector<std::string> list = all_texts();
  return list;
}

bool suite_present() {
  static const bool present = !suite_texts().empty();
  return present;
}

// Generated streams are compared all the same; without the suite the test says so.
#define SKIP_NOTE_WITHOUT_SUITE()                                       \
  if (!suite_present())                                                 \
  GTEST_SKIP() << "yaml-test-suite not found under " VOZAREZAZ_TESTDATA \
               << ": only generated streams were compared"

// Events and failure as the push parser gives them, ends and tag ids as the engine does.
struct reference {
  stream_run push;
  stream_run full;
};

reference reference_of(const std::string &text) {
  return reference{pushed(text), engine_full(text)};
}

void expect_like_push(const stream_run &got, const reference &ref, const std::string &what,
                      const std::string &text) {
  ASSERT_EQ(got.status, ref.push.status) << what << "\n" << text;
  ASSERT_EQ(got.events, ref.push.events) << what << "\n" << text;
  if (got.status != ZARNEL_OK) {
    EXPECT_EQ(got.line, ref.push.line) << what << "\n" << text;
    EXPECT_EQ(got.column, ref.push.column) << what << "\n" << text;
  }
}

TEST(StreamDifferential, PullGivesThePushEventsAndTheEnginesEnds) {
  int failures = 0;
  for (const std::string &text : texts()) {
    const reference ref = reference_of(text);
    const stream_run got = pulled(text);
    expect_like_push(got, ref, "pull", text);
    EXPECT_EQ(got.ends, ref.full.ends) << text;
    failures += got.status != ZARNEL_OK;
  }
  SKIP_NOTE_WITHOUT_SUITE();
  // The comparison covered failures, not only clean parses.
  EXPECT_GT(failures, 50);
}

// Each line feed of text replaced by line_break.
std::string with_breaks(const std::string &text, const std::string &line_break) {
  std::string out;
  for (char c : text) out += c == '\n' ? line_break : std::string(1, c);
  return out;
}

// Flow collections the pull parser records straight from the engine's
// tokens, simple and JSON-shaped, with and without escapes: on one line and
// over several, after a key, a dash or properties, at the root, before a
// comment or a stray word, in the caller's bytes and in the copy the engine
// makes of a text with Unicode breaks.
TEST(StreamDifferential, PullRecordsFlowCollectionsAsTheEngineDeliversThem) {
  static const char *const k_flows[] = {
      "[a, b]",
      "{x: 1, y: 2}",
      "[]",
      "{}",
      "[first: w, second: 3]",
      "[\"\", \"q r\", s]",
      "{\"name\": \"w 12\", \"scores\": [1, 2, 3], \"active\": true}",
      "[a: [b, c], d: {e: f}]",
      "[\n    [1, 2, 3],\n    [4, a: b, \"c\"]\n    ]",
      "{a: [1],\n    b: {c: d}\n    }",
      "[a,\n\n    b]",
      "{\"a\": \"x\\ty\", \"b\": [1.5, -2, null], \"c\": \"\\u00e9\"}",
      "[\"\\n\", \"\", \"\\\"\", 1e5, true, false, null, {\"k\": []}, \"end\"]",
      "{\n    \"a\": \"\\\\\",\n    \"b\": [10,\n      20], \"c\": \"\"\n    }"};
  static const char *const k_placings[] = {
      "k: @\nl: v\n",         "- @\n- [z]\n", "k: &a @\nl: *a\n", "k: !t @\n",
      "a:\n  k: @\n  l: 1\n", "@\n",          "k: @ #c\nl: v\n",  "k: @ x\n"};
  for (const char *flow : k_flows)
    for (const char *placing : k_placings)
      for (const char *line_break : {"\n", "\r\n", "\xC2\x85"}) {
        std::string text = placing;
        text.replace(text.find('@'), 1, flow);
        text = with_breaks(text, line_break);
        const reference ref = reference_of(text);
        const stream_run got = pulled(text);
        expect_like_push(got, ref, "pull", text);
        ASSERT_EQ(got.ends, ref.full.ends) << text;
      }
}

// Long flow collections after many short pairs, where the room left in a
// block and the size guessed for the next are both below their events: a
// simple one, and a JSON-shaped one whose tokens come in runs between
// escaped strings.
TEST(StreamDifferential, PullMakesRoomForAWholeFlowCollection) {
  std::string simple = "[", json = "[\"\\t\"";
  for (int i = 0; i < 200; ++i) {
    simple += "x,";
    json += i % 50 == 49 ? ",\"\\n\"" : ",0";
  }
  simple += "y]";
  json += "]";
  std::string text;
  for (int n = 0; n < 600; ++n) {
    text += "k" + std::to_string(n) + ": v\n";
    if (n % 25 != 0) continue;
    for (const std::string &flow : {simple, json}) {
      const std::string whole = text + "f: " + flow + "\n";
      const reference ref = reference_of(whole);
      const stream_run got = pulled(whole);
      expect_like_push(got, ref, "pull", whole);
      ASSERT_EQ(got.ends, ref.full.ends) << whole;
    }
  }
}

TEST(StreamDifferential, RecorderAtEverySplitGivesThePushEvents) {
  for (const std::string &text : texts()) {
    const reference ref = reference_of(text);
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      const stream_run got = recorded(text, {cut});
      expect_like_push(got, ref, "recorder split at " + std::to_string(cut), text);
      ASSERT_EQ(got.ends, ref.full.ends) << "split at " << cut << "\n" << text;
      ASSERT_EQ(got.tag_ids, ref.full.tag_ids) << "split at " << cut << "\n" << text;
    }
  }
  SKIP_NOTE_WITHOUT_SUITE();
}

TEST(StreamDifferential, RecorderInOneBytePiecesGivesThePushEvents) {
  for (const std::string &text : texts()) {
    std::vector<size_t> cuts;
    for (size_t k = 1; k < text.size(); ++k) cuts.push_back(k);
    const reference ref = reference_of(text);
    const stream_run got = recorded(text, cuts);
    expect_like_push(got, ref, "recorder byte by byte", text);
    EXPECT_EQ(got.ends, ref.full.ends) << text;
    EXPECT_EQ(got.tag_ids, ref.full.tag_ids) << text;
  }
  SKIP_NOTE_WITHOUT_SUITE();
}

TEST(StreamDifferential, RecorderUnderTheCompatSchemaResolvesItsTags) {
  const std::string text = "a: yes\nb: 0o17\nc: 017\nd: !binary aGk=\ne: 1:30\n";
  const stream_run got = recorded(text, {3, 9}, ZARNEL_SCHEMA_COMPAT11);
  ASSERT_EQ(got.status, ZARNEL_OK);
  EXPECT_EQ(got.tag_ids, engine_full(text, &k_compat11).tag_ids);
  EXPECT_NE(got.tag_ids, engine_full(text).tag_ids);
}

// Flow entries around the longest key, 1024 bytes, whose events are held
// while they may be keys and delivered as they come once too long: every
// interface gives the push events and the general path's ends. '@' stands
// for the items, filled to the length tried.
TEST(StreamDifferential, LongFlowEntriesGiveThePushEventsEverywhere) {
  static const char *const k_shapes[] = {
      "[[@]: v]\n",      "[[@], z]\n",      "[@]: c\n",        "[@]\n",
      "&m\n&k [@]: c\n", "&m\n[@]\n",       "- {k: [@]}: c\n", "[[@, [i, i]: j]]\n",
      "k: [[@]]\n",      "[{k: [@]}: v]\n", "[[@,\n  z]]\n",   "a:\n  - [@]: c\n  - [@]\n"};
  static const char *const k_items[] = {"a", "\"s\\n\"", "&x a, *x", "1.5", "'q'"};
  for (const char *shape : k_shapes)
    for (const char *item : k_items)
      for (size_t length : {1016, 1021, 1024, 1025, 1030, 3000}) {
        std::string items = item;
        while (items.size() < length) items += std::string(", ") + (items.size() % 7 ? "a" : item);
        std::string text = shape;
        for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, items);
        const reference ref = reference_of(text);
        const stream_run pull = pulled(text);
        expect_like_push(pull, ref, "pull", text);
        ASSERT_EQ(pull.ends, ref.full.ends) << text;
        const stream_run iter = iterated(text, 64);
        expect_like_push(iter, ref, "iterparse", text);
        ASSERT_EQ(iter.ends, ref.full.ends) << text;
      }
}

// Whole-text lines: each step's events are numbered from the start of the
// text, as the push parser numbers them.
TEST(StreamDifferential, IteratingParserStepsTogetherGiveThePushEvents) {
  for (const std::string &text : texts()) {
    const reference ref = reference_of(text);
    for (uint64_t window : {uint64_t{0}, uint64_t{1}, uint64_t{64}}) {
      const stream_run got = iterated(text, window);
      const std::string what = "iterparse, first window " + std::to_string(window);
      expect_like_push(got, ref, what, text);
      ASSERT_EQ(got.ends, ref.full.ends) << what << "\n" << text;
    }
  }
  SKIP_NOTE_WITHOUT_SUITE();
}

}  // namespace
