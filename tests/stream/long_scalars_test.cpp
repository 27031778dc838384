// Block and plain scalars of many thousand lines read in full on every road:
// push, pull, the recorder, the iterating parser and documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stream_runs.h"

namespace {

struct long_scalar {
  const char *name;
  const char *header;  // after "k: "; the plain scalar's first line is "l0"
  const char *indent;  // of the content lines
  const char *trail;   // lines after the content
};

const long_scalar k_scalars[] = {
    {"literal clip", "|", "  ", "\n\n"},
    {"literal keep", "|+", "  ", "\n\n"},
    {"literal strip", "|-", "  ", "\n\n"},
    {"literal indicator", "|2", "   ", ""},
    {"folded clip", ">", "  ", "\n"},
    {"folded keep", ">+", "  ", "\n\n"},
    {"folded strip indicator", ">-2", "  ", ""},
    {"plain", "", "  ", "\n"},
};

const int k_line_counts[] = {8191, 8192, 8193, 100000};

struct built {
  std::string text;
  std::string value;
};

// The text "k: <scalar>\nend: 1\n" and the value a reader must give.
built build(const long_scalar &s, int lines) {
  const std::string header = s.header;
  const bool plain = header.empty();
  const bool folded = !plain && header[0] == '>';
  const char chomp = header.size() > 1 ? header[1] : 0;
  // Indentation past the indicator's belongs to the value.
  const std::string kept = header.size() > 1 && header.back() >= '1' && header.back() <= '9'
                               ? std::string(std::string(s.indent).size() - (header.back() - '0'), ' ')
                               : std::string();
  built b;
  b.text = "k: " + header + (plain ? " l0" : "") + "\n";
  const int first = plain ? 1 : 0;
  for (int i = first; i < lines; ++i) b.text += s.indent + std::string("l") + std::to_string(i) + "\n";
  b.text += s.trail;
  b.text += "end: 1\n";
  for (int i = 0; i < lines; ++i) {
    if (i) b.value += folded || plain ? ' ' : '\n';
    b.value += kept + "l" + std::to_string(i);
  }
  if (plain || chomp == '-') return b;
  b.value += '\n';
  if (chomp == '+') b.value += s.trail;
  return b;
}

// The value of key "k" in the events of a run: the scalar after it.
std::string value_of_k(const stream_run &run) {
  for (size_t i = 0; i + 1 < run.events.size(); ++i)
    if (run.events[i].find(" v'k' ") != std::string::npos) return run.events[i + 1];
  return "<no k>";
}

std::string document_value(const std::string &text) {
  int status = 0;
  zarnel_document *doc = zarnel_parse(text.data(), text.size(), &status);
  if (!doc) return "<status " + std::to_string(status) + ">";
  size_t len = 0;
  const char *v = zarnel_node_value(zarnel_node_map_get(zarnel_document_root(doc, 0), "k", 1), &len);
  std::string out = v ? std::string(v, len) : "<no value>";
  zarnel_document_free(doc);
  return out;
}

TEST(LongScalars, ReadInFullOnEveryRoad) {
  for (const long_scalar &s : k_scalars) {
    for (int lines : k_line_counts) {
      const built b = build(s, lines);
      const std::string where = std::string(s.name) + ", " + std::to_string(lines) + " lines";
      const stream_run push = pushed(b.text);
      ASSERT_EQ(push.status, ZARNEL_OK) << where;
      // The event line of the value as the push parser writes it, its text the expected one.
      const std::string expected_event = value_of_k(push);
      ASSERT_NE(expected_event.find(" v'" + b.value + "' "), std::string::npos) << where;
      EXPECT_EQ(value_of_k(pulled(b.text)), expected_event) << where;
      EXPECT_EQ(value_of_k(recorded(b.text, {b.text.size() / 2})), expected_event) << where;
      EXPECT_EQ(value_of_k(iterated(b.text)), expected_event) << where;
      EXPECT_EQ(document_value(b.text), b.value) << where;
    }
  }
}

}  // namespace
