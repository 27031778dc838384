// The public push parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vozarezaz.h"

namespace {

// Texts are copied: event pointers are valid only during the callback.
struct collected {
  std::vector<zarnel_event> events;
  // Filled in step with events, so index i is the same event in all four vectors. After the
  // callback, read texts from here; the pointers inside the stored events are good for null checks
  // alone.
  std::vector<std::string> values, tags, anchors;
  // With 0 the parse runs to its end, since no delivered event has that kind.
  int stop_at_kind = 0;
};

std::string copy(const char *p, uint64_t n) {
  // A null pointer becomes an empty string, so tests that must tell an absent tag or anchor from
  // an empty one look at the event's own pointer.
  return p ? std::string(p, n) : std::string();
}

int collect(void *user, const zarnel_event *ev) {
  auto *c = static_cast<collected *>(user);
  c->events.push_back(*ev);
  c->values.push_back(copy(ev->value, ev->value_len));
  c->tags.push_back(copy(ev->tag, ev->tag_len));
  c->anchors.push_back(copy(ev->anchor, ev->anchor_len));
  // Nonzero asks the parser to stop. The event is recorded first, so the one that stopped the
  // parse is the last in the vectors.
  return ev->kind == c->stop_at_kind;
}

int push(const std::string &text, collected *c) {
  return zarnel_push_parse(text.data(), text.size(), collect, c);
}

TEST(Push, EmptyTextIsOnlyTheStream) {
  collected c;
  // A null text is accepted when the length is 0; with length 1 it is an argument error, as the
  // Arguments test shows.
  ASSERT_EQ(zarnel_push_parse(nullptr, 0, collect, &c), ZARNEL_OK);
  ASSERT_EQ(c.events.size(), 2u);
  EXPECT_EQ(c.events[0].kind, ZARNEL_EVENT_STREAM_START);
  EXPECT_EQ(c.events[0].start_line, 1u);
  EXPECT_EQ(c.events[0].start_column, 1u);
  EXPECT_EQ(c.events[1].kind, ZARNEL_EVENT_STREAM_END);
}

TEST(Push, OnePairAndItsFields) {
  collected c;
  ASSERT_EQ(push("a: 1", &c), ZARNEL_OK);
  std::vector<int> kinds;
  for (const auto &ev : c.events) kinds.push_back(ev.kind);
  EXPECT_EQ(kinds,
            (std::vector<int>{ZARNEL_EVENT_STREAM_START, ZARNEL_EVENT_DOCUMENT_START,
                              ZARNEL_EVENT_MAPPING_START, ZARNEL_EVENT_SCALAR, ZARNEL_EVENT_SCALAR,
                              ZARNEL_EVENT_MAPPING_END, ZARNEL_EVENT_DOCUMENT_END, ZARNEL_EVENT_STREAM_END}));
  EXPECT_EQ(c.events[1].explicit_, 0);
  // Index 4 is the value: stream, document and mapping starts take 0 to 2 and the key "a" takes 3.
  const zarnel_event &one = c.events[4];
  EXPECT_EQ(c.values[4], "1");
  EXPECT_EQ(one.style, ZARNEL_STYLE_PLAIN);
  EXPECT_EQ(one.implicit, 1);
  EXPECT_EQ(one.start_line, 1u);
  EXPECT_EQ(one.start_column, 4u);
  EXPECT_EQ(one.end_line, 0u);  // the push parser reports starts only
  EXPECT_EQ(one.anchor, nullptr);
  EXPECT_EQ(one.tag, nullptr);
  EXPECT_EQ(c.events[2].style, 0);
}

TEST(Push, MarkersAndProperties) {
  collected c;
  ASSERT_EQ(push("--- !!str &a 'x'\n...", &c), ZARNEL_OK);
  // Index 1 is the document start, explicit because of "---", and index 3 its end, explicit
  // because of "...". The scalar lies between them at 2.
  EXPECT_EQ(c.events[1].explicit_, 1);
  EXPECT_EQ(c.events[3].explicit_, 1);
  const zarnel_event &x = c.events[2];
  EXPECT_EQ(c.tags[2], "tag:yaml.org,2002:str");
  EXPECT_EQ(c.anchors[2], "a");
  EXPECT_EQ(x.style, ZARNEL_STYLE_SINGLE_QUOTED);
  EXPECT_EQ(x.implicit, 0);
}

TEST(Push, CallbackStopsTheParse) {
  // The first event of the kind stops it: block pairs, and flow events handed
  // over while nothing is held, a single pair's start among them.
  struct stop_case {
    const char *text;
    int kind;
    size_t events;
  };
  // The counts include the stopping event. For "- [a: 1, b]" the stream, document and two sequence
  // starts come first, so the pair's mapping start is the fifth event; "a", "1" and the mapping
  // end bring it to 8.
  for (const stop_case &sc :
       {stop_case{"a: 1\nb: 2", ZARNEL_EVENT_SCALAR, 4}, stop_case{"- [a, b]", ZARNEL_EVENT_SCALAR, 5},
        stop_case{"- [a: 1, b]", ZARNEL_EVENT_MAPPING_START, 5},
        stop_case{"- [a: 1, b]", ZARNEL_EVENT_MAPPING_END, 8},
        stop_case{"- {a: [b]}", ZARNEL_EVENT_SEQUENCE_END, 8}}) {
    collected c;
    c.stop_at_kind = sc.kind;
    // A stop asked for by the callback returns the same code as a syntax error, so a caller has to
    // remember that it asked.
    EXPECT_EQ(push(sc.text, &c), ZARNEL_ERR_PARSE) << sc.text;
    ASSERT_FALSE(c.events.empty()) << sc.text;
    EXPECT_EQ(c.events.back().kind, sc.kind) << sc.text;
    EXPECT_EQ(c.events.size(), sc.events) << sc.text;
  }
}

TEST(Push, Arguments) {
  collected c;
  EXPECT_EQ(zarnel_push_parse("a", 1, nullptr, &c), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_push_parse(nullptr, 1, collect, &c), ZARNEL_ERR_ARGUMENT);
  // The length gate refuses before anything is read.
  EXPECT_EQ(zarnel_push_parse("a", size_t{ZARNEL_MAX_TEXT_LENGTH} + 1, collect, &c), ZARNEL_ERR_ARGUMENT);
  // Refused arguments produce no events at all, not even the stream start.
  EXPECT_TRUE(c.events.empty());
}

TEST(Push, SyntaxErrorLeavesItsPositionInTheThreadRecord) {
  collected c;
  EXPECT_EQ(push("a: 1\nb: 2\nc: d: e", &c), ZARNEL_ERR_PARSE);
  unsigned line = 0, column = 0;
  const char message[] =
      "mapping value not allowed here (the value began at 3:4); a plain value on its key's line cannot hold "
      "': ', quote it";
  EXPECT_STREQ(zarnel_last_error(&line, &column), message);
  EXPECT_EQ(line, 3u);
  // Column 5 is the second ':' of "c: d: e", while the message names column 4, where the value "d"
  // began.
  EXPECT_EQ(column, 5u);
  // Success leaves the record alone.
  EXPECT_EQ(push("ok", &c), ZARNEL_OK);
  // Both position pointers may be null when just the message is wanted.
  EXPECT_STREQ(zarnel_last_error(nullptr, nullptr), message);
}

TEST(Push, DepthLimitIsAParseFailure) {
  std::string deep;
  // Each "- " opens one more sequence inside the last, so this nests 1001 deep on a single line.
  for (int i = 0; i < 1001; ++i) deep += "- ";
  collected c;
  EXPECT_EQ(push(deep + "x", &c), ZARNEL_ERR_PARSE);
  EXPECT_STREQ(zarnel_last_error(nullptr, nullptr), "nesting depth exceeds the limit");
}

TEST(Push, ManyAnchorsAllResolve) {
  std::string text;
  // The number at the end keeps the 60 names distinct, while the run of 1 to 20 a's varies their
  // length and gives many a common beginning. All anchors come before the first alias, so each
  // lookup faces the full set.
  for (int i = 0; i < 60; ++i)
    text += "- &" + std::string(static_cast<size_t>(i % 20 + 1), 'a') + std::to_string(i) + " v\n";
  for (int i = 0; i < 60; ++i)
    text += "- *" + std::string(static_cast<size_t>(i % 20 + 1), 'a') + std::to_string(i) + "\n";
  collected c;
  EXPECT_EQ(push(text, &c), ZARNEL_OK);
}

}  // namespace
