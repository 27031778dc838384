// Each document of a stream read by the schema its %YAML directive names,
// under ZARNEL_SCHEMA_AUTO: tag ids, typed readers and JSON output of the
// document road, and the tag ids of the recorder's records, fed whole and
// in two pieces cut anywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vozarezaz.h"

namespace {

struct document_case {
  const char *text;  // one document with its directives
  bool yaml11;       // read by the YAML 1.1 schema
};

// Every way a mapping reaches the node store: one-line pairs, a flow
// collection, a nested block and a sequence, and the general node parser
// (a key with an anchor). A document without a directive after one with
// %YAML 1.1 is read by the core schema again.
const document_case k_documents[] = {
    {"%YAML 1.1\n---\nmode: 0755\nenabled: yes\n", true},
    {"---\nmode: 0755\nenabled: yes\n...\n", false},
    {"%YAML 1.1\n--- {mode: 0755, enabled: yes}\n...\n", true},
    {"%YAML 1.2\n---\n&k mode: 0755\nenabled: yes\n...\n", false},
    {"%YAML 1.1\n---\n&k mode: 0755\nenabled: yes\n...\n", true},
    {"mode: 0755\nenabled: yes\n...\n", false},
    {"%YAML 1.1\n---\nmode:\n  - 0755\nenabled:\n  - yes\n...\n", true},
    {"%YAML 1.2\n---\nmode: [0755]\nenabled: [yes]\n", false},
};

std::string stream_text() {
  std::string text;
  for (const document_case &d : k_documents) text += d.text;
  return text;
}

// The scalar of key, or the first item of the sequence there.
const zarnel_node *value_of(const zarnel_node *root, const char *key) {
  const zarnel_node *v = zarnel_node_map_get(root, key, std::string(key).size());
  return zarnel_node_kind(v) == ZARNEL_NODE_SEQUENCE ? zarnel_node_seq_at(v, 0) : v;
}

TEST(SchemaByDirective, DocumentsReadByTheirOwnSchema) {
  const std::string text = stream_text();
  zarnel_parse_options options{ZARNEL_SCHEMA_AUTO, 0, 0};
  int status = -1;
  zarnel_document *doc = zarnel_parse_ex(text.data(), text.size(), &options, &status);
  ASSERT_EQ(status, ZARNEL_OK) << zarnel_last_error(nullptr, nullptr);
  ASSERT_EQ(zarnel_document_count(doc), std::size(k_documents));
  for (size_t i = 0; i < std::size(k_documents); ++i) {
    const bool yaml11 = k_documents[i].yaml11;
    const zarnel_node *root = zarnel_document_root(doc, i);
    const zarnel_node *mode = value_of(root, "mode"), *enabled = value_of(root, "enabled");
    EXPECT_EQ(zarnel_node_tag_id(mode), ZARNEL_TAG_INT) << i;
    int64_t n = 0;
    EXPECT_EQ(zarnel_node_int(mode, &n), ZARNEL_OK) << i;
    EXPECT_EQ(n, yaml11 ? 493 : 755) << i;
    EXPECT_EQ(zarnel_node_tag_id(enabled), yaml11 ? ZARNEL_TAG_BOOL : ZARNEL_TAG_STR) << i;
    int b = -1;
    EXPECT_EQ(zarnel_node_bool(enabled, &b), yaml11 ? ZARNEL_OK : ZARNEL_ERR_PARSE) << i;
    EXPECT_EQ(b, yaml11 ? 1 : -1) << i;
  }
  size_t len = 0;
  char *json = zarnel_serialize_json_ex(doc, &len, 1);
  ASSERT_NE(json, nullptr);
  std::string expected;
  for (const document_case &d : k_documents) {
    const bool seq = std::string(d.text).find('[') != std::string::npos ||
                     std::string(d.text).find("  -") != std::string::npos;
    const std::string mode = d.yaml11 ? "493" : "755", enabled = d.yaml11 ? "true" : "\"yes\"";
    expected += seq ? "{\"mode\":[" + mode + "],\"enabled\":[" + enabled + "]}\n"
                    : "{\"mode\":" + mode + ",\"enabled\":" + enabled + "}\n";
  }
  EXPECT_EQ(std::string(json, len), expected);
  zarnel_free(json);
  zarnel_document_free(doc);
}

TEST(SchemaByDirective, OtherSchemasIgnoreTheDirective) {
  const std::string text = stream_text();
  for (uint32_t schema : {ZARNEL_SCHEMA_CORE12, ZARNEL_SCHEMA_COMPAT11}) {
    zarnel_parse_options options{schema, 0, 0};
    int status = -1;
    zarnel_document *doc = zarnel_parse_ex(text.data(), text.size(), &options, &status);
    ASSERT_EQ(status, ZARNEL_OK);
    for (size_t i = 0; i < std::size(k_documents); ++i) {
      int64_t n = 0;
      EXPECT_EQ(zarnel_node_int(value_of(zarnel_document_root(doc, i), "mode"), &n), ZARNEL_OK);
      EXPECT_EQ(n, schema == ZARNEL_SCHEMA_COMPAT11 ? 493 : 755) << schema << " " << i;
    }
    zarnel_document_free(doc);
  }
}

// Values a merge key copies read by the schema of the document they came from.
TEST(SchemaByDirective, MergedValuesKeepTheirDocumentsSchema) {
  const std::string text =
      "%YAML 1.1\n---\nbase: &b {mode: 0755}\nx:\n  <<: *b\n...\n---\nbase: &b {mode: 0755}\ny: {<<: *b}\n";
  zarnel_parse_options options{ZARNEL_SCHEMA_AUTO, 0, ZARNEL_PARSE_MERGE_KEYS};
  int status = -1;
  zarnel_document *doc = zarnel_parse_ex(text.data(), text.size(), &options, &status);
  ASSERT_EQ(status, ZARNEL_OK);
  const struct {
    size_t doc;
    const char *key;
    int64_t mode;
  } cases[] = {{0, "base", 493}, {0, "x", 493}, {1, "base", 755}, {1, "y", 755}};
  for (const auto &c : cases) {
    int64_t n = 0;
    const zarnel_node *map = value_of(zarnel_document_root(doc, c.doc), c.key);
    EXPECT_EQ(zarnel_node_int(value_of(map, "mode"), &n), ZARNEL_OK) << c.key;
    EXPECT_EQ(n, c.mode) << c.doc << " " << c.key;
  }
  zarnel_document_free(doc);
}

// Tag ids of the scalar records, the text fed in pieces ending at cuts.
std::vector<int> recorded_tag_ids(const std::string &text, const std::vector<size_t> &cuts) {
  std::vector<int> ids;
  zarnel_recorder *r = zarnel_recorder_new_ex(ZARNEL_SCHEMA_AUTO);
  size_t from = 0;
  auto feed = [&](size_t to, int final) {
    EXPECT_EQ(zarnel_recorder_feed(r, text.data() + from, to - from, final), ZARNEL_OK);
    from = to;
    size_t count = 0;
    const zrn_rec *recs = zarnel_recorder_records(r, &count);
    for (size_t i = 0; i < count; ++i)
      if (recs[i].kind == ZARNEL_EVENT_SCALAR) ids.push_back(recs[i].tag_id);
  };
  for (size_t cut : cuts) feed(cut, 0);
  feed(text.size(), 1);
  zarnel_recorder_free(r);
  return ids;
}

TEST(SchemaByDirective, RecorderSettlesTagIdsByEachDocumentsSchema) {
  const std::string text = stream_text();
  std::vector<int> expected;
  for (const document_case &d : k_documents) {
    expected.insert(expected.end(), {ZARNEL_TAG_STR, ZARNEL_TAG_INT, ZARNEL_TAG_STR,
                                     d.yaml11 ? ZARNEL_TAG_BOOL : ZARNEL_TAG_STR});
  }
  EXPECT_EQ(recorded_tag_ids(text, {}), expected);
  for (size_t cut = 1; cut < text.size(); ++cut) EXPECT_EQ(recorded_tag_ids(text, {cut}), expected) << cut;
}

}  // namespace
