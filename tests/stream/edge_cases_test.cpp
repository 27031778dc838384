// The three event stream interfaces at their edges: empty texts, document
// boundaries, pieces that cannot be split yet, finished recorders, batches,
// NUL bytes and bad arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stream_runs.h"

namespace {

std::vector<int> kinds_of(const zarnel_event *events, size_t count) {
  std::vector<int> kinds;
  for (size_t i = 0; i < count; ++i) kinds.push_back(events[i].kind);
  return kinds;
}

// Reads what the recorder holds at this moment. The next successful feed replaces it, so a test
// must call this between feeds.
std::vector<int> record_kinds(const zarnel_recorder *r) {
  size_t count = 0;
  const zrn_rec *recs = zarnel_recorder_records(r, &count);
  std::vector<int> kinds;
  for (size_t i = 0; i < count; ++i) kinds.push_back(recs[i].kind);
  return kinds;
}

enum : int {
  SS = ZARNEL_EVENT_STREAM_START,
  SE = ZARNEL_EVENT_STREAM_END,
  DS = ZARNEL_EVENT_DOCUMENT_START,
  DE = ZARNEL_EVENT_DOCUMENT_END,
  MS = ZARNEL_EVENT_MAPPING_START,
  ME = ZARNEL_EVENT_MAPPING_END,
  SC = ZARNEL_EVENT_SCALAR,
};

// An empty text is no error: it gives a stream start and a stream end with no document between.
// The leading numbers of the event texts, 1 and 2, are the kinds of those two.
TEST(StreamEdges, EmptyTextIsOnlyTheStream) {
  const stream_run pull = pulled("");
  EXPECT_EQ(pull.status, ZARNEL_OK);
  ASSERT_EQ(pull.events.size(), 2u);
  EXPECT_EQ(pull.events[0].substr(0, 2), "1 ");
  EXPECT_EQ(pull.events[1].substr(0, 2), "2 ");

  // A null pointer is accepted here because the length is 0; with a length of 1 it is refused.
  zarnel_iterparse *it = zarnel_iterparse_new(nullptr, 0);
  ASSERT_NE(it, nullptr);
  size_t count = 0;
  const zarnel_event *evs = zarnel_iterparse_next(it, &count);
  ASSERT_NE(evs, nullptr);
  EXPECT_EQ(kinds_of(evs, count), (std::vector<int>{SS, SE}));
  // Null means that no step is left, after success and failure alike, so the status has to be
  // asked to tell them apart.
  EXPECT_EQ(zarnel_iterparse_next(it, &count), nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(zarnel_iterparse_status(it, nullptr, nullptr), ZARNEL_OK);
  zarnel_iterparse_free(it);
}

// The stream start comes with the first document and the stream end in a step of its own, so two
// documents take three calls before null. The events of a step are read before the next call is
// made.
TEST(StreamEdges, IteratingParserYieldsOneDocumentPerCall) {
  const std::string text = "a: 1\n---\nb: 2\n";
  zarnel_iterparse *it = zarnel_iterparse_new(text.data(), text.size());
  size_t count = 0;
  const zarnel_event *evs = zarnel_iterparse_next(it, &count);
  ASSERT_NE(evs, nullptr);
  EXPECT_EQ(kinds_of(evs, count), (std::vector<int>{SS, DS, MS, SC, SC, ME, DE}));
  EXPECT_EQ(std::string(evs[3].value, evs[3].value_len), "a");
  evs = zarnel_iterparse_next(it, &count);
  ASSERT_NE(evs, nullptr);
  EXPECT_EQ(kinds_of(evs, count), (std::vector<int>{DS, MS, SC, SC, ME, DE}));
  EXPECT_EQ(evs[0].explicit_, 1);
  // Lines count from the start of the whole text, not from the step's start.
  EXPECT_EQ(evs[0].start_line, 2u);
  EXPECT_EQ(evs[2].start_line, 3u);
  EXPECT_EQ(std::string(evs[3].value, evs[3].value_len), "2");
  evs = zarnel_iterparse_next(it, &count);
  ASSERT_NE(evs, nullptr);
  EXPECT_EQ(kinds_of(evs, count), (std::vector<int>{SE}));
  EXPECT_EQ(evs[0].start_line, 4u);
  EXPECT_EQ(zarnel_iterparse_next(it, &count), nullptr);
  zarnel_iterparse_free(it);
}

// The push parser's result is the measure: the steps joined together must give its events, and the
// failure its line and column. Events that precede the error are still handed out, in a step
// before the null.
TEST(StreamEdges, IteratingParserStopsAtAnErrorInTheSecondDocument) {
  const std::string text = "a: 1\n---\nb: 2\n c: 3\n";
  const stream_run push = pushed(text);
  ASSERT_EQ(push.status, ZARNEL_ERR_PARSE);
  std::vector<size_t> steps;
  const stream_run it = iterated(text, 0, &steps);
  EXPECT_EQ(it.status, ZARNEL_ERR_PARSE);
  EXPECT_EQ(it.line, push.line);
  EXPECT_EQ(it.column, push.column);
  // The whole first document, then what the second gave before the error; no STREAM_END.
  EXPECT_EQ(steps, (std::vector<size_t>{7, push.events.size() - 7}));
  EXPECT_EQ(it.events, push.events);
}

// A directive with no document after it fails at once. The one step then holds just the stream
// start, which the push parser also delivers before it fails.
TEST(StreamEdges, FailureBeforeAnyEventStillOpensTheStreamOnce) {
  const std::string text = "%YAML 1.2\n";
  std::vector<size_t> steps;
  const stream_run it = iterated(text, 0, &steps);
  EXPECT_EQ(it.status, ZARNEL_ERR_PARSE);
  EXPECT_EQ(steps, (std::vector<size_t>{1}));
  EXPECT_EQ(it.events, pushed(text).events);
}

// A feed returns ZARNEL_OK even when it can record nothing yet. After "a: " the value may still
// follow, so no record appears; the "---" in the second piece closes the first document and
// releases it, while "b: " is held back until the last piece completes it.
TEST(StreamEdges, RecorderWaitsForASafeSplitAndKeepsOnlyTheLastFeed) {
  zarnel_recorder *r = zarnel_recorder_new();
  ASSERT_EQ(zarnel_recorder_feed(r, "a: ", 3, 0), ZARNEL_OK);
  EXPECT_TRUE(record_kinds(r).empty());
  ASSERT_EQ(zarnel_recorder_feed(r, "1\n---\nb: ", 9, 0), ZARNEL_OK);
  EXPECT_EQ(record_kinds(r), (std::vector<int>{SS, DS, MS, SC, SC, ME, DE}));
  ASSERT_EQ(zarnel_recorder_feed(r, "2\n", 2, 1), ZARNEL_OK);
  EXPECT_EQ(record_kinds(r), (std::vector<int>{DS, MS, SC, SC, ME, DE, SE}));
  size_t arena_len = 0;
  const char *arena = zarnel_recorder_arena(r, &arena_len);
  // The arena holds the texts of the last feed only: "a" and "1" from the feed before are gone.
  EXPECT_EQ(std::string(arena, arena_len), "b2");
  // Finished: further feeds are refused and the last records stay.
  EXPECT_EQ(zarnel_recorder_feed(r, "c", 1, 1), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(record_kinds(r).size(), 7u);
  zarnel_recorder_free(r);
}

TEST(StreamEdges, FailedRecorderIsFinished) {
  const std::string text = "a: 1\n b: 2\n---\n";
  const stream_run push = pushed(text + "c: 3\n");
  zarnel_recorder *r = zarnel_recorder_new();
  // Before the text is complete, what follows the marker line could still
  // move a failure (a quoted scalar over it is one): it waits for the end.
  ASSERT_EQ(zarnel_recorder_feed(r, text.data(), text.size(), 0), ZARNEL_OK);
  ASSERT_EQ(zarnel_recorder_feed(r, "c: 3\n", 5, 1), ZARNEL_ERR_PARSE);
  unsigned line = 0, column = 0;
  zarnel_last_error(&line, &column);
  EXPECT_EQ(line, push.line);
  EXPECT_EQ(column, push.column);
  EXPECT_EQ(zarnel_recorder_feed(r, "x", 1, 1), ZARNEL_ERR_ARGUMENT);
  zarnel_recorder_free(r);
}

// "a: 1" makes eight events, so batches of three hand out 3, 3 and 2, and then 0 for the end.
TEST(StreamEdges, BatchesHandOutWhatIsLeft) {
  zarnel_pull *p = zarnel_pull_new("a: 1", 4);
  ASSERT_NE(p, nullptr);
  zarnel_event out[3];
  std::vector<size_t> taken;
  for (int i = 0; i < 4; ++i) taken.push_back(zarnel_pull_next_batch(p, out, 3));
  EXPECT_EQ(taken, (std::vector<size_t>{3, 3, 2, 0}));
  // The last filled batch had two events, so its second slot holds the stream end; the call that
  // returned 0 left the array as it was.
  EXPECT_EQ(out[1].kind, ZARNEL_EVENT_STREAM_END);
  EXPECT_EQ(zarnel_pull_next(p), nullptr);
  zarnel_pull_free(p);
}

// One line of many events outgrows the first block of records;
// anchors and tags, kept apart from the records, are spread over every block.
TEST(StreamEdges, PullHandsOutEventsAcrossItsBlocks) {
  // The escaped tab makes each value differ from its spelling in the text, so it cannot be a plain
  // slice of the input. Anchors come at every seventh item and tags at every eleventh, which gives
  // items with either, with both, as at 0 and 77, and with none.
  std::string text = "- [";
  for (int i = 0; i < 3000; ++i) {
    if (i % 7 == 0) text += "&a" + std::to_string(i) + " ";
    if (i % 11 == 0) text += "!t" + std::to_string(i) + " ";
    text += "\"e\\t" + std::to_string(i) + "\", ";
  }
  text += "end]\n- &a x\n- *a\n";
  // The push parse must succeed first; otherwise two parsers failing early could agree without
  // reaching a second block.
  const stream_run push = pushed(text);
  ASSERT_EQ(push.status, ZARNEL_OK);
  const stream_run pull = pulled(text);
  EXPECT_EQ(pull.events, push.events);
  // Batches that straddle the blocks give the same events.
  zarnel_pull *p = zarnel_pull_new(text.data(), text.size());
  std::vector<std::string> batched;
  // The batch size is kept small against the thousands of events, so that many calls are needed
  // and a batch can begin in one block and end in the next.
  zarnel_event out[97];
  while (size_t n = zarnel_pull_next_batch(p, out, 97))
    for (size_t i = 0; i < n; ++i) batched.push_back(event_text(out[i]));
  zarnel_pull_free(p);
  EXPECT_EQ(batched, push.events);
}

// Offsets follow from the order of the texts: "42" takes bytes 0 and 1, "anc" starts at 2 and the
// resolved tag at 5. The scalar is record 2 of five, after the stream and document starts.
TEST(StreamEdges, ScalarTextsGoToTheArenaAsValueAnchorTag) {
  zarnel_recorder *r = zarnel_recorder_new();
  ASSERT_EQ(zarnel_recorder_feed(r, "&anc !!int 42\n", 14, 1), ZARNEL_OK);
  size_t count = 0, arena_len = 0;
  const zrn_rec *recs = zarnel_recorder_records(r, &count);
  const char *arena = zarnel_recorder_arena(r, &arena_len);
  EXPECT_EQ(std::string(arena, arena_len), "42anctag:yaml.org,2002:int");
  ASSERT_EQ(count, 5u);
  const zrn_rec &scalar = recs[2];
  EXPECT_EQ(scalar.kind, ZARNEL_EVENT_SCALAR);
  EXPECT_EQ(scalar.value_off, 0u);
  EXPECT_EQ(scalar.value_len, 2u);
  EXPECT_EQ(scalar.anchor_off, 2u);
  EXPECT_EQ(scalar.anchor_len, 3u);
  EXPECT_EQ(scalar.tag_off, 5u);
  EXPECT_EQ(scalar.tag_id, ZARNEL_TAG_INT);
  EXPECT_EQ(scalar.flags, 4u);  // implicit: plain, though tagged
  zarnel_recorder_free(r);
}

// A NUL byte does not end the text: it is a syntax error at its position,
// wherever it stands and however the text arrives. Like the push parser, the
// pull and iterating parsers fail before the first document; the recorder
// may have recorded documents that were complete before the NUL arrived.
// A NUL byte is not a printable character: every road refuses the text
// before parsing any of it, at the same place.
TEST(StreamEdges, NulByteIsAnEncodingErrorAtItsPosition) {
  const std::vector<std::string> texts = {
      std::string("a: 1\nb: x\0y\n", 12),
      std::string("a: 1\n---\nb: 2\n---\n\0\n", 20),
      std::string("a: 1\xC2\x85---\xE2\x80\xA8"
                  "b: \0\n",
                  18),
  };
  for (const std::string &text : texts) {
    const stream_run push = pushed(text);
    ASSERT_EQ(push.status, ZARNEL_ERR_ENCODING);
    ASSERT_GT(push.line, 1u);
    EXPECT_TRUE(push.events.empty());
    for (const stream_run &got : {pulled(text), iterated(text), iterated(text, 1)}) {
      EXPECT_EQ(got.events, push.events);
      EXPECT_EQ(got.status, ZARNEL_ERR_ENCODING);
      EXPECT_EQ(got.line, push.line);
      EXPECT_EQ(got.column, push.column);
    }
    for (const stream_run &got : {recorded(text, {}), recorded(text, {6, 11})}) {
      EXPECT_EQ(got.status, ZARNEL_ERR_ENCODING);
      EXPECT_EQ(got.line, push.line);
      EXPECT_EQ(got.column, push.column);
    }
  }
}

TEST(StreamEdges, BadArgumentsAreRefused) {
  const char text[] = "a";
  // The buffer itself holds two bytes, so a call given this length has to refuse it before reading
  // the text.
  const size_t too_long = size_t{ZARNEL_MAX_TEXT_LENGTH} + 1;
  EXPECT_EQ(zarnel_pull_new(nullptr, 1), nullptr);
  EXPECT_EQ(zarnel_pull_new(text, too_long), nullptr);
  EXPECT_EQ(zarnel_pull_next(nullptr), nullptr);
  zarnel_event out[1];
  EXPECT_EQ(zarnel_pull_next_batch(nullptr, out, 1), 0u);
  EXPECT_EQ(zarnel_pull_status(nullptr, nullptr, nullptr), ZARNEL_ERR_ARGUMENT);
  zarnel_pull_free(nullptr);

  zarnel_pull *p = zarnel_pull_new(text, 1);
  EXPECT_EQ(zarnel_pull_next_batch(p, nullptr, 1), 0u);
  EXPECT_EQ(zarnel_pull_next_batch(p, out, 0), 0u);
  EXPECT_NE(zarnel_pull_next(p), nullptr);  // nothing was taken by the refused calls
  zarnel_pull_free(p);

  EXPECT_EQ(zarnel_recorder_feed(nullptr, text, 1, 0), ZARNEL_ERR_ARGUMENT);
  zarnel_recorder *r = zarnel_recorder_new();
  EXPECT_EQ(zarnel_recorder_feed(r, nullptr, 1, 0), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_recorder_feed(r, text, too_long, 0), ZARNEL_ERR_ARGUMENT);
  // The refused feeds did not finish the recorder: it still takes an empty last piece, for which a
  // null pointer will do.
  EXPECT_EQ(zarnel_recorder_feed(r, nullptr, 0, 1), ZARNEL_OK);
  // Starts at 1 so that the check below shows the refused call writing 0 and not merely leaving
  // count alone.
  size_t count = 1;
  EXPECT_EQ(zarnel_recorder_records(nullptr, &count), nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(zarnel_recorder_arena(nullptr, &count), nullptr);
  zarnel_recorder_free(r);
  zarnel_recorder_free(nullptr);

  EXPECT_EQ(zarnel_iterparse_new(nullptr, 1), nullptr);
  EXPECT_EQ(zarnel_iterparse_new(text, too_long), nullptr);
  count = 1;
  EXPECT_EQ(zarnel_iterparse_next(nullptr, &count), nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(zarnel_iterparse_status(nullptr, nullptr, nullptr), ZARNEL_ERR_ARGUMENT);
  zarnel_iterparse_free(nullptr);
}

}  // namespace
