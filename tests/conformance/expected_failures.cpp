/*
 * Turns the text of an expected-failures list into a map from case id to reason, together with a
 * list of problems. Loading reads the whole file and hands it to the parser, which works line by
 * line. A faulty line or an unreadable file is recorded as a problem and not thrown, so the caller
 * has to look at the problems itself.
 */
#include "expected_failures.h"

#include <fstream>
#include <sstream>

namespace {

// The carriage return counts as a blank, so files with CRLF line ends read the same.
constexpr const char *k_blanks = " \t\r";

std::string trimmed(const std::string &text) {
  const std::size_t first = text.find_first_not_of(k_blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(k_blanks) - first + 1);
}

}  // namespace

expected_failures parse_expected_failures(const std::string &text) {
  expected_failures list;
  std::istringstream in(text);
  std::size_t number = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    const std::string line = trimmed(raw);
    // A '#' opens a comment only as the first non-blank character; later in the line it belongs to
    // the reason.
    if (line.empty() || line.front() == '#') continue;
    const std::size_t id_end = line.find_first_of(k_blanks);
    const std::string id = line.substr(0, id_end);
    const std::string reason = id_end == std::string::npos ? std::string() : trimmed(line.substr(id_end));
    const std::string where = "line " + std::to_string(number) + ": ";
    if (reason.empty())
      list.problems.push_back(where + id + " has no reason");
    else if (!list.reasons.emplace(id, reason).second)
      list.problems.push_back(where + id + " is listed twice");
  }
  return list;
}

expected_failures load_expected_failures(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    expected_failures list;
    list.problems.push_back("cannot read " + path);
    return list;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse_expected_failures(text.str());
}
