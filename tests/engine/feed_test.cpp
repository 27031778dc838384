// Incremental feeding: a text fed in two pieces split at any offset, or byte
// by byte, gives the events of one run; complete documents come early.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_harness.h"
#include "suite_texts.h"
#include "support/counting_allocator.h"
#include "support/split_texts.h"

namespace {

struct feed_record {
  int result = 0;
  std::vector<std::string> lines;
  // Where a failed run stopped, as "code line:column".
  std::string error;
};

void take_error(feed_record *rec, const zrn_engine *e) {
  if (rec->result != 0)
    rec->error = std::to_string(zrn_engine_failure(e)->code) + " " +
                 std::to_string(zrn_engine_failure(e)->line) + ":" +
                 std::to_string(zrn_engine_failure(e)->column);
}

std::string positioned(const zrn_event &ev) {
  return event_line(ev) + " " + std::to_string(ev.start_line) + ":" + std::to_string(ev.start_column) + "-" +
         std::to_string(ev.end_line) + ":" + std::to_string(ev.end_column);
}

int record(void *user, const zrn_event *ev) noexcept {
  static_cast<feed_record *>(user)->lines.push_back(positioned(*ev));
  return 0;
}

zrn_sink sink_for(feed_record *rec) {
  zrn_sink sink{};
  sink.on_event = record;
  sink.user = rec;
  return sink;
}

feed_record one_run(const std::string &text) {
  feed_record rec;
  zrn_sink sink = sink_for(&rec);
  zrn_engine *e = zrn_engine_create(&zrn_system_allocator);
  rec.result = engine_run_impl(e, text.data(), text.size(), &sink, 1, 1);
  take_error(&rec, e);
  zrn_engine_destroy(e);
  return rec;
}

// Feeds text in pieces ending at the given offsets, the last piece final.
feed_record fed(const std::string &text, const std::vector<size_t> &cuts,
                const zrn_allocator *alloc = &zrn_system_allocator) {
  feed_record rec;
  zrn_sink sink = sink_for(&rec);
  zrn_engine *e = zrn_engine_create(alloc);
  if (!e) {
    rec.result = -1;
    return rec;
  }
  size_t from = 0;
  for (size_t cut : cuts) {
    rec.result = zrn_engine_step(e, text.data() + from, cut - from, 0, &sink);
    from = cut;
    if (rec.result != 0) break;
  }
  if (rec.result == 0) rec.result = zrn_engine_step(e, text.data() + from, text.size() - from, 1, &sink);
  take_error(&rec, e);
  zrn_engine_destroy(e);
  return rec;
}

const char k_documents[] =
    "%YAML 1.2\n---\na: 1\n...\n--- &x\n- 'quoted\n  ---\n  still'\n- \"esc \\\" ---\"\n---\n"
    "[flow,\n  ---x, {k: v}]\n--- |\n  block\n---\n# it's a comment ---\nb: *nope\n";

// Texts where the splitter's quote guess could go wrong: a quote that
// belongs to a plain scalar or a tag, the guess ending after a directive
// line; a quote opening a line after a bare CR.
const char *const k_misleading_quotes[] = {
    "--\"\n...\n%FOO \"x\"\n---\nb\n",
    "a:\"b\n...\n%YAML 1.2 # \"\n---\nb\n",
    "!\"x\n...\n%TAG !e! tag:example.com,2000:\n# \"\n---\n!e!c d\n",
    "- -\"\n...\n%FOO\"\n---\nc\n",
    "k:\r- 'a\n--- x'\n",
    ":\n-\r'x\n--- ~%'",
};

void expect_every_split_gives_one_run(const std::string &text) {
  const feed_record whole = one_run(text);
  for (size_t k = 0; k <= text.size(); ++k) {
    const feed_record parts = fed(text, {k});
    ASSERT_EQ(parts.result, whole.result) << "split at " << k << " of\n" << text;
    ASSERT_EQ(parts.lines, whole.lines) << "split at " << k << " of\n" << text;
    ASSERT_EQ(parts.error, whole.error) << "split at " << k << " of\n" << text;
  }
}

TEST(Feed, EverySplitOfEverySuiteTextGivesOneRunsEventsAndError) {
  std::vector<std::string> texts = suite_texts();
  if (texts.empty()) GTEST_SKIP() << "yaml-test-suite not found under " VOZAREZAZ_TESTDATA;
  texts.emplace_back(k_documents);
  for (const std::string &text : texts) expect_every_split_gives_one_run(text);
}

TEST(Feed, MisleadingQuotesGiveOneRunsEventsAndError) {
  for (const char *text : k_misleading_quotes) expect_every_split_gives_one_run(text);
}

TEST(Feed, QuotesBeforeMarkerLinesGiveOneRunsEventsAndError) {
  for (const std::string &text : misleading_split_texts()) expect_every_split_gives_one_run(text);
}

TEST(Feed, RandomFragmentTextsGiveOneRunsEventsAndErrorAtEverySplit) {
  for (unsigned seed = 1; seed <= 3000; ++seed) expect_every_split_gives_one_run(random_split_text(seed));
}

// Three pieces: the first split is tried and given up, the second must not
// deliver its documents again.
TEST(Feed, AGivenUpSplitDeliversNothingTwice) {
  const std::string text = "x \": \"\n---\n\"\n---\na\n---\nb\n";
  const feed_record whole = one_run(text);
  for (size_t first = 0; first <= text.size(); ++first)
    for (size_t second = first; second <= text.size(); ++second) {
      const feed_record parts = fed(text, {first, second});
      ASSERT_EQ(parts.result, whole.result) << first << ", " << second;
      ASSERT_EQ(parts.lines, whole.lines) << first << ", " << second;
      ASSERT_EQ(parts.error, whole.error) << first << ", " << second;
    }
}

// Each allocation of a fed run failing alone in turn, the held events of a
// marker line among them: the run fails, or it gives the events of one run,
// and it leaves nothing allocated.
TEST(Feed, AFailedAllocationFailsTheRunOrChangesNothing) {
  const std::string text = "[1]\n---\na: 1\nb: [2]\n---\nc: |\n  3\n---\nd\n";
  const feed_record whole = one_run(text);
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    long needed = 0;
    {
      CountingAllocator counting;
      fed(text, {cut}, &counting.alloc);
      needed = counting.attempts;
    }
    for (long failing = 0; failing < needed; ++failing) {
      CountingAllocator counting;
      counting.fail_only = failing;
      const feed_record parts = fed(text, {cut}, &counting.alloc);
      EXPECT_EQ(counting.live, 0) << "cut " << cut << ", failing " << failing;
      if (parts.result == 0) {
        EXPECT_EQ(parts.lines, whole.lines) << "cut " << cut << ", failing " << failing;
      }
    }
  }
}

TEST(Feed, ByteByByteGivesOneRunsEvents) {
  const std::string text = k_documents;
  std::vector<size_t> cuts;
  for (size_t k = 1; k < text.size(); ++k) cuts.push_back(k);
  const feed_record whole = one_run(text);
  const feed_record parts = fed(text, cuts);
  EXPECT_EQ(whole.result, -1);  // the undefined alias of the last document
  EXPECT_EQ(parts.result, whole.result);
  EXPECT_EQ(parts.lines, whole.lines);
  EXPECT_EQ(parts.error, whole.error);
}

TEST(Feed, CompleteDocumentsArriveBeforeTheFinalPiece) {
  feed_record rec;
  zrn_sink sink = sink_for(&rec);
  zrn_engine *e = zrn_engine_create(&zrn_system_allocator);
  const std::string first = "a: 1\n---\nb: ";
  ASSERT_EQ(zrn_engine_step(e, first.data(), first.size(), 0, &sink), 0);
  // The first document is out; the second waits for its value.
  ASSERT_FALSE(rec.lines.empty());
  EXPECT_EQ(rec.lines.back(), "-DOC 2:1-2:1");
  const size_t early = rec.lines.size();
  ASSERT_EQ(zrn_engine_step(e, "2\n", 2, 1, &sink), 0);
  EXPECT_EQ(rec.lines[early], "+DOC --- 2:1-2:4");
  EXPECT_EQ(rec.lines.back(), "-STR 4:1-4:1");
  // A fresh feed on the same engine starts over at line 1.
  rec.lines.clear();
  ASSERT_EQ(zrn_engine_step(e, "x", 1, 1, &sink), 0);
  EXPECT_EQ(rec.lines.front(), "+STR 1:1-1:1");
  zrn_engine_destroy(e);
}

TEST(Feed, Arguments) {
  EXPECT_EQ(zrn_engine_step(nullptr, "a", 1, 1, nullptr), -1);
  zrn_engine *e = zrn_engine_create(&zrn_system_allocator);
  EXPECT_EQ(zrn_engine_step(e, nullptr, 1, 0, nullptr), -1);
  EXPECT_EQ(zrn_engine_step(e, nullptr, 0, 1, nullptr), 0);
  zrn_engine_destroy(e);
}

}  // namespace
