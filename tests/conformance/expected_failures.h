// The list of suite cases known to fail: "ID  reason" per line, "#" comments.
#ifndef VOZAREZAZ_TESTS_CONFORMANCE_EXPECTED_FAILURES_H
#define VOZAREZAZ_TESTS_CONFORMANCE_EXPECTED_FAILURES_H

#include <map>
#include <string>
#include <vector>

struct expected_failures {
  std::map<std::string, std::string> reasons;  // case id -> reason
  std::vector<std::string> problems;           // malformed lines, repeated ids, an unreadable file

  // The reason a case is listed with, or null when it is not listed.
  const std::string *reason_for(const std::string &id) const {
    const auto found = reasons.find(id);
    return found == reasons.end() ? nullptr : &found->second;
  }
};

expected_failures parse_expected_failures(const std::string &text);
expected_failures load_expected_failures(const std::string &path);

#endif
