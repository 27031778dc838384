// Cases of the public YAML test suite and one run of the push parser over each.
#ifndef VOZAREZAZ_TESTS_CONFORMANCE_SUITE_CASES_H
#define VOZAREZAZ_TESTS_CONFORMANCE_SUITE_CASES_H

#include <filesystem>
#include <string>
#include <vector>

struct suite_case {
  std::string id;              // folder relative to the suite, e.g. "2G84/00"
  std::filesystem::path path;  // the case's folder
};

// Every folder under root holding an in.yaml, sorted by id; empty when root
// does not exist.
std::vector<suite_case> find_suite_cases(const std::filesystem::path &root);

// The case's id as a test name: every character other than a letter or digit becomes '_'.
std::string suite_case_name(const suite_case &c);

struct case_outcome {
  bool passed = false;
  std::string detail;  // why it failed: the first differing event, or the error
};

// A case with an "error" file passes when the parse fails; any other passes
// when the parse succeeds and its events equal test.event line by line.
case_outcome run_suite_case(const suite_case &c);

#endif
