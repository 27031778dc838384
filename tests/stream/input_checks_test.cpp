// Every reader of YAML prepares and checks its input alike: a byte-order
// mark, UTF-16 and UTF-32 text and ill-formed or non-printable characters
// give the same status, message, line and column through the documents, the
// push, pull and iterating parsers, the recorder however it is fed, and the
// command-line tool.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/limits.h"
#include "engine/push.h"
#include "stream/stream_runs.h"
#include "support/counting_allocator.h"
#include "text/encodings.h"
#include "vozarezaz.h"

namespace {

using namespace std::string_literals;

const std::string k_bom8 = "\xef\xbb\xbf";
const std::string k_bom16le = "\xff\xfe", k_bom16be = "\xfe\xff";
const std::string k_bom32le = "\xff\xfe\0\0"s, k_bom32be = "\0\0\xfe\xff"s;

struct Case {
  const char *what;
  std::string text;
  // A readable text: the UTF-8 text without a mark that gives the same events.
  std::string same_as;
  // An unreadable one: its message and position.
  std::string message;
  unsigned line, column;
};

Case readable(const char *what, std::string text, std::string same_as) {
  return {what, std::move(text), std::move(same_as), "", 0, 0};
}

Case unreadable(const char *what, std::string text, std::string message, unsigned line, unsigned column) {
  return {what, std::move(text), "", std::move(message), line, column};
}

std::string bad_utf8(size_t at) {
  return "ill-formed or non-printable UTF-8 at byte " + std::to_string(at);
}

std::string not_printable(size_t at) {
  return "non-printable character at byte " + std::to_string(at);
}

const char *const k_ill_formed = "ill-formed input encoding";

const std::vector<Case> &cases() {
  static const std::vector<Case> k_cases = {
      readable("mark then comment", k_bom8 + "# config\nkey: value\n", "# config\nkey: value\n"),
      readable("mark then blank line", k_bom8 + "\nk: v", "\nk: v"),
      readable("mark then marker", k_bom8 + "--- \nk: v", "--- \nk: v"),
      readable("mark then directive", k_bom8 + "%YAML 1.2\n---\nk: v\n", "%YAML 1.2\n---\nk: v\n"),
      readable("mark then flow", k_bom8 + "[a, {b: c}]\n", "[a, {b: c}]\n"),
      readable("mark then crlf", k_bom8 + "k: v\r\nl: w\r\n", "k: v\r\nl: w\r\n"),
      readable("mark then content", k_bom8 + "k: v", "k: v"),
      readable("mark alone", k_bom8, ""),
      readable("utf-8 with nel", "k: caf\xc3\xa9\xc2\x85l: w\n", "k: caf\xc3\xa9\nl: w\n"),
      readable("utf-16le", k_bom16le + units16(ascii16("# c\nk: [a, b]\n"), false), "# c\nk: [a, b]\n"),
      readable("utf-16be pair and crlf",
               k_bom16be + units16({'k', ':', ' ', 0xD83D, 0xDE00, '\r', '\n', 'l', ':', ' ', 'w'}, true),
               "k: \xf0\x9f\x98\x80\r\nl: w"),
      readable("utf-32le", k_bom32le + units32(ascii32("--- \nk: v\n"), false), "--- \nk: v\n"),
      readable("utf-32be with ls",
               k_bom32be + units32({'k', ':', ' ', 0xE9, 0x2028, 'l', ':', ' ', 'w'}, true),
               "k: \xc3\xa9\nl: w"),

      unreadable("0xFF at the start", "\xffk: v\n", bad_utf8(0), 1, 1),
      unreadable("0xFF in the middle", "k: v\nl: \xff\nm: n\n", bad_utf8(8), 2, 4),
      unreadable("0xFF at the end", "k: v\n\xff", bad_utf8(5), 2, 1),
      unreadable("overlong", "k: \xc0\x80\n", bad_utf8(3), 1, 4),
      unreadable("encoded surrogate", "k: \xed\xa0\x80\n", bad_utf8(4), 1, 5),
      unreadable("beyond U+10FFFF", "k: \xf4\x90\x80\x80\n", bad_utf8(4), 1, 5),
      unreadable("truncated at the end", "k: v\nl: \xe2\x82", bad_utf8(8), 2, 4),
      unreadable("truncated in the middle", "k: \xe2\x82\nl: w\n", bad_utf8(5), 1, 6),
      // Found by fuzzing: a piece ending in a lead byte after a sequence cut short.
      unreadable("cut short before another lead", "k: \xdd\xd3\x80\n", bad_utf8(4), 1, 5),
      unreadable("lead then ascii", "k: \xec[ ]\n", bad_utf8(4), 1, 5),
      unreadable("in a quoted scalar", "k: \"a\xf0\x9f\x98\"\n", bad_utf8(8), 1, 9),
      unreadable("in a comment", "k: v # note \x01\n", bad_utf8(12), 1, 13),
      unreadable("in a key", "- k\x7f: v\n", bad_utf8(3), 1, 4),
      unreadable("C1 control", "k: \xc2\x80\n", bad_utf8(3), 1, 4),
      unreadable("C0 control", "k: \x1b[0m\n", bad_utf8(3), 1, 4),
      unreadable("NUL", "k: v\n\0"s, bad_utf8(5), 2, 1),
      unreadable("after a mark", k_bom8 + "k: \xff", bad_utf8(3), 1, 4),
      unreadable("after a mark and a line", k_bom8 + "k: v\n\xff", bad_utf8(5), 2, 1),
      unreadable("after crlf", "a: 1\r\nb: \xff", bad_utf8(9), 2, 4),
      unreadable("after a lone cr", "a: 1\rb: \xff", bad_utf8(8), 2, 4),
      unreadable("after nel and ls",
                 "a: 1\xc2\x85---\xe2\x80\xa8"
                 "b: \x01",
                 bad_utf8(15), 3, 4),
      unreadable("utf-16 lone low surrogate", k_bom16le + units16({'k', ':', ' ', 0xDC00}, false),
                 k_ill_formed, 1, 4),
      unreadable("utf-16 unpaired high surrogate", k_bom16be + units16({'a', '\n', 0xD800, 'b'}, true),
                 k_ill_formed, 2, 1),
      unreadable("utf-16 odd length", k_bom16le + units16(ascii16("a\nk: v"), false) + "x", k_ill_formed, 2,
                 5),
      // The first fault in the text is the one reported, though the transcoder sees an odd end first.
      unreadable("utf-16 lone surrogate before an odd end",
                 k_bom16le + units16({'a', '\n', 0xDC00, 'b'}, false) + "x", k_ill_formed, 2, 1),
      unreadable("utf-16 control before a lone surrogate",
                 k_bom16be + units16({'a', 0x7F, 'b', 0xDC00}, true), not_printable(1), 1, 2),
      unreadable("utf-16 two high surrogates", k_bom16le + units16({'a', 0xD800, 0xD800, 'b'}, false),
                 k_ill_formed, 1, 2),
      unreadable("utf-16 control", k_bom16le + units16(ascii16("a\nb: \x01"), false), not_printable(5), 2, 4),
      unreadable("utf-32 beyond U+10FFFF", k_bom32be + units32({'a', '\n', 0x110000}, true), k_ill_formed, 2,
                 1),
      unreadable("utf-32 U+FFFE", k_bom32le + units32({'k', ':', ' ', 0xE9, 0xFFFE}, false), not_printable(5),
                 1, 6),
  };
  return k_cases;
}

// What a road reports: the status, the message and position of a failure.
// What a road reports: the status, the message and position of a failure,
// and the byte offset its record holds.
struct outcome {
  int status = ZARNEL_OK;
  std::string message;
  unsigned line = 0, column = 0;
  uint64_t offset = 0;
  bool operator==(const outcome &) const = default;
};

std::ostream &operator<<(std::ostream &os, const outcome &o) {
  return os << o.status << " '" << o.message << "' " << o.line << ":" << o.column << " @" << o.offset;
}

// Read as soon as the run that failed is over.
outcome outcome_of(int status, unsigned line, unsigned column) {
  if (status == ZARNEL_OK) return {};
  return {status, zarnel_last_error(nullptr, nullptr), line, column, zrn_tls_error()->offset};
}

outcome outcome_of(const stream_run &run) {
  return outcome_of(run.status, run.line, run.column);
}

outcome parsed(const std::string &text) {
  int status = ZARNEL_OK;
  zarnel_document_free(zarnel_parse(text.data(), text.size(), &status));
  return outcome_of(status, zrn_tls_error()->line, zrn_tls_error()->column);
}

stream_run pulled_in_batches(const std::string &text) {
  stream_run run;
  zarnel_pull *p = zarnel_pull_new(text.data(), text.size());
  zarnel_event batch[3];
  while (size_t n = zarnel_pull_next_batch(p, batch, 3))
    for (size_t i = 0; i < n; ++i) add_event(&run, batch[i]);
  run.status = zarnel_pull_status(p, &run.line, &run.column);
  zarnel_pull_free(p);
  return run;
}

// The recorder fed one byte at a time: every cut at once.
stream_run recorded_bytewise(const std::string &text) {
  std::vector<size_t> cuts;
  for (size_t i = 1; i < text.size(); ++i) cuts.push_back(i);
  return recorded(text, cuts);
}

class InputChecks : public testing::TestWithParam<Case> {};

std::string case_name(const Case &c) {
  std::string name = c.what;
  for (char &ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Texts, InputChecks, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case> &param) { return case_name(param.param); });

// A road's events and outcome, the message read as soon as the road ends.
struct road {
  std::string name;
  stream_run run;
  outcome got;
};

road take(std::string name, stream_run run) {
  outcome got = outcome_of(run);
  return {std::move(name), std::move(run), std::move(got)};
}

TEST_P(InputChecks, EveryRoadGivesTheSameOutcome) {
  const Case &c = GetParam();
  // The documents give the expected message and position; every road gives what they give.
  const outcome want = parsed(c.text);
  EXPECT_EQ(want.status, c.message.empty() ? ZARNEL_OK : ZARNEL_ERR_ENCODING);
  EXPECT_EQ(want.message, c.message);
  EXPECT_EQ(want.line, c.line);
  EXPECT_EQ(want.column, c.column);
  std::vector<road> roads;
  roads.push_back(take("push", pushed(c.text)));
  roads.push_back(take("pull", pulled(c.text)));
  roads.push_back(take("pull in batches", pulled_in_batches(c.text)));
  roads.push_back(take("iterparse", iterated(c.text)));
  roads.push_back(take("iterparse in short windows", iterated(c.text, 1)));
  roads.push_back(take("recorder byte by byte", recorded_bytewise(c.text)));
  for (size_t cut = 0; cut <= c.text.size(); ++cut) {
    roads.push_back(take("recorder cut at " + std::to_string(cut), recorded(c.text, {cut})));
    if (cut + 1 < c.text.size())
      roads.push_back(take("recorder cut at " + std::to_string(cut) + " and " + std::to_string(cut + 1),
                           recorded(c.text, {cut, cut + 1})));
  }
  const stream_run &push = roads.front().run;
  for (const road &r : roads) {
    EXPECT_EQ(r.got, want) << r.name;
    // A fed recorder may have handed out documents before the fault arrived.
    if (want.status == ZARNEL_OK || r.name.find("recorder") == std::string::npos) {
      EXPECT_EQ(r.run.events, push.events) << r.name;
    }
  }
  if (want.status != ZARNEL_OK) {
    EXPECT_TRUE(push.events.empty()) << "nothing of an unreadable text is parsed";
    return;
  }
  // A readable text gives the events, positions included, of its plain UTF-8 twin.
  EXPECT_EQ(push.events, pushed(c.same_as).events);
  EXPECT_EQ(pulled(c.text).ends, pulled(c.same_as).ends);
}

#ifdef VOZAREZAZ_TOOL
// The tool reports an unreadable file as it reports a parse error.
TEST_P(InputChecks, TheToolReportsTheSamePosition) {
  const Case &c = GetParam();
  // Tests run in parallel: each case writes a file of its own.
  const std::string path =
      testing::TempDir() + "input_checks_" + std::to_string(getpid()) + "_" + case_name(c) + ".yaml";
  std::FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(c.text.data(), 1, c.text.size(), f), c.text.size());
  std::fclose(f);
  for (const char *command : {"events", "json"}) {
    const std::string run = std::string(VOZAREZAZ_TOOL) + " " + command + " '" + path + "' 2>&1 >/dev/null";
    std::FILE *out = popen(run.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string err;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, out)) err.append(buf, n);
    const int rc = pclose(out);
    if (c.message.empty()) {
      EXPECT_EQ(rc, 0) << command << ": " << err;
      EXPECT_EQ(err, "") << command;
    } else {
      EXPECT_NE(rc, 0) << command;
      // The message line; the line of the text it points at may follow.
      EXPECT_EQ(err.substr(0, err.find('\n') + 1), path + ":" + std::to_string(c.line) + ":" +
                                                      std::to_string(c.column) + ": error: " + c.message + "\n")
          << command;
    }
  }
}
#endif

TEST(PushMemory, AFailedFirstAllocationIsOutOfMemoryWithAMessage) {
  CountingAllocator none(0);
  zrn_error_set(zrn_tls_error(), ZRN_ERR_NONE, 0, 0, 0, "untouched");
  auto ignore = [](void *, const zarnel_event *) { return 0; };
  for (const std::string &text : {"k: v\n"s, k_bom16le + units16(ascii16("k: v"), false)}) {
    EXPECT_EQ(
        zrn_push_parse_limited(&none.alloc, text.data(), text.size(), ignore, nullptr, ZRN_NESTING_MAX),
        ZARNEL_ERR_NOMEM);
    EXPECT_STREQ(zarnel_last_error(nullptr, nullptr), "out of memory");
    EXPECT_EQ(none.live, 0);
  }
}

}  // namespace
