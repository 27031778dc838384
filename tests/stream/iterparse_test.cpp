// The iterating parser's documents are those of one zarnel_parse of the
// whole stream: same nodes, texts, styles, tags and anchors, document by
// document, also when NEL, LS or PS break the lines and when the second
// document has an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine/suite_texts.h"
#include "generated_streams.h"
#include "vozarezaz.h"

namespace {

// Writes the anchor, then the tag, each with a trailing space, so an anchor "x" without a tag
// gives "&x ". A length of 0 leaves the part out and its pointer unread. Both dumpers call this,
// so their outputs differ here only if the parsers' data differ.
std::string props(const char *anchor, size_t anchor_len, const char *tag, size_t tag_len) {
  std::string out;
  if (anchor_len) out += "&" + std::string(anchor, anchor_len) + " ";
  if (tag_len) out += "<" + std::string(tag, tag_len) + "> ";
  return out;
}

std::string node_dump(zarnel_node *n) {
  size_t anchor_len = 0, tag_len = 0, len = 0;
  const char *anchor = zarnel_node_anchor(n, &anchor_len);
  const char *tag = zarnel_node_tag(n, &tag_len);
  std::string out = props(anchor, anchor_len, tag, tag_len);
  switch (zarnel_node_kind(n)) {
    case ZARNEL_NODE_SCALAR: {
      // std::string cannot be built from a null pointer, so "" stands in for a null value; that
      // needs len to be 0 in that case.
      const char *v = zarnel_node_value(n, &len);
      return out + "=" + std::to_string(zarnel_node_style(n)) + "'" + std::string(v ? v : "", len) + "'";
    }
    case ZARNEL_NODE_ALIAS: {
      const char *v = zarnel_node_value(n, &len);
      return out + "*" + std::string(v, len);
    }
    case ZARNEL_NODE_SEQUENCE:
      out += "[";
      for (size_t i = 0; i < zarnel_node_seq_count(n); ++i) out += " " + node_dump(zarnel_node_seq_at(n, i));
      return out + " ]";
    default:
      out += "{";
      for (size_t i = 0; i < zarnel_node_map_count(n); ++i) {
        zarnel_node *k = nullptr, *v = nullptr;
        zarnel_node_map_at(n, i, &k, &v);
        out += " " + node_dump(k) + ": " + node_dump(v);
      }
      return out + " }";
  }
}

// The node that starts at events[*at], in node_dump's notation; *at moves past it.
std::string event_dump(const zarnel_event *events, size_t *at) {
  // The index moves on before the switch, so a scalar or alias is already passed when its text is
  // returned, and a collection has only its end event left to skip. The loops below have no count
  // to stop them: the events must hold a matching end for each start.
  const zarnel_event &ev = events[(*at)++];
  std::string out = props(ev.anchor, ev.anchor_len, ev.tag, ev.tag_len);
  switch (ev.kind) {
    case ZARNEL_EVENT_SCALAR:
      return out + "=" + std::to_string(ev.style) + "'" +
             std::string(ev.value ? ev.value : "", ev.value_len) + "'";
    case ZARNEL_EVENT_ALIAS:
      return out + "*" + std::string(ev.value, ev.value_len);
    case ZARNEL_EVENT_SEQUENCE_START:
      out += "[";
      while (events[*at].kind != ZARNEL_EVENT_SEQUENCE_END) out += " " + event_dump(events, at);
      ++*at;
      return out + " ]";
    default:
      out += "{";
      while (events[*at].kind != ZARNEL_EVENT_MAPPING_END) {
        // Key and value are appended in two statements because each call moves *at. Within one +
        // expression the order of the two calls would be unspecified, and the value could be read
        // as the key.
        out += " " + event_dump(events, at);
        out += ": " + event_dump(events, at);
      }
      ++*at;
      return out + " }";
  }
}

struct iteration {
  std::vector<std::string> documents;
  int status = ZARNEL_OK;
  unsigned line = 0, column = 0;
};

iteration iterate(const std::string &text) {
  iteration out;
  zarnel_iterparse *it = zarnel_iterparse_new(text.data(), text.size());
  size_t count = 0;
  // A null batch ends the loop after a failure as well as at the end of the stream; the status
  // read afterwards tells the two apart.
  while (const zarnel_event *evs = zarnel_iterparse_next(it, &count)) {
    size_t at = 0;
    while (at < count && evs[at].kind != ZARNEL_EVENT_DOCUMENT_START) ++at;
    // A batch without a document start adds no document. Only the first start in a batch is looked
    // for, so a batch with two documents would show up as one missing in the comparison.
    if (at == count) continue;
    ++at;
    // A document cut short by an error has no whole root to compare.
    if (at < count && evs[count - 1].kind == ZARNEL_EVENT_DOCUMENT_END)
      out.documents.push_back(event_dump(evs, &at));
  }
  out.status = zarnel_iterparse_status(it, &out.line, &out.column);
  // The dumps are strings of their own, so they outlive the parser and its events.
  zarnel_iterparse_free(it);
  return out;
}

struct parsed {
  std::vector<std::string> documents;
  int status = ZARNEL_OK;
  unsigned line = 0, column = 0;
};

parsed parse_whole(const std::string &text) {
  parsed out;
  zarnel_document *doc = zarnel_parse(text.data(), text.size(), &out.status);
  if (out.status != ZARNEL_OK) zarnel_last_error(&out.line, &out.column);
  for (size_t i = 0; i < zarnel_document_count(doc); ++i)
    out.documents.push_back(node_dump(zarnel_document_root(doc, i)));
  zarnel_document_free(doc);
  return out;
}

// Replaces each \n by LS, NEL and PS in turn, so four line ends become LS, NEL, PS, LS. A \r
// before the \n stays in place.
std::string unicode_breaks(const std::string &text) {
  static const char *const k_breaks[] = {"\xE2\x80\xA8", "\xC2\x85", "\xE2\x80\xA9"};
  std::string out;
  unsigned n = 0;
  for (char c : text) out += c == '\n' ? std::string(k_breaks[n++ % 3]) : std::string(1, c);
  return out;
}

TEST(IterparseDocuments, SameDocumentsAsOneParseOfTheStream) {
  std::vector<std::string> texts = suite_texts();
  const bool suite_present = !texts.empty();
  for (unsigned seed = 1; seed <= 60; ++seed) {
    texts.push_back(generated_stream(seed));
    texts.push_back(unicode_breaks(generated_stream(seed)));
  }
  size_t compared = 0;
  for (const std::string &text : texts) {
    const parsed whole = parse_whole(text);
    // Texts the whole parse rejects are passed over here, as this test compares only successful
    // runs.
    if (whole.status != ZARNEL_OK) continue;
    const iteration it = iterate(text);
    ASSERT_EQ(it.status, ZARNEL_OK) << text;
    ASSERT_EQ(it.documents, whole.documents) << text;
    compared += whole.documents.size();
  }
  if (!suite_present)
    GTEST_SKIP() << "yaml-test-suite not found under " VOZAREZAZ_TESTDATA
                    ": only generated streams were compared";
  // Guards against a pass in which nearly every text was skipped. It is reached only with the
  // suite present, since GTEST_SKIP returns from the test.
  EXPECT_GT(compared, 400u);
}

TEST(IterparseDocuments, ErrorInTheSecondDocument) {
  const std::string first = "a: &x [1, 2]\nb: *x\n";
  // The three endings are a flow mapping left open, a key indented under a plain value, and a
  // directive with no "---" after it.
  for (const std::string &second :
       {std::string("--- {c: 1\n"), std::string("---\nc: 1\n  d: 2\n"), std::string("...\n%YAML 1.2\nx\n")}) {
    for (const std::string &text : {first + second, unicode_breaks(first + second)}) {
      const parsed whole = parse_whole(text);
      ASSERT_EQ(whole.status, ZARNEL_ERR_PARSE) << text;
      const iteration it = iterate(text);
      // The expected documents come from the first text parsed alone with \n breaks. They serve
      // for the other breaks too, because no scalar in it spans a line.
      EXPECT_EQ(it.documents, parse_whole(first).documents) << text;
      EXPECT_EQ(it.status, ZARNEL_ERR_PARSE) << text;
      // Matching the whole parse means the position counts from the start of the stream, not of
      // the failing document.
      EXPECT_EQ(it.line, whole.line) << text;
      EXPECT_EQ(it.column, whole.column) << text;
    }
  }
}

}  // namespace
