// Comments delivered to a sink that reads them: where each stands, whether
// it has a line of its own, and that reading them changes no event.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine_harness.h"
#include "suite_texts.h"

namespace {

// Checks which comments the engine hands to a sink and where it places them. run_with_comments
// runs a text with a sink whose two callbacks append to one comment_run, and comments_of prints
// that record for the table cases. Further tests leave out the need bit or the callback, or stop
// the run at a comment. The suite test works out the expected comments from the raw bytes and
// compares byte offsets.
struct comment_seen {
  std::string text;
  uint32_t line, column;
  bool own_line;
};

struct comment_run {
  std::vector<comment_seen> comments;
  // Slices in these copies may point into the engine's pool, and the engine is gone once
  // run_with_comments returns: read only kinds, styles and positions here, and take the text from
  // lines.
  std::vector<zrn_event> events;
  std::vector<std::string> lines;
  int result = 0;
};

int on_comment(void *user, zrn_slice text, uint32_t line, uint32_t column, uint8_t own_line) noexcept {
  static_cast<comment_run *>(user)->comments.push_back(
      {std::string(text.ptr, text.len), line, column, own_line != 0});
  return 0;
}

int on_event(void *user, const zrn_event *ev) noexcept {
  auto *run = static_cast<comment_run *>(user);
  run->events.push_back(*ev);
  run->lines.push_back(event_line(*ev));
  return 0;
}

comment_run run_with_comments(const std::string &text, bool comments = true) {
  comment_run run;
  engine_harness h;
  zrn_sink sink{};
  // Only the need bit depends on the flag; on_comment stays set, so a run without comments shows
  // that the bit alone holds them back.
  sink.needs = ZRN_NEED_ALL | (comments ? ZRN_NEED_COMMENTS : 0);
  sink.on_event = on_event;
  sink.on_comment = on_comment;
  sink.user = &run;
  run.result = engine_run_impl(h.engine(), text.data(), text.size(), &sink, 1, 1);
  return run;
}

// "line:column text" for each comment, '^' before those on a line of their own.
std::string comments_of(const std::string &text) {
  comment_run run = run_with_comments(text);
  if (run.result != 0) return "error";
  std::string out;
  for (const auto &c : run.comments) {
    if (!out.empty()) out += '|';
    out += (c.own_line ? "^" : "") + std::to_string(c.line) + ":" + std::to_string(c.column) + " " + c.text;
  }
  return out;
}

struct comment_case {
  const char *name;
  const char *text;
  const char *expected;
};

// An empty expected string means no comment at all. The '#' of "b#c" follows no blank and starts
// none; blanks at a comment's end and the CR of a CRLF are not in its text; a tab counts as one
// column, hence 2:2.
const comment_case k_cases[] = {
    {"own lines and after values", "# head\na: 1 # one\n  # indented\nb: 'q' # two\n",
     "^1:1 # head|2:6 # one|^3:3 # indented|4:8 # two"},
    {"not after a blank", "a: b#c\nd: e # f#g  \n", "2:6 # f#g"},
    {"inside scalars", "a: \"x # y\"\nb: |\n  # text\n  more\nc: 'p # q'\n", ""},
    {"block scalar header", "a: |  # keep\n  t\n# after\n", "1:7 # keep|^3:1 # after"},
    {"less indented after block scalar", "a: >\n  t\n # foot\nb: 1\n", "^3:2 # foot"},
    {"flow collections", "[a, # one\n  b # two\n  # three\n] # four\n",
     "1:5 # one|2:5 # two|^3:3 # three|4:3 # four"},
    {"flow mapping", "{a: 1, # x\n b: 2}\n", "1:8 # x"},
    {"value below", "a: # on key\n  # above\n  b: 1\n", "1:4 # on key|^2:3 # above"},
    {"multi-line plain ended", "a: one\n  two # end\nb: x\n  # below\n", "2:7 # end|^4:3 # below"},
    {"directives and markers", "%YAML 1.2 # v\n%TAG !e! tag:e.com,2000:#x # t\n--- # s\na\n... # e\n",
     "1:11 # v|2:28 # t|3:5 # s|5:5 # e"},
    {"tab before a comment", "a:\n\t# tabbed\n  b: 1\n", "^2:2 # tabbed"},
    {"sequence entries", "- a # one\n- # two\n  b\n-   # three\n", "1:5 # one|2:3 # two|4:5 # three"},
    {"crlf breaks", "# a\r\nk: v # b\r\n", "^1:1 # a|2:6 # b"},
    {"properties", "a: &x !t # c\n  b: 1\nc: *x # d\n", "1:10 # c|3:7 # d"},
    {"empty comment", "#\na: 1 #\n", "^1:1 #|2:6 #"},
};

class EngineComments : public ::testing::TestWithParam<comment_case> {};

TEST_P(EngineComments, EachCommentOnceWithItsPlace) {
  EXPECT_EQ(comments_of(GetParam().text), GetParam().expected) << GetParam().text;
}

std::string case_name(const ::testing::TestParamInfo<comment_case> &param) {
  std::string n = param.param.name;
  // GoogleTest takes only letters, digits and underscores in a parameter name: "flow mapping"
  // becomes flow_mapping. Names must still differ after this.
  for (char &c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineComments, ::testing::ValuesIn(k_cases), case_name);

TEST(EngineComments, NoneWithoutTheNeedOrTheSlot) {
  EXPECT_TRUE(run_with_comments("# a\nb: 1 # c\n", false).comments.empty());
  comment_run run;
  engine_harness h;
  zrn_sink sink{};
  sink.needs = ZRN_NEED_ALL | ZRN_NEED_COMMENTS;
  sink.on_event = on_event;
  sink.user = &run;
  const std::string text = "# a\nb: 1 # c\n";
  // The bit is set but on_comment is null: the run must still succeed.
  EXPECT_EQ(engine_run_impl(h.engine(), text.data(), text.size(), &sink, 1, 1), 0);
}

int stop_at_comment(void *, zrn_slice, uint32_t, uint32_t, uint8_t) noexcept {
  return 1;
}

TEST(EngineComments, ASinkStopsTheRunAtAComment) {
  const char *texts[] = {
      "# a\n",        "a: 1 # b\n",          "[a, # b\n]\n",   "a: | # b\n  x\n", "%YAML 1.2 # c\n---\n",
      "a\n... # c\n", "a:\n  # b\n  c: 1\n", "a: b\n  c # d\n"};
  for (const char *text : texts) {
    engine_harness h;
    zrn_sink sink{};
    sink.needs = ZRN_NEED_ALL | ZRN_NEED_COMMENTS;
    sink.on_event = on_event;
    comment_run run;
    sink.user = &run;
    sink.on_comment = stop_at_comment;
    // ZRN_STOP, not an engine error, must come back wherever the comment stands: after a value,
    // inside a flow collection, behind a block scalar header, a directive or a marker, or below a
    // key.
    EXPECT_EQ(engine_run_impl(h.engine(), text, std::strlen(text), &sink, 1, 1), ZRN_STOP) << text;
  }
}

// Byte offsets of each line's start, breaks counted as the engine counts them.
std::vector<uint64_t> line_starts(const std::string &t) {
  std::vector<uint64_t> starts{0, 0};
  for (uint64_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\n' && t[i] != '\r') continue;
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
    starts.push_back(i + 1);
  }
  return starts;
}

// Finds U+0085, U+2028, U+2029 and U+FEFF in UTF-8. line_starts splits at CR and LF only, so the
// suite test compares no offsets for such texts.
bool other_breaks(const std::string &t) {
  return t.find("\xC2\x85") != std::string::npos || t.find("\xE2\x80\xA8") != std::string::npos ||
         t.find("\xE2\x80\xA9") != std::string::npos || t.find("\xEF\xBB\xBF") != std::string::npos;
}

// Over the suite: the events with comments read are those of the default
// run, and the comments are exactly the '#' after a blank or at a line's
// start that no scalar's text covers.
TEST(EngineComments, SuiteCommentsAreTheHashesOutsideScalars) {
  const auto texts = suite_texts();
  if (texts.empty()) GTEST_SKIP() << "test suite data absent";
  size_t compared = 0, comments = 0;
  for (const std::string &text : texts) {
    comment_run plain = run_with_comments(text, false), with = run_with_comments(text);
    ASSERT_EQ(plain.result, with.result) << text;
    EXPECT_EQ(plain.lines, with.lines) << text;
    // Events are compared for failed runs too, but comments only for complete ones: the scan for
    // '#' below reads the whole text, which a failed run may not have done.
    if (with.result != 0 || other_breaks(text)) continue;
    ++compared;
    const auto starts = line_starts(text);
    auto offset = [&](uint32_t line, uint32_t column) { return starts[line] + column - 1; };
    std::vector<bool> covered(text.size() + 1, false);
    for (const zrn_event &ev : with.events) {
      // Plain scalars need no covering: a '#' after a blank ends them, so none inside them passes
      // the after_blank test below.
      if (ev.kind != ZARNEL_EVENT_SCALAR || ev.style == ZARNEL_STYLE_PLAIN || ev.style == ZARNEL_STYLE_ANY)
        continue;
      // A block scalar starts at its indicator: its header's comment lies outside its text.
      const bool block = ev.style == ZARNEL_STYLE_LITERAL || ev.style == ZARNEL_STYLE_FOLDED;
      // In "a: |  # keep\n  t\n" covering begins at starts[2] = 13, so the '#' at 6 still counts
      // as a comment. With no line after the header, text.size() leaves the loop below empty.
      const uint64_t from = !block                              ? offset(ev.start_line, ev.start_column)
                            : ev.start_line + 1 < starts.size() ? starts[ev.start_line + 1]
                                                                : text.size();
      for (uint64_t i = from; i < offset(ev.end_line, ev.end_column); ++i) covered[i] = true;
    }
    std::set<uint64_t> expected, delivered;
    for (uint64_t i = 0; i < text.size(); ++i) {
      const bool after_blank =
          i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n' || text[i - 1] == '\r';
      if (text[i] == '#' && after_blank && !covered[i]) expected.insert(i);
    }
    for (const auto &c : with.comments) {
      const uint64_t at = offset(c.line, c.column);
      ASSERT_LT(at, text.size()) << text;
      EXPECT_EQ(text.compare(at, c.text.size(), c.text), 0) << text;
      delivered.insert(at);
    }
    comments += delivered.size();
    // The set swallows a repeated offset, so a comment delivered twice shows only in the sizes.
    EXPECT_EQ(with.comments.size(), delivered.size()) << "a comment came twice in\n" << text;
    EXPECT_EQ(delivered, expected) << text;
  }
  // These floors keep the test from passing when nearly all texts were skipped or held no
  // comments.
  EXPECT_GT(compared, 200u);
  EXPECT_GT(comments, 100u);
}

}  // namespace
