// What the extraction tests share: the test data, a reference walk through
// the query interface, and a visitor that writes down its callbacks.
#pragma once

#include <string>
#include <vector>

#include "vozarezaz.h"

namespace extract_test {

std::string read_file(const std::string &path);

// The YAML test suite's cases: their input and whether they are errors.
struct suite_case {
  std::string id;
  std::string yaml;
  std::string json;  // in.json when the case has one
  bool error;
};
std::vector<suite_case> suite_cases();

// The JSON benchmark files, by name; empty when the test data is not there.
struct named_text {
  std::string name;
  std::string text;
};
std::vector<named_text> json_files();

// The value records a drain should give for a text that zarnel_parse_ex
// reads under the schema, found through node queries; false when it does not parse.
bool records_by_queries(const std::string &text, int schema, std::vector<zarnel_value> *records,
                        std::string *strings);

// One value record with its text, compared field by field.
std::string describe(const zarnel_value &v, const char *strings);

// A visitor whose every callback appends a line to *trace (user), and
// never stops.
zarnel_visitor tracing_visitor();
// The same without on_document.
zarnel_visitor tracing_visitor_without_documents();

}  // namespace extract_test
