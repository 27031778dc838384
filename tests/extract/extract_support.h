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

// One cell of a plan result as text: "-" for a null cell, else its value
// (a string cell of a tape walk read from tape_text).
std::string plan_cell(const zarnel_plan_result *r, size_t column, uint64_t row, const char *tape_text);

// Where the result of a tape walk over text and that of a document walk of
// the same plan differ, or "" when they give the same columns: the same
// rows, kinds, null marks and cells (floats to the bit), except string cells
// whose raw tape text holds an escape, which the document decodes. With
// doc_text the second result is of a tape walk over doc_text too, and every
// cell counts.
std::string plan_results_differ(const zarnel_plan_result *tape_r, const zarnel_plan_result *doc_r,
                                const char *text, const char *doc_text = nullptr);

}  // namespace extract_test
