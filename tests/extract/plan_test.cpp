// Plans: descriptors, the document walk and the tape walk on the designed
// cases and the mends, and the two walks against each other on the same JSON.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "extract_support.h"

using namespace extract_test;

namespace {

// Compiles a descriptor and returns a plan the caller must free, or null when it is refused. The
// status starts at -1, so a compile that never set it would show up in the caller's comparison.
zarnel_plan *compile(const std::string &descriptor, int *status = nullptr) {
  int s = -1;
  zarnel_plan *p = zarnel_plan_compile(descriptor.data(), descriptor.size(), &s);
  if (status) *status = s;
  return p;
}

TEST(PlanCompile, RefusesEveryOtherForm) {
  struct refusal {
    const char *descriptor;
    int status;
  };
  // The expected status tells how far a descriptor got. Text that is not JSON, such as one with a
  // trailing comma, a bare kind: seq or nothing at all, is a parse error; valid JSON of the wrong
  // shape is an argument error; and the byte 0xFF, which cannot occur in UTF-8, is an encoding
  // error.
  const std::vector<refusal> cases = {
      {R"({"children": [{"name": "a", "kind": "int"}]})", ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "list", "children": [{"name": "a", "kind": "int"}]})", ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq", "children": [{"name": "a", "kind": "int"}], "extra": 1})", ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq", "children": []})", ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq"})", ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq", "children": {"name": "a", "kind": "int"}})", ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq", "children": [{"name": "a", "kind": "double"}]})", ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq", "children": [{"name": "a"}]})", ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq", "children": [{"kind": "int"}]})", ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq", "children": [{"name": "", "kind": "int"}]})", ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq", "children": [{"name": "a", "kind": "int", "x": 1}]})", ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq", "children": ["a"]})", ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq", "path": 3, "children": [{"name": "a", "kind": "int"}]})", ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq", "path": ["a", ""], "children": [{"name": "a", "kind": "int"}]})",
       ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq", "path": ["a", 1], "children": [{"name": "a", "kind": "int"}]})",
       ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq", "kind": "seq", "children": [{"name": "a", "kind": "int"}]})", ZARNEL_ERR_ARGUMENT},
      {R"([{"kind": "seq"}])", ZARNEL_ERR_ARGUMENT},
      {R"({"kind": "seq", "children": [{"name": "a", "kind": "int"},]})", ZARNEL_ERR_PARSE},
      {"kind: seq", ZARNEL_ERR_PARSE},
      {"", ZARNEL_ERR_PARSE},
      {"{\"kind\": \"s\xff\"}", ZARNEL_ERR_ENCODING},
  };
  for (const refusal &c : cases) {
    SCOPED_TRACE(c.descriptor);
    int status;
    EXPECT_EQ(compile(c.descriptor, &status), nullptr);
    EXPECT_EQ(status, c.status);
  }
  int status = -1;
  // A null text with a nonzero length must be refused without being read, and the status pointer
  // itself may be null.
  EXPECT_EQ(zarnel_plan_compile(nullptr, 2, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_plan_compile(nullptr, 2, nullptr), nullptr);
  // A null plan has no columns and may be freed, so cleanup code needs no check of its own.
  EXPECT_EQ(zarnel_plan_column_count(nullptr), 0u);
  zarnel_plan_free(nullptr);
}

TEST(PlanCompile, AcceptsTheDesignedForms) {
  // Between them these forms put the keys in either order, use a number as a name, and give the
  // path as an empty string, as a list or not at all. Each has two columns, so one count check
  // serves them all.
  for (
      const char *d : {
          R"({"children": [{"kind": "str", "name": "a"}, {"name": 7, "kind": "bool"}], "kind": "map"})",
          R"({"kind": "seq", "path": "", "children": [{"name": "a", "kind": "int"}, {"name": "b", "kind": "float"}]})",
          R"({"kind": "seq", "path": ["x", "y"], "children": [{"name": "a", "kind": "int"}, {"name": "b", "kind": "int"}]})",
      }) {
    SCOPED_TRACE(d);
    int status = -1;
    zarnel_plan *p = compile(d, &status);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(status, ZARNEL_OK);
    EXPECT_EQ(zarnel_plan_column_count(p), 2u);
    zarnel_plan_free(p);
  }
}

// Rows as "cell|cell|...", the result freed.
std::vector<std::string> rows_of(zarnel_plan_result *r, const char *tape_text = nullptr) {
  // The column count is not asked for: the inner loop runs until the kind turns negative, which
  // marks the first index past the last column. A null result has zero rows and may be freed, so a
  // failed walk gives an empty list.
  std::vector<std::string> rows;
  for (uint64_t i = 0; i < zarnel_plan_result_rows(r); ++i) {
    std::string row;
    for (size_t c = 0; zarnel_plan_result_kind(r, c) >= 0; ++c)
      row += (c ? "|" : "") + plan_cell(r, c, i, tape_text);
    rows.push_back(row);
  }
  zarnel_plan_result_free(r);
  return rows;
}

struct walk_outcome {
  int status = -1;
  std::vector<std::string> rows;
};

// Runs one plan over one YAML text and returns the status with the printed rows. In the cases
// below schema 0 is the core schema and 1 is YAML 1.1.
walk_outcome document_walk(const std::string &plan_text, const std::string &yaml, int schema = 0) {
  zarnel_plan *plan = compile(plan_text);
  EXPECT_NE(plan, nullptr) << plan_text;
  zarnel_parse_options o{};
  o.schema = static_cast<uint32_t>(schema);
  zarnel_document *doc = zarnel_parse_ex(yaml.data(), yaml.size(), &o, nullptr);
  walk_outcome w;
  zarnel_plan_result *r = zarnel_document_plan_walk(doc, plan, &w.status);
  // A result and an error status exclude each other: null must come with a failure, and a failure
  // with null.
  EXPECT_EQ(r == nullptr, w.status != ZARNEL_OK);
  // The rows must be printed before the document is freed, because the text cells point into it.
  w.rows = rows_of(r);
  zarnel_document_free(doc);
  zarnel_plan_free(plan);
  return w;
}

// The tape counterpart of document_walk. The lenient parser accepts number texts that are not
// valid JSON numbers, which lets a test put them in front of the walk.
walk_outcome tape_walk(const std::string &plan_text, const std::string &json, bool lenient = false) {
  zarnel_plan *plan = compile(plan_text);
  EXPECT_NE(plan, nullptr) << plan_text;
  zarnel_tape tape{};
  const int parsed = lenient ? zarnel_parse_json_tape_lenient(json.data(), json.size(), &tape)
                             : zarnel_parse_json_tape(json.data(), json.size(), &tape);
  EXPECT_EQ(parsed, ZARNEL_OK) << json;
  walk_outcome w;
  zarnel_plan_result *r = zarnel_tape_plan_walk(&tape, plan, &w.status);
  EXPECT_EQ(r == nullptr, w.status != ZARNEL_OK);
  // String cells of a tape result are held as offsets, so the JSON text is needed to print them
  // and must be the same text the tape was parsed from.
  w.rows = rows_of(r, json.data());
  zarnel_tape_free(&tape);
  zarnel_plan_free(plan);
  return w;
}

const char *const k_id_name =
    R"({"kind": "seq", "path": "items", "children": [{"name": "id", "kind": "int"}, {"name": "name", "kind": "str"}]})";
// Printed rows follow this column order, integer, float, string, boolean, with - for a null cell:
// -|1|-|- is a row in which only f was set.
const char *const k_four =
    R"({"kind": "seq", "children": [{"name": "i", "kind": "int"}, {"name": "f", "kind": "float"}, {"name": "s", "kind": "str"}, {"name": "b", "kind": "bool"}]})";

TEST(DocumentPlanWalk, DesignedCases) {
  struct doc_case {
    const char *name;
    const char *plan;
    std::string yaml;
    int schema;
    int status;
    std::vector<std::string> rows;
  };
  // Some expectations worked out: 017 is 17 in the core schema but octal in YAML 1.1, 1*8+7 = 15,
  // where 1:30 is base 60, 1*60+30 = 90. 9223372036854775808 is one more than a signed 64-bit
  // integer can hold, so the int cell stays null while the float cell takes it. In the overwrite
  // case the second i replaces 1 with 2, but the sequence [x] cannot fill a string cell, so s
  // keeps a. Cases that end in a parse error expect no rows.
  const std::vector<doc_case> cases = {
      {"a row without a name",
       k_id_name,
       "items:\n- {id: 1, name: a}\n- {id: 2}\n",
       0,
       ZARNEL_OK,
       {"1|a", "2|-"}},
      {"a float tag in an int column, read in a float column",
       k_four,
       "- {i: !!float 1, f: !!float 1}\n",
       0,
       ZARNEL_OK,
       {"-|1|-|-"}},
      {"a scalar item takes no row", k_four, "- 5\n- {i: 3}\n- [1]\n", 0, ZARNEL_OK, {"3|-|-|-"}},
      {"an alias to an anchored scalar",
       k_four,
       "- {i: &n 4, s: x}\n- {i: *n, s: *n}\n",
       0,
       ZARNEL_OK,
       {"4|-|x|-", "4|-|4|-"}},
      {"an alias to a row", k_four, "- &r {i: 4}\n- *r\n", 0, ZARNEL_OK, {"4|-|-|-", "4|-|-|-"}},
      {"nulls never set a cell", k_four, "- {i: null, f: ~, s: null, b: null}\n", 0, ZARNEL_OK, {"-|-|-|-"}},
      {"a later key overwrites, a value that does not qualify does not",
       k_four,
       "- {i: 1, i: 2, s: a, s: [x]}\n",
       0,
       ZARNEL_OK,
       {"2|-|a|-"}},
      {"core schema integers",
       k_four,
       "- {i: 017, f: 08}\n- {i: 0x1F, f: 0o17}\n",
       0,
       ZARNEL_OK,
       {"17|8|-|-", "31|15|-|-"}},
      {"YAML 1.1 integers",
       k_four,
       "- {i: 017, f: 1_000}\n- {i: 1:30}\n",
       1,
       ZARNEL_OK,
       {"15|1000|-|-", "90|-|-|-"}},
      {"booleans of any case; a bool tag on no word stays null",
       k_four,
       "- {b: !!bool TRUE}\n- {b: !!bool fAlSe}\n- {b: !!bool maybe}\n- {b: 'true'}\n",
       0,
       ZARNEL_OK,
       {"-|-|-|1", "-|-|-|0", "-|-|-|-", "-|-|-|-"}},
      {"YAML 1.1 words", k_four, "- {b: yes}\n- {b: Off}\n", 1, ZARNEL_OK, {"-|-|-|1", "-|-|-|0"}},
      {"numbers beyond an int cell stay null; a float cell reads them",
       k_four,
       "- {i: 9223372036854775808, f: 9223372036854775808}\n- {i: 1e30, f: 1e30}\n- {i: .nan, f: -.inf}\n",
       0,
       ZARNEL_OK,
       {"-|9.2233720368547758e+18|-|-", "-|1e+30|-|-", "-|-inf|-|-"}},
      {"a mapping of rows",
       R"({"kind": "map", "path": ["a", "b"], "children": [{"name": "i", "kind": "int"}]})",
       "a: {b: {x: {i: 1}, y: 2, z: {i: 3}}}",
       0,
       ZARNEL_OK,
       {"1", "3"}},
      {"no path and a mapping root", k_four, "a: 1", 0, ZARNEL_ERR_PARSE, {}},
      {"a missing path key", k_id_name, "other: []", 0, ZARNEL_ERR_PARSE, {}},
      {"a path to a scalar", k_id_name, "items: 3", 0, ZARNEL_ERR_PARSE, {}},
      {"a path through a sequence", k_id_name, "- items: []", 0, ZARNEL_ERR_PARSE, {}},
  };
  for (const doc_case &c : cases) {
    SCOPED_TRACE(c.name);
    const walk_outcome w = document_walk(c.plan, c.yaml, c.schema);
    EXPECT_EQ(w.status, c.status);
    EXPECT_EQ(w.rows, c.rows);
  }
}

TEST(DocumentPlanWalk, ArgumentsAndAccessors) {
  zarnel_plan *plan = compile(k_id_name);
  int status = -1;
  EXPECT_EQ(zarnel_document_plan_walk(nullptr, plan, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
  // The length passed must equal the text's 25 bytes.
  zarnel_document *doc = zarnel_parse("items: [{id: 1, name: a}]", 25, nullptr);
  EXPECT_EQ(zarnel_document_plan_walk(doc, nullptr, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
  // A new document has no root to walk. That is an argument error, unlike a root that lacks the
  // path, which is a parse error in the cases above.
  zarnel_document *empty = zarnel_document_new();
  EXPECT_EQ(zarnel_document_plan_walk(empty, plan, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
  zarnel_document_free(empty);

  // The status pointer is optional here too; success then shows in the result not being null.
  zarnel_plan_result *r = zarnel_document_plan_walk(doc, plan, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(zarnel_plan_result_rows(r), 1u);
  EXPECT_EQ(zarnel_plan_result_kind(r, 0), ZARNEL_PLAN_INT);
  EXPECT_EQ(zarnel_plan_result_kind(r, 1), ZARNEL_PLAN_STR);
  // Column 2 is one past the end. The -1 is what rows_of relies on to stop its column loop.
  EXPECT_EQ(zarnel_plan_result_kind(r, 2), -1);
  EXPECT_EQ(zarnel_plan_result_kind(nullptr, 0), -1);
  // An accessor asked for a column of another kind, or past the end, gives null instead of reading
  // the cells as the wrong type. The offsets are null even for the string column, because a
  // document result holds pointers; a tape result is the other way round.
  EXPECT_EQ(zarnel_plan_result_ints(r, 1), nullptr);
  EXPECT_EQ(zarnel_plan_result_floats(r, 0), nullptr);
  EXPECT_EQ(zarnel_plan_result_strs(r, 0), nullptr);
  EXPECT_EQ(zarnel_plan_result_str_offs(r, 1), nullptr);
  EXPECT_EQ(zarnel_plan_result_nulls(r, 2), nullptr);
  EXPECT_EQ(zarnel_plan_result_rows(nullptr), 0u);
  // Text cells point into the document.
  size_t len;
  const char *name = zarnel_node_value(
      zarnel_node_map_get(
          zarnel_node_seq_at(zarnel_node_map_get(zarnel_document_root(doc, 0), "items", 5), 0), "name", 4),
      &len);
  // Comparing addresses, not characters, is the point: a copy of the text would pass a string
  // comparison but fail here. The result therefore has to be done with before the document is
  // freed.
  EXPECT_EQ(zarnel_plan_result_strs(r, 1)[0].ptr, name);
  zarnel_plan_result_free(r);
  zarnel_plan_result_free(nullptr);
  zarnel_document_free(doc);
  zarnel_plan_free(plan);
}

// Two column names, of 70 and 63 bytes, that share their first 63 bytes. A match on a shortened
// name or length would mix them up. The case below gives keys of 70, 64 and 63 bytes the values 1,
// 2 and 3 and expects 1|3: the 64-byte key belongs to neither column.
const std::string k_long_names = R"({"kind": "seq", "children": [{"name": ")" + std::string(70, 'n') +
                                 R"(", "kind": "int"}, {"name": ")" + std::string(63, 'n') +
                                 R"(", "kind": "int"}]})";

TEST(TapePlanWalk, DesignedCasesAndTheKeyTrack) {
  struct tape_case {
    const char *name;
    std::string plan;
    std::string json;
    int status;
    std::vector<std::string> rows;
  };
  const char *const id_name_root =
      R"({"kind": "seq", "children": [{"name": "id", "kind": "int"}, {"name": "name", "kind": "str"}]})";
  // Keys and string values are both strings on the tape, so several cases check that the walk
  // tells them apart. In {"name": "id", "x": 5} the value id must not be taken for a key, so the
  // row is -|id. A string column takes the raw text of other scalars, 3 as 3 and false as false,
  // and keeps escapes undecoded, so a\"b still has its backslash. 1.5 does not fit an int cell,
  // and 0 is not a boolean.
  const std::vector<tape_case> cases = {
      {"a row without a name",
       k_id_name,
       R"({"items": [{"id": 1, "name": "a"}, {"id": 2}]})",
       ZARNEL_OK,
       {"1|a", "2|-"}},
      {"a string value equal to a column name is no key",
       id_name_root,
       R"([{"name": "id", "x": 5}, {"x": "name", "id": 3, "y": "id"}])",
       ZARNEL_OK,
       {"-|id", "3|-"}},
      {"the value of another key is skipped whole",
       id_name_root,
       R"([{"other": {"id": 99, "name": "no"}, "id": 1}, {"list": [{"id": 5}, "id", 6]}])",
       ZARNEL_OK,
       {"1|-", "-|-"}},
      {"every kind of value",
       k_four,
       R"([{"i": 1, "f": 2, "s": 3, "b": true}, {"i": 1.5, "f": 1.5e1, "s": false, "b": 0}, {"i": "7", "f": null, "s": "a\"b", "b": false}])",
       ZARNEL_OK,
       {"1|2|3|1", "-|15|false|-", "-|-|a\\\"b|0"}},
      {"numbers beyond an int cell",
       k_four,
       R"([{"i": 9223372036854775808, "f": 9223372036854775808}, {"i": -9223372036854775808}])",
       ZARNEL_OK,
       {"-|9.2233720368547758e+18|-|-", "-9223372036854775808|-|-|-"}},
      {"items that are no objects take no row",
       k_four,
       R"([1, "i", [{"i": 2}], {"i": 3}])",
       ZARNEL_OK,
       {"3|-|-|-"}},
      {"a mapping of rows",
       R"({"kind": "map", "path": ["a", "b"], "children": [{"name": "i", "kind": "int"}]})",
       R"({"a": {"b": {"x": {"i": 1}, "y": 2, "z": {"i": 3}}}})",
       ZARNEL_OK,
       {"1", "3"}},
      {"a path key found past a container",
       k_id_name,
       R"({"skip": {"items": 1}, "items": [{"id": 4}]})",
       ZARNEL_OK,
       {"4|-"}},
      {"no path and an object root", k_four, R"({"i": 1})", ZARNEL_ERR_PARSE, {}},
      {"a path over an array root", k_id_name, R"([{"id": 1}])", ZARNEL_ERR_PARSE, {}},
      {"a missing path key", k_id_name, R"({"other": []})", ZARNEL_ERR_PARSE, {}},
      {"a path to a scalar", k_id_name, R"({"items": 1})", ZARNEL_ERR_PARSE, {}},
      {"a scalar root", k_four, "1", ZARNEL_ERR_PARSE, {}},
      {"names of 63 bytes and more",
       k_long_names,
       "[{\"" + std::string(70, 'n') + "\": 1, \"" + std::string(64, 'n') + "\": 2, \"" +
           std::string(63, 'n') + "\": 3}]",
       ZARNEL_OK,
       {"1|3"}},
  };
  for (const tape_case &c : cases) {
    SCOPED_TRACE(c.name);
    const walk_outcome w = tape_walk(c.plan, c.json);
    EXPECT_EQ(w.status, c.status);
    EXPECT_EQ(w.rows, c.rows);
  }
}

TEST(TapePlanWalk, WordFormTapesAndArguments) {
  // The lenient tape records its numbers unchecked: one that is no JSON number stays null.
  const walk_outcome w = tape_walk(k_four,
                                   R"([{"i": 12, "f": 1.2.3, "s": 1.2.3}, {"i": 01, "f": -0}, {"i": 1-, "f": 1e},
                                       {"i": 9223372036854775807, "f": -9223372036854775808}])",
                                   true);
  EXPECT_EQ(w.status, ZARNEL_OK);
  // In the first row 1.2.3 leaves the float cell null, yet the string cell takes it as text. 01,
  // 1- and 1e fail as numbers, while -0 is valid and prints as 0. The last row holds the largest
  // 64-bit integer in the int cell and the lowest one, -2^63, in the float cell.
  EXPECT_EQ(w.rows, (std::vector<std::string>{"12|-|1.2.3|-", "-|0|-|-", "-|-|-|-",
                                              "9223372036854775807|-9.2233720368547758e+18|-|-"}));

  zarnel_plan *plan = compile(k_four);
  int status = -1;
  EXPECT_EQ(zarnel_tape_plan_walk(nullptr, plan, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
  // A zeroed tape that was not filled by a parser is refused, whereas the tape of [] below is
  // valid and gives a result with zero rows.
  zarnel_tape empty{};
  EXPECT_EQ(zarnel_tape_plan_walk(&empty, plan, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
  zarnel_tape tape{};
  ASSERT_EQ(zarnel_parse_json_tape("[]", 2, &tape), ZARNEL_OK);
  EXPECT_EQ(zarnel_tape_plan_walk(&tape, nullptr, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
  zarnel_plan_result *r = zarnel_tape_plan_walk(&tape, plan, &status);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(zarnel_plan_result_rows(r), 0u);
  // A tape result offers offsets where a document result offers pointers, and the offsets array
  // exists even when there are no rows.
  EXPECT_EQ(zarnel_plan_result_strs(r, 2), nullptr);
  EXPECT_NE(zarnel_plan_result_str_offs(r, 2), nullptr);
  zarnel_plan_result_free(r);
  zarnel_tape_free(&tape);
  zarnel_plan_free(plan);
}

TEST(TapePlanWalk, ACallersTapeThatPointsOutsideItsTextReadsNothingThere) {
  const std::string json = R"([{"i": 5, "s": "abc"}])";
  zarnel_tape tape{};
  ASSERT_EQ(zarnel_parse_json_tape(json.data(), json.size(), &tape), ZARNEL_OK);
  // The value abc is the one string of length 3; the keys i and s have length 1 and stay intact.
  // Both columns are therefore still matched, and it is their values that point far beyond the 22
  // bytes of text.
  for (uint64_t i = 0; i < tape.count; ++i)
    if (tape.types[i] == ZARNEL_TAPE_STRING && tape.lens[i] == 3) tape.starts[i] = 0xFFFFFF00u;
  // The tape holds the array, the object, the key i and then the number, which makes its index 3.
  tape.starts[3] = 0x7FFFFFF0u;  // the number 5
  zarnel_plan *plan = compile(k_four);
  // The status is filled in by hand because the walk gets no status pointer. The row itself shows
  // that a result came back: the object still counts as a row, with its unreadable cells left
  // null.
  const walk_outcome w{ZARNEL_OK, rows_of(zarnel_tape_plan_walk(&tape, plan, nullptr), json.data())};
  EXPECT_EQ(w.rows, (std::vector<std::string>{"-|-|-|-"}));
  zarnel_tape_free(&tape);
  zarnel_plan_free(plan);
}

// The plans of the differential test, with the text each applies to.
struct plan_on_text {
  std::string name;
  std::string plan;
  std::string json;
};

// Pairs each plan with its text. The benchmark files take part when json_files supplies them; the
// mixed values are there in any case, so the comparison has at least one input.
std::vector<plan_on_text> differential_inputs() {
  std::vector<plan_on_text> inputs;
  // Four columns with one name, one for each kind, so a single value is tried as integer, float,
  // string and boolean at once. Plans may therefore repeat a column name.
  const std::string all_kinds =
      R"({"name": "%s", "kind": "int"}, {"name": "%s", "kind": "float"}, {"name": "%s", "kind": "str"}, {"name": "%s", "kind": "bool"})";
  auto every_kind = [&](const std::string &key) {
    std::string s = all_kinds;
    // Replaces the placeholders one at a time until none is left. A key that itself contained %s
    // would keep this loop from ending.
    for (size_t at; (at = s.find("%s")) != std::string::npos;) s.replace(at, 2, key);
    return s;
  };
  for (const named_text &f : json_files()) {
    if (f.name == "twitter.json")
      inputs.push_back({f.name,
                        R"({"kind": "seq", "path": "statuses", "children": [)" + every_kind("id") + "," +
                            every_kind("text") + "," + every_kind("retweet_count") + "," +
                            every_kind("favorited") + "," + every_kind("in_reply_to_status_id") + "," +
                            every_kind("user") + "]}",
                        f.text});
    if (f.name == "citm_catalog.json")
      inputs.push_back({f.name,
                        R"({"kind": "map", "path": "events", "children": [)" + every_kind("id") + "," +
                            every_kind("name") + "," + every_kind("logo") + "," + every_kind("subTopicIds") +
                            "]}",
                        f.text});
    if (f.name == "canada.json")
      inputs.push_back({f.name,
                        R"({"kind": "seq", "path": "features", "children": [)" + every_kind("type") + "," +
                            every_kind("properties") + "]}",
                        f.text});
    // The text is wrapped in an outer object so that the path has a key to follow. Offsets on the
    // tape then refer to the wrapped text, which is the one stored in the input.
    if (f.name == "gsoc-2018.json")
      inputs.push_back({f.name,
                        R"({"kind": "map", "path": "all", "children": [)" + every_kind("name") + "," +
                            every_kind("@type") + "," + every_kind("description") + "]}",
                        "{\"all\": " + f.text + "}"});
  }
  const std::string mixed =
      R"({"kind": "seq", "children": [)" + every_kind("a") + "," + every_kind("b") + "]}";
  // Seven objects give rows; the 5 and the nested array do not. Nested a keys inside a value of b
  // must not reach column a, and one row has b before a. In the row with a twice, the int column
  // keeps -9223372036854775808 because x is no integer, while the string column ends with x.
  inputs.push_back(
      {"mixed values", mixed,
       R"([{"a": 1, "b": -0}, {"a": 1e2, "b": 0.1}, {"a": 123456789012345678901234567890, "b": 1E-400},
                        {"a": true, "b": "t\u00e9"}, {"a": null, "b": {"a": 1}}, {"b": [1, {"a": 2}], "a": "b"},
                        {"a": -9223372036854775808, "a": "x", "b": false}, {"a": "\"", "b": "\\"}, 5, [{"a": 1}]])"});
  return inputs;
}

TEST(PlanWalks, TapeAndDocumentGiveTheSameColumns) {
  // Walks the same JSON twice, once from the tape and once parsed as a document, and compares the
  // results cell by cell. One plan serves both walks, so a walk must leave it usable.
  for (const plan_on_text &in : differential_inputs()) {
    SCOPED_TRACE(in.name);
    zarnel_plan *plan = compile(in.plan);
    ASSERT_NE(plan, nullptr);
    zarnel_tape tape{};
    ASSERT_EQ(zarnel_parse_json_tape(in.json.data(), in.json.size(), &tape), ZARNEL_OK);
    int status = -1;
    zarnel_plan_result *tape_r = zarnel_tape_plan_walk(&tape, plan, &status);
    ASSERT_EQ(status, ZARNEL_OK);
    // Two empty results would compare as equal, so at least one row is required.
    EXPECT_GT(zarnel_plan_result_rows(tape_r), 0u);
    zarnel_document *doc = zarnel_parse(in.json.data(), in.json.size(), &status);
    ASSERT_EQ(status, ZARNEL_OK);
    zarnel_plan_result *doc_r = zarnel_document_plan_walk(doc, plan, &status);
    ASSERT_EQ(status, ZARNEL_OK);
    // An empty string means no difference. The JSON text is passed along because the tape's string
    // cells are offsets into it, while the document's are pointers.
    EXPECT_EQ(plan_results_differ(tape_r, doc_r, in.json.data()), "");
    // Results go before what they were built from: the document result's text cells point into
    // doc.
    zarnel_plan_result_free(doc_r);
    zarnel_document_free(doc);
    zarnel_plan_result_free(tape_r);
    zarnel_tape_free(&tape);
    zarnel_plan_free(plan);
  }
}

}  // namespace
