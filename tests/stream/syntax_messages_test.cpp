// Common mistakes of configuration files: each fails with a message that
// names it, says what was expected and where its construct began, at the
// byte where the grammar fails, alike on every road: documents, push, pull,
// iterparse, the general engine path, and the recorder fed whole, in two
// pieces and byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stream_runs.h"

namespace {

struct mistake {
  const char *text;
  int status;
  std::string message;
  unsigned line, column;
};

// The parts that several messages end with.
const std::string k_quote_plain = "; a plain value on its key's line cannot hold ': ', quote it";
const std::string k_single_quotes = "; expected the end of the line; a quote inside single quotes is written ''";
const std::string k_double_quotes = "; expected the end of the line; a quote inside double quotes is written \\\"";
const std::string k_template = "; a value holding a template {{ ... }} must be quoted";
const std::string k_line_end = "; expected the end of the line or a comment";
const std::string k_deeper_key = "mapping key indented more than the keys of its mapping";

const mistake k_mistakes[] = {
    // A second ': ' on a key's line, after a plain or a quoted value.
    {"key: value: another", ZARNEL_ERR_PARSE, "mapping value not allowed here (the value began at 1:6)" + k_quote_plain,
     1, 11},
    {"a: 1\nurl: http://x: 80\n", ZARNEL_ERR_PARSE,
     "mapping value not allowed here (the value began at 2:6)" + k_quote_plain, 2, 14},
    {"a: \"x\": y", ZARNEL_ERR_PARSE, "mapping value not allowed here (the value began at 1:4)", 1, 7},
    // Text after the closing quote.
    {"message: 'it's broken'", ZARNEL_ERR_PARSE,
     "unexpected text after a quoted scalar (opened at 1:10)" + k_single_quotes, 1, 14},
    {"a: 1\nb: \"say \"hi\"\"\n", ZARNEL_ERR_PARSE,
     "unexpected text after a quoted scalar (opened at 2:4)" + k_double_quotes, 2, 10},
    {"- 'a' b", ZARNEL_ERR_PARSE, "unexpected text after a quoted scalar (opened at 1:3)" + k_single_quotes, 1, 7},
    // A flow collection left open, at the end of the text or before the next block line.
    {"a: [1, 2", ZARNEL_ERR_PARSE, "flow sequence not closed (opened at 1:4); expected ']'", 1, 4},
    {"hosts: [a, b, c\nport: 8080\n", ZARNEL_ERR_PARSE, "flow sequence not closed (opened at 1:8); expected ']'",
     1, 8},
    {"env: {a: 1,\n  b: 2\nport: 8080\n", ZARNEL_ERR_PARSE,
     "flow mapping not closed (opened at 1:6); expected '}'", 1, 6},
    {"x: 1\nlist: [a, [b, c]\ny: 2\n", ZARNEL_ERR_PARSE, "flow sequence not closed (opened at 2:7); expected ']'",
     2, 7},
    {"- a\n- [b, {c: d\n", ZARNEL_ERR_PARSE, "flow mapping not closed (opened at 2:7); expected '}'", 2, 7},
    {"[1, 2", ZARNEL_ERR_PARSE, "flow sequence not closed (opened at 1:1); expected ']'", 1, 1},
    // Closed, but a line of it at the block's column: the indentation is the fault.
    {"key: {a: 1,\nb: 2}\n", ZARNEL_ERR_PARSE, "inconsistent indentation", 2, 1},
    // The wrong closing bracket; entries without a ','.
    {"a: [1, 2}", ZARNEL_ERR_PARSE, "'}' cannot close a flow sequence (opened at 1:4); expected ']'", 1, 9},
    {"a: {x: 1]", ZARNEL_ERR_PARSE, "']' cannot close a flow mapping (opened at 1:4); expected '}'", 1, 9},
    {"a: ['x' 'y']", ZARNEL_ERR_PARSE, "missing ',' between entries of a flow sequence (opened at 1:4)", 1, 9},
    // A key deeper than its siblings, read as the continuation of the value before it.
    {"a:\n  b: 1\n    c: 2\n", ZARNEL_ERR_PARSE,
     k_deeper_key + " (the value before it began at 2:6); expected it at column 3, or the value to go on", 3, 5},
    {"a: 1\n b: 2\n", ZARNEL_ERR_PARSE,
     k_deeper_key + " (the value before it began at 1:4); expected it at column 1, or the value to go on", 2, 2},
    {"- a\n  b: 1\n", ZARNEL_ERR_PARSE,
     "implicit key on a continuation line of a plain scalar (it began at 1:3); expected the scalar to go on, "
     "or the key to be quoted",
     2, 3},
    // Templates of a text generator used as plain values.
    {"image: {{ .Values.image }}:latest", ZARNEL_ERR_PARSE,
     "unexpected text after a flow mapping (opened at 1:8)" + k_template, 1, 27},
    {"name: {{ .Release.Name }}-svc\n", ZARNEL_ERR_PARSE,
     "unexpected text after a flow mapping (opened at 1:7)" + k_template, 1, 26},
    {"- {{ .Values.a }} {{ .Values.b }}\n", ZARNEL_ERR_PARSE,
     "unexpected text after a flow mapping (opened at 1:3)" + k_template, 1, 19},
    {"{{- if .Values.enabled }}\nkey: v\n{{- end }}\n", ZARNEL_ERR_PARSE,
     "'-' cannot start a plain scalar in a flow collection; quote the entry (a template too) at byte 2", 1, 3},
    // A ':' or '-' without the blank after it that makes it an indicator.
    {"a:1\nb: 2\n", ZARNEL_ERR_PARSE,
     "implicit key on a continuation line of a plain scalar (it began at 1:1); a ':' makes a key only with a "
     "blank after it, unlike the one at 1:2",
     2, 1},
    {"- a\n-b\n- c\n", ZARNEL_ERR_PARSE, "a sequence entry needs a blank after its '-' at byte 4", 2, 1},
    // Reserved indicators; a second root node.
    {"a: @x", ZARNEL_ERR_PARSE, "'@' cannot start a plain scalar; quote the value at byte 3", 1, 4},
    {"- a\nb: 1\n", ZARNEL_ERR_PARSE,
     "content after the document's root node ended; expected '---' before another document at byte 4", 2, 1},
    // Text after a flow collection that is no template, on the general and the JSON-shaped path.
    {"a: [1] x", ZARNEL_ERR_PARSE, "unexpected text after a flow sequence (opened at 1:4)" + k_line_end, 1, 8},
    {"a: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10] x", ZARNEL_ERR_PARSE,
     "unexpected text after a flow sequence (opened at 1:4)" + k_line_end, 1, 36},
    {"{a: 1} b", ZARNEL_ERR_PARSE, "unexpected text after a flow mapping (opened at 1:1)" + k_line_end, 1, 8},
    // Mistakes that already had a message of their own keep it.
    {"a:\n\tb: 1\n", ZARNEL_ERR_PARSE, "tab character used as indentation", 2, 1},
    {"a: \"unclosed\nb: 2\n", ZARNEL_ERR_PARSE, "unterminated quoted scalar", 1, 4},
    {"a:\n  - x\n - y\n", ZARNEL_ERR_PARSE, "inconsistent indentation", 3, 2},
};

void expect_failure(const stream_run &run, const mistake &m, const char *road) {
  EXPECT_EQ(run.status, m.status) << road << "\n" << m.text;
  EXPECT_EQ(run.line, m.line) << road << "\n" << m.text;
  EXPECT_EQ(run.column, m.column) << road << "\n" << m.text;
  EXPECT_EQ(zarnel_last_error(nullptr, nullptr), m.message) << road << "\n" << m.text;
}

TEST(SyntaxMessages, EveryRoadNamesTheMistakeWhereItIs) {
  for (const mistake &m : k_mistakes) {
    const std::string text = m.text;
    int status = ZARNEL_OK;
    EXPECT_EQ(zarnel_parse(text.data(), text.size(), &status), nullptr) << text;
    stream_run doc;
    doc.status = status;
    zarnel_last_error(&doc.line, &doc.column);
    expect_failure(doc, m, "document");
    expect_failure(pushed(text), m, "push");
    expect_failure(pulled(text), m, "pull");
    expect_failure(iterated(text), m, "iterparse");
    expect_failure(engine_full(text), m, "general engine path");
    expect_failure(recorded(text, {}), m, "recorder");
    std::vector<size_t> bytes;
    for (size_t cut = 1; cut < text.size(); ++cut) {
      expect_failure(recorded(text, {cut}), m, "recorder in two pieces");
      bytes.push_back(cut);
    }
    expect_failure(recorded(text, bytes), m, "recorder byte by byte");
  }
}

}  // namespace
