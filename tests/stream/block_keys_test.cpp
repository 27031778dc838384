// A line at the column of an open block mapping that is no key fails at its
// first character on every road: push, pull, iterating, the recorder fed
// whole and in pieces, documents and the tool. Where libyaml is found it
// agrees on which of these texts are YAML.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../engine/block_key_cases.h"
#include "stream_runs.h"

#if VOZAREZAZ_HAVE_LIBYAML
#include <yaml.h>
#endif

namespace {

const char k_missing_colon[] = "could not find expected ':'";

// Tests for a prefix, so more text may follow it; a null message counts as no match.
bool names_missing_colon(const char *message) {
  return message && std::string(message).rfind(k_missing_colon, 0) == 0;
}

// These checks do not stop the test, so one run can report several failing roads, each labelled
// with its name and text.
void expect_fails_at(const stream_run &run, const unkeyed_case &c, const char *road) {
  EXPECT_EQ(run.status, ZARNEL_ERR_PARSE) << road << "\n" << c.text;
  EXPECT_EQ(run.line, c.line) << road << "\n" << c.text;
  EXPECT_EQ(run.column, c.column) << road << "\n" << c.text;
}

TEST(BlockKeyRoads, EveryEventRoadFailsAtTheLine) {
  for (const unkeyed_case &c : unkeyed_cases()) {
    expect_fails_at(pushed(c.text), c, "push");
    // Read straight after the push run, before the next road can replace the last error.
    EXPECT_TRUE(names_missing_colon(zarnel_last_error(nullptr, nullptr))) << c.text;
    expect_fails_at(pulled(c.text), c, "pull");
    expect_fails_at(iterated(c.text), c, "iterparse");
    expect_fails_at(recorded(c.text, {}), c, "recorder");
    std::vector<size_t> bytes;
    // Cuts run from 1 to size-1, so neither piece is empty. The same offsets are gathered in
    // bytes: a text of 4 bytes gives 1, 2, 3, which later feeds the recorder one byte at a time.
    for (size_t cut = 1; cut < c.text.size(); ++cut) {
      expect_fails_at(recorded(c.text, {cut}), c, "recorder in two pieces");
      bytes.push_back(cut);
    }
    expect_fails_at(recorded(c.text, bytes), c, "recorder byte by byte");
  }
}

TEST(BlockKeyRoads, FlowAtALoneDashsColumnFailsOnEveryRoad) {
  for (const unkeyed_case &c : dash_column_cases()) {
    expect_fails_at(pushed(c.text), c, "push");
    expect_fails_at(pulled(c.text), c, "pull");
    expect_fails_at(iterated(c.text), c, "iterparse");
    expect_fails_at(recorded(c.text, {}), c, "recorder");
    int status = ZARNEL_OK;
    zarnel_document *doc = zarnel_parse(c.text.data(), c.text.size(), &status);
    EXPECT_EQ(doc, nullptr) << c.text;
    // The check above does not end the test, so a document returned by mistake is still released.
    zarnel_document_free(doc);
    EXPECT_EQ(status, ZARNEL_ERR_PARSE) << c.text;
  }
}

TEST(BlockKeyRoads, DocumentsFailAtTheLine) {
  for (const unkeyed_case &c : unkeyed_cases()) {
    int status = ZARNEL_OK;
    zarnel_document *doc = zarnel_parse(c.text.data(), c.text.size(), &status);
    EXPECT_EQ(doc, nullptr) << c.text;
    zarnel_document_free(doc);
    EXPECT_EQ(status, ZARNEL_ERR_PARSE) << c.text;
    // Both start at 0, so a position that was not filled in cannot pass for a real one counted
    // from 1.
    unsigned line = 0, column = 0;
    EXPECT_TRUE(names_missing_colon(zarnel_last_error(&line, &column))) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
    EXPECT_EQ(column, c.column) << c.text;
  }
}

#ifdef VOZAREZAZ_TOOL
// A file that cannot be opened gives an empty string, which then fails the comparison with the
// expected message.
std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The exit code of the tool running command on the file at path; its standard error in *err.
int tool_exit(const char *command, const std::string &path, std::string *err) {
  const std::string err_path = path + ".err";
  // std::system hands back a status and no output, so standard error is sent to a file next to the
  // input and read from there; standard output is dropped.
  const std::string line =
      std::string("'" VOZAREZAZ_TOOL "' ") + command + " '" + path + "' >/dev/null 2>'" + err_path + "'";
  int raw = std::system(line.c_str());
  *err = file_text(err_path);
  std::remove(err_path.c_str());
  // A tool ended by a signal has no exit code; -1 stands for that and cannot match the expected 1.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(BlockKeyRoads, ToolFailsWithThePosition) {
  // Named by the process: other runs of the suite may share the folder.
  const std::string path = testing::TempDir() + "unkeyed_" + std::to_string(getpid()) + ".yaml";
  for (const unkeyed_case &c : unkeyed_cases()) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool opens it.
    std::ofstream(path, std::ios::binary) << c.text;
    const std::string where =
        path + ":" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": error: " + k_missing_colon;
    for (const char *command : {"events", "json"}) {
      std::string err;
      EXPECT_EQ(tool_exit(command, path, &err), 1) << command << "\n" << c.text;
      // The message must start with path, line and column; whatever the tool prints after the
      // expected words is not compared.
      EXPECT_EQ(err.rfind(where, 0), 0u) << command << ": " << err << "\n" << c.text;
    }
  }
  std::remove(path.c_str());
}
#endif

#if VOZAREZAZ_HAVE_LIBYAML
// Events are pulled until the end of the stream because libyaml reports an error only when parsing
// reaches it; stopping earlier could accept a broken text. The parser reads from text without
// copying it, so text must live until the parser is deleted.
bool libyaml_accepts(const std::string &text) {
  yaml_parser_t parser;
  if (!yaml_parser_initialize(&parser)) return false;
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char *>(text.data()), text.size());
  bool ok = true;
  for (bool done = false; ok && !done;) {
    yaml_event_t event;
    ok = yaml_parser_parse(&parser, &event) != 0;
    // An event is filled in and owned by the caller only after a successful parse, so it is
    // deleted in this branch alone.
    if (ok) {
      done = event.type == YAML_STREAM_END_EVENT;
      yaml_event_delete(&event);
    }
  }
  yaml_parser_delete(&parser);
  return ok;
}
#endif

TEST(BlockKeyRoads, LibyamlAgreesWhichTextsAreYaml) {
#if VOZAREZAZ_HAVE_LIBYAML
  for (const unkeyed_case &c : unkeyed_cases()) EXPECT_FALSE(libyaml_accepts(c.text)) << c.text;
  for (const unkeyed_case &c : dash_column_cases()) EXPECT_FALSE(libyaml_accepts(c.text)) << c.text;
  // The counterpart to the failing texts: these must pass both libyaml and the push road, so that
  // refusing too much is noticed as well.
  for (const keyed_case &c : keyed_cases()) {
    EXPECT_TRUE(libyaml_accepts(c.text)) << c.text;
    EXPECT_EQ(pushed(c.text).status, ZARNEL_OK) << c.text;
  }
#else
  GTEST_SKIP() << "libyaml not found by pkg-config";
#endif
}

}  // namespace
