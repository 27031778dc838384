/*
 * Finds the suite's case folders and judges the push parser on each. A run feeds in.yaml to the
 * parser, whose callback turns each event into one line of text; the lines are then compared with
 * test.event, or the parse is expected to fail when an error file exists. On a mismatch the detail
 * is built up from the first differing line, the parser's error, the case's title and its input.
 */
#include "suite_cases.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <new>
#include <sstream>

#include <vozarezaz.h>

#include "event_text.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, with no error raised.
std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A final newline adds no empty line: "a\nb\n" gives two lines.
std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct parse_run {
  std::vector<std::string> events;
  int status = ZARNEL_OK;
  std::string error;  // "LINE:COLUMN: message" of a failed parse
};

// Called back from the parser's C interface, so running out of memory is turned into a non-zero
// return and does not leave as an exception.
int collect_event(void *user, const zarnel_event *event) {
  auto *events = static_cast<std::vector<std::string> *>(user);
  try {
    events->emplace_back();
    event_text_append(events->back(), *event);
  } catch (const std::bad_alloc &) {
    return 1;
  }
  return 0;
}

parse_run parse(const std::string &text) {
  parse_run run;
  run.status = zarnel_push_parse(text.data(), text.size(), collect_event, &run.events);
  // The error is fetched right after the failure, before another failure on this thread can
  // replace it. Events collected up to that point are kept for the report.
  if (run.status != ZARNEL_OK) {
    unsigned line = 0;
    unsigned column = 0;
    const char *message = zarnel_last_error(&line, &column);
    run.error = std::to_string(line) + ":" + std::to_string(column) + ": " + message;
  }
  return run;
}

std::string event_or_end(const std::vector<std::string> &events, std::size_t i) {
  return i < events.size() ? events[i] : "(no more events)";
}

std::string describe_mismatch(const std::vector<std::string> &expected, const parse_run &run) {
  const auto [want, got] =
      std::mismatch(expected.begin(), expected.end(), run.events.begin(), run.events.end());
  std::ostringstream out;
  // With equal events only the status can have failed the case, so the error is the whole story.
  if (want == expected.end() && got == run.events.end()) {
    out << "the events match, but the parse failed at " << run.error;
    return out.str();
  }
  const auto index = static_cast<std::size_t>(want - expected.begin());
  out << "events differ at line " << index + 1 << " of test.event\n"
      << "  expected: " << event_or_end(expected, index) << "\n"
      << "  got:      " << event_or_end(run.events, index);
  if (run.status != ZARNEL_OK) out << "\n  the parse failed (status " << run.status << ") at " << run.error;
  return out.str();
}

}  // namespace

std::vector<suite_case> find_suite_cases(const fs::path &root) {
  std::vector<suite_case> cases;
  std::error_code error;
  // The error_code overload makes a missing root give an empty result and not an exception.
  if (!fs::is_directory(root, error)) return cases;
  for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root, error)) {
    if (entry.is_directory() && fs::exists(entry.path() / "in.yaml"))
      cases.push_back({entry.path().lexically_relative(root).generic_string(), entry.path()});
  }
  // Directory iteration has no set order; sorting keeps the test order the same from run to run.
  std::sort(cases.begin(), cases.end(), [](const suite_case &a, const suite_case &b) { return a.id < b.id; });
  return cases;
}

case_outcome run_suite_case(const suite_case &c) {
  const std::string input = read_file(c.path / "in.yaml");
  const parse_run run = parse(input);
  case_outcome outcome;
  if (fs::exists(c.path / "error")) {
    // For an invalid input only the rejection counts; events sent before the error are not
    // compared.
    outcome.passed = run.status != ZARNEL_OK;
    if (!outcome.passed) outcome.detail = "the input must be rejected, but it parsed without error";
  } else {
    const std::vector<std::string> expected = split_lines(read_file(c.path / "test.event"));
    outcome.passed = run.status == ZARNEL_OK && run.events == expected;
    if (!outcome.passed) outcome.detail = describe_mismatch(expected, run);
  }
  if (!outcome.passed) {
    // The file named "===" holds the case's title; its trailing newlines would break up the
    // message.
    std::string name = read_file(c.path / "===");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    outcome.detail = "case " + c.id + " (" + name + "): " + outcome.detail + "\nin.yaml:\n" + input;
  }
  return outcome;
}

std::string suite_case_name(const suite_case &c) {
  std::string name = c.id;
  for (char &ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}
