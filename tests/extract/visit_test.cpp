// The visitors: their callbacks on the designed cases, stops, limits, and
// the JSON visitor against the visitor over records on the same JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract_support.h"

using namespace extract_test;
using trace_t = std::vector<std::string>;

namespace {

// The trace is the user pointer, and the callbacks append one line to it for each event. It is
// returned on failure too, so a caller can check what was reported before the error. With
// `documents` false no "document" line is written, which makes the trace comparable with that of
// the JSON visitor.
trace_t visit(const std::string &text, int *status, int schema = 0, bool documents = true) {
  trace_t t;
  const zarnel_visitor v = documents ? tracing_visitor() : tracing_visitor_without_documents();
  *status = zarnel_visit(text.data(), text.size(), schema, &v, &t);
  return t;
}

// Takes no schema, and its traces carry no "document" line although the visitor has that callback.
trace_t visit_json(const std::string &text, int *status) {
  trace_t t;
  const zarnel_visitor v = tracing_visitor();
  *status = zarnel_visit_json(text.data(), text.size(), &v, &t);
  return t;
}

TEST(Visit, AllSlotsNullIsFine) {
  // Zero-initialised, so each slot is null. Events without a callback are passed over and the walk
  // goes on to ZARNEL_OK; the null user pointer is then never handed to anyone.
  const zarnel_visitor none{};
  EXPECT_EQ(zarnel_visit("a: [1, b]", 9, 0, &none, nullptr), ZARNEL_OK);
  EXPECT_EQ(zarnel_visit_json("{\"a\": [1, \"b\"]}", 15, &none, nullptr), ZARNEL_OK);
  zarnel_document *doc = zarnel_parse("a: [1, b]", 9, nullptr);
  EXPECT_EQ(zarnel_visit_node(zarnel_document_root(doc, 0), &none, nullptr), ZARNEL_OK);
  zarnel_document_free(doc);
}

TEST(Visit, ArgumentsAreChecked) {
  const zarnel_visitor none{};
  // Each call has one null where a value is needed, the visitor or the input. The user pointer is
  // null throughout and is not an error, as the test above shows.
  EXPECT_EQ(zarnel_visit("a", 1, 0, nullptr, nullptr), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_visit(nullptr, 1, 0, &none, nullptr), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_visit_json("1", 1, nullptr, nullptr), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_visit_json(nullptr, 1, &none, nullptr), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_visit_node(nullptr, &none, nullptr), ZARNEL_ERR_ARGUMENT);
  zarnel_document *doc = zarnel_parse("a", 1, nullptr);
  EXPECT_EQ(zarnel_visit_node(zarnel_document_root(doc, 0), nullptr, nullptr), ZARNEL_ERR_ARGUMENT);
  zarnel_document_free(doc);
}

TEST(Visit, OverRecords) {
  int status;
  EXPECT_EQ(visit("a: 1", &status), (trace_t{"document", "{", "key 'a'", "int 1", "}"}));
  EXPECT_EQ(status, ZARNEL_OK);
  // A key that is no string reaches the callback of its kind.
  EXPECT_EQ(visit("1: a", &status), (trace_t{"document", "{", "int 1", "string 'a'", "}"}));
  // Schema 1 reads 017 as octal, 15. The anchor is reported just before its node, and the alias by
  // name without following it, so a sequence that contains itself still ends. A timestamp arrives
  // as a string.
  EXPECT_EQ(visit("- &x [a, *x]\n- 017\n- 2001-12-14", &status, 1),
            (trace_t{"document", "[", "anchor 'x'", "[", "string 'a'", "alias 'x'", "]", "int 15",
                     "string '2001-12-14'", "]"}));
  // A tag that the text cannot satisfy falls back to the string callback, as !!int abc does, while
  // !!bool On converts.
  EXPECT_EQ(visit("[017, !!int abc, !!float 1.5, ~, !!bool On]", &status),
            (trace_t{"document", "[", "int 17", "string 'abc'", "float 1.5", "null", "bool 1", "]"}));
  // Without on_key a key goes to on_string.
  zarnel_visitor v = tracing_visitor();
  v.on_key = nullptr;
  trace_t t;
  ASSERT_EQ(zarnel_visit("a: b", 4, 0, &v, &t), ZARNEL_OK);
  EXPECT_EQ(t, (trace_t{"document", "{", "string 'a'", "string 'b'", "}"}));
  // The text is broken after `a`, yet not even the document or the key was reported: here the
  // error comes before the first callback.
  EXPECT_EQ(visit("a: [", &status).size(), 0u);
  EXPECT_EQ(status, ZARNEL_ERR_PARSE);
  visit("a: \xff", &status);
  EXPECT_EQ(status, ZARNEL_ERR_ENCODING);
}

TEST(Visit, OverANodeTree) {
  zarnel_document *doc = zarnel_parse("1: &a x\n? [k]\n: *a\ni: !!int abc\nf: 017\n", 38, nullptr);
  ASSERT_NE(doc, nullptr);
  trace_t t;
  const zarnel_visitor v = tracing_visitor();
  // The walk starts at a node, so there is no "document" line. The key 1 goes to on_key here,
  // while the visitor over records reports it as an integer. The key [k] is a collection and comes
  // as its start, items and end.
  ASSERT_EQ(zarnel_visit_node(zarnel_document_root(doc, 0), &v, &t), ZARNEL_OK);
  // Every scalar key goes to on_key, whatever its tag.
  EXPECT_EQ(t, (trace_t{"{", "key '1'", "anchor 'a'", "string 'x'", "[", "string 'k'", "]", "alias 'a'",
                        "key 'i'", "string 'abc'", "key 'f'", "int 17", "}"}));
  zarnel_document_free(doc);

  zarnel_parse_options o{};
  // The visit itself takes no schema, so the one set here reaches it through the document. Under
  // it 017 is octal 15, yes is a boolean and 1:30 is base sixty, 1 * 60 + 30 = 90.
  o.schema = ZARNEL_SCHEMA_COMPAT11;
  doc = zarnel_parse_ex("[017, yes, 1:30]", 16, &o, nullptr);
  // The trace still holds the lines of the first document, and the callbacks only append.
  t.clear();
  ASSERT_EQ(zarnel_visit_node(zarnel_document_root(doc, 0), &v, &t), ZARNEL_OK);
  EXPECT_EQ(t, (trace_t{"[", "int 15", "bool 1", "int 90", "]"}));
  zarnel_document_free(doc);
}

TEST(VisitJson, DesignedCases) {
  struct json_case {
    const char *text;
    int status;
    // For a failing text, the callbacks made before the error was found.
    trace_t expected;
  };
  // The JSON visitor reports while it reads, so [1,] has already given the bracket and the 1 when
  // it fails. Bad encoding is the exception: the last case yields nothing, not even its bracket.
  // Integers turn into floats one step outside the int64_t range, at either end.
  const std::vector<json_case> cases = {
      {"{\"a\": 1.5e3}", ZARNEL_OK, {"{", "key 'a'", "float 1500", "}"}},
      {"9223372036854775808", ZARNEL_OK, {"float 9.2233720368547758e+18"}},
      {"9223372036854775807", ZARNEL_OK, {"int 9223372036854775807"}},
      {"-9223372036854775809", ZARNEL_OK, {"float -9.2233720368547758e+18"}},
      {"\"a\\nb\"", ZARNEL_OK, {"string 'a\\x0ab'"}},
      {"\"\\u00e9\\ud83d\\ude00\"", ZARNEL_OK, {"string '\\xc3\\xa9\\xf0\\x9f\\x98\\x80'"}},
      {" [ ] ", ZARNEL_OK, {"[", "]"}},
      {"[true,false,null,{}]", ZARNEL_OK, {"[", "bool 1", "bool 0", "null", "{", "}", "]"}},
      {"[1,]", ZARNEL_ERR_PARSE, {"[", "int 1"}},
      {"{\"a\":1,}", ZARNEL_ERR_PARSE, {"{", "key 'a'", "int 1"}},
      {"{1:2}", ZARNEL_ERR_PARSE, {"{"}},
      {"{\"a\" 1}", ZARNEL_ERR_PARSE, {"{", "key 'a'"}},
      {"[1] x", ZARNEL_ERR_PARSE, {"[", "int 1", "]"}},
      {"[1 2]", ZARNEL_ERR_PARSE, {"[", "int 1"}},
      {"[01]", ZARNEL_ERR_PARSE, {"["}},
      {"truex", ZARNEL_ERR_PARSE, {}},
      {"nul", ZARNEL_ERR_PARSE, {}},
      {"\"\\x\"", ZARNEL_ERR_PARSE, {}},
      {"\"a\tb\"", ZARNEL_ERR_PARSE, {}},
      {"", ZARNEL_ERR_PARSE, {}},
      {"  ", ZARNEL_ERR_PARSE, {}},
      {"[", ZARNEL_ERR_PARSE, {"["}},
      {"[\"\xc3\"]", ZARNEL_ERR_ENCODING, {}},
  };
  for (const json_case &c : cases) {
    SCOPED_TRACE(c.text);
    int status;
    EXPECT_EQ(visit_json(c.text, &status), c.expected);
    EXPECT_EQ(status, c.status);
  }
  // An integer of any length is a float, never invalid.
  int status;
  // Four hundred nines exceed the largest double, about 1.8e308, so the value is infinity and the
  // status is still ZARNEL_OK.
  EXPECT_EQ(visit_json(std::string(400, '9'), &status), (trace_t{"float inf"}));
  EXPECT_EQ(status, ZARNEL_OK);
  EXPECT_EQ(visit_json("1" + std::string(30, '0'), &status), (trace_t{"float 1e+30"}));
}

TEST(VisitJson, NestingLimit) {
  int status;
  visit_json(std::string(1000, '[') + std::string(1000, ']'), &status);
  EXPECT_EQ(status, ZARNEL_OK);
  // One level over the limit of 1000: the first thousand brackets are reported and the next one
  // fails. The status is ZARNEL_ERR_PARSE, where the schema load answers ZARNEL_ERR_DEPTH for the
  // same text.
  const trace_t t = visit_json(std::string(1001, '[') + std::string(1001, ']'), &status);
  EXPECT_EQ(status, ZARNEL_ERR_PARSE);
  EXPECT_EQ(t.size(), 1000u);
}

TEST(Visit, ACallbackStopsEveryVisitor) {
  struct stop_count {
    int calls = 0;
  };
  zarnel_visitor v{};
  // Any nonzero result should do, so 7 is used; the visitors answer ZARNEL_ERR_ABORTED and do not
  // pass the 7 on.
  v.on_map_start = [](void *u) {
    ++static_cast<stop_count *>(u)->calls;
    return 7;
  };
  // Counts as well, although it would let the walk continue. A total of 1 therefore shows that no
  // key was reported after the stop.
  v.on_key = [](void *u, const char *, size_t) {
    ++static_cast<stop_count *>(u)->calls;
    return 0;
  };
  stop_count a, b, c;
  EXPECT_EQ(zarnel_visit("{a: 1}", 6, 0, &v, &a), ZARNEL_ERR_ABORTED);
  EXPECT_EQ(zarnel_visit_json("{\"a\": 1}", 8, &v, &b), ZARNEL_ERR_ABORTED);
  zarnel_document *doc = zarnel_parse("{a: 1}", 6, nullptr);
  EXPECT_EQ(zarnel_visit_node(zarnel_document_root(doc, 0), &v, &c), ZARNEL_ERR_ABORTED);
  zarnel_document_free(doc);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(c.calls, 1);
}

// Whether the JSON holds an integer beyond int64_t: the visitor over records
// takes such a !!int text that does not convert as a string, the JSON
// visitor as a float, by design.
bool has_big_integer(const std::string &json) {
  zarnel_tape tape{};
  if (zarnel_parse_json_tape(json.data(), json.size(), &tape) != ZARNEL_OK) return false;
  // The conversion must run before `has_big` is read. Its count matters only by its sign: a
  // negative one means failure, and the answer is then false.
  const int64_t n = zarnel_tape_convert(&tape, 0, tape.count, nullptr, nullptr);
  const bool big = n >= 0 && tape.has_big;
  zarnel_tape_free(&tape);
  return big;
}

TEST(VisitJson, SameTraceAsTheVisitorOverRecords) {
  std::vector<named_text> texts = json_files();
  // Cases without a JSON counterpart have nothing to compare.
  for (const suite_case &c : suite_cases())
    if (!c.json.empty()) texts.push_back({c.id, c.json});
  for (const char *t : {"[1.0, -0, 0.1, 1e-400, 123456789012345678901234567890.5, \"\\u2028\"]",
                        "{\"a\": {\"b\": [{}, [], \"\\\"\"]}, \"a\": null}",
                        // JSON's own characters: a raw line separator and a DEL inside a string.
                        "[\"a\xe2\x80\xa8"
                        "b\x7f\", \"\xc2\x85\"]"})
    texts.push_back({t, t});
  if (texts.empty()) GTEST_SKIP() << "no JSON test data";
  size_t compared = 0;
  for (const named_text &t : texts) {
    SCOPED_TRACE(t.name);
    int json_status, records_status;
    const trace_t json = visit_json(t.text, &json_status);
    if (json_status != ZARNEL_OK) continue;  // in.json may hold several values
    // Schema 0 and no document callback, so that both traces can be equal line by line.
    const trace_t records = visit(t.text, &records_status, 0, false);
    ASSERT_EQ(records_status, ZARNEL_OK);
    // Placed after the status check: a text with a big integer must still be accepted by the
    // visitor over records, and only the traces may differ.
    if (has_big_integer(t.text)) continue;
    EXPECT_EQ(json, records);
    ++compared;
  }
  // Guards against a run in which nearly all texts were skipped. The three texts written out above
  // are enough to pass it.
  EXPECT_GT(compared, 2u);
}

}  // namespace
