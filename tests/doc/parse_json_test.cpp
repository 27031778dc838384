// zarnel_parse_json: its tape road, its direct road and the YAML reader give
// the same tree through the queries; what is not strict JSON fails with the
// validator's offset; and the limits, the lazy build and memory failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "doc/document.h"
#include "doc/json_document.h"
#include "doc/json_store.h"
#include "doc/query_tree.h"
#include "json/exact_text.h"
#include "support/counting_allocator.h"

namespace {

namespace fs = std::filesystem;

struct doc_deleter {
  void operator()(zarnel_document *d) const { zarnel_document_free(d); }
};
using doc_ptr = std::unique_ptr<zarnel_document, doc_deleter>;

std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

enum class road { tape, direct };

// The roads that must agree on a valid text: the tape road when it takes
// the text (and it must when tape_expected), the direct one, the entry point,
// and the YAML reader unless the text is one it reads otherwise.
// How the YAML reader must read a JSON text: to the same tree; to the same
// tree unless it refuses a character YAML does not allow in a stream (DEL,
// C1 controls) with an encoding error; or otherwise (line separators it
// takes as breaks, keys over 1024 bytes).
enum class yaml_reads { alike, alike_if_printable, otherwise };

void expect_roads_agree(const std::string &name, const std::string &json, bool tape_expected, yaml_reads yaml_rule) {
  SCOPED_TRACE(name);
  exact_text text(json);
  int status = -1;
  doc_ptr direct(zrn_json_direct_document(&zrn_system_allocator, text.data(), text.size(), &status));
  ASSERT_EQ(status, ZARNEL_OK) << zarnel_last_error(nullptr, nullptr);
  ASSERT_TRUE(direct);
  const std::string expected = query_tree(direct.get());
  EXPECT_EQ(zarnel_document_count(direct.get()), 1u);

  doc_ptr tape(zrn_json_tape_document(&zrn_system_allocator, text.data(), text.size()));
  if (tape_expected) {
    EXPECT_TRUE(tape) << "the tape road declined";
  }
  if (tape) {
    EXPECT_EQ(query_tree(tape.get()), expected) << "tape road";
  }

  doc_ptr entry(zarnel_parse_json(text.data(), text.size(), &status));
  ASSERT_EQ(status, ZARNEL_OK);
  EXPECT_EQ(query_tree(entry.get()), expected) << "zarnel_parse_json";

  if (yaml_rule == yaml_reads::otherwise) return;
  doc_ptr yaml(zarnel_parse(text.data(), text.size(), &status));
  if (yaml_rule == yaml_reads::alike_if_printable && status == ZARNEL_ERR_ENCODING) return;
  ASSERT_EQ(status, ZARNEL_OK) << zarnel_last_error(nullptr, nullptr);
  EXPECT_EQ(query_tree(yaml.get()), expected) << "zarnel_parse";
}

// A text that is no strict JSON: the entry point and the direct road fail
// with the status and the message, and the tape road declines it.
void expect_refused(const std::string &name, const std::string &json, int want_status, const std::string &message) {
  SCOPED_TRACE(name);
  exact_text text(json);
  int status = -1;
  EXPECT_EQ(zarnel_parse_json(text.data(), text.size(), &status), nullptr);
  EXPECT_EQ(status, want_status);
  EXPECT_EQ(zarnel_last_error(nullptr, nullptr), message);
  EXPECT_EQ(zrn_json_direct_document(&zrn_system_allocator, text.data(), text.size(), &status), nullptr);
  EXPECT_EQ(status, want_status);
  EXPECT_EQ(zarnel_last_error(nullptr, nullptr), message);
  EXPECT_EQ(zrn_json_tape_document(&zrn_system_allocator, text.data(), text.size()), nullptr);
}

std::string at_byte(const char *what, size_t offset) { return what + (" at byte " + std::to_string(offset)); }

// A text judged as the strict JSON tape judges it, which has the same grammar
// and nesting limit and reports the same messages.
void expect_as_strict_tape(const std::string &name, const std::string &json, yaml_reads yaml_rule) {
  exact_text text(json);
  zarnel_tape tape;
  const int status = zarnel_parse_json_tape(text.data(), text.size(), &tape);
  zarnel_tape_free(&tape);
  if (status == ZARNEL_OK)
    expect_roads_agree(name, json, false, yaml_rule);
  else
    expect_refused(name, json, status, zarnel_last_error(nullptr, nullptr));
}

std::string nested(int levels, const std::string &inner) {
  return std::string(static_cast<size_t>(levels), '[') + inner + std::string(static_cast<size_t>(levels), ']');
}

TEST(ParseJson, RoadsAgreeOnTexts) {
  struct text_case {
    const char *name;
    std::string json;
    bool tape;  // a container the tape road records
    yaml_reads yaml;
  };
  const text_case cases[] = {
      {"number root", "42", false, yaml_reads::alike},
      {"string root with blanks", " \"a b\" \n", false, yaml_reads::alike},
      {"literal roots", "true", false, yaml_reads::alike},
      {"null root", "null", false, yaml_reads::alike},
      {"negative float root", "-0.5e-3", false, yaml_reads::alike},
      {"empty string root", "\"\"", false, yaml_reads::alike},
      {"empty collections", "[{}, [], {\"a\": []}]", true, yaml_reads::alike},
      {"every scalar", "[1, -0, 2.5, 1E400, 123456789012345678901234567890, true, false, null, \"s\"]", true, yaml_reads::alike},
      {"escapes", "[\"\\u00e9\\ud83d\\ude00\", \"a\\nb\\t\\\"\\\\\\/\\b\\f\\r\", \"\\u0000\"]", true, yaml_reads::alike},
      {"escaped key", "{\"\\u0041\": \"A\", \"A\": \"\\u0041\"}", true, yaml_reads::alike},
      {"repeated keys stay in order", "{\"k\": 1, \"k\": 2, \"j\": 3, \"k\": 4}", true, yaml_reads::alike},
      {"accented letters", "[\"caf\xC3\xA9\", {\"\xE2\x82\xAC\": \"\xF0\x9F\x98\x80\"}]", true, yaml_reads::alike},
      {"tabs between tokens", "{\n\t\"a\":\t[1,\t2]\n}", true, yaml_reads::alike},
      {"carriage returns", "{\r\n  \"a\" : 1\r\n}\r\n", true, yaml_reads::alike},
      {"blanks before the root", " \n [1]", true, yaml_reads::alike},
      {"deep nesting", nested(256, "\"x\""), true, yaml_reads::alike},
      {"DEL inside a string", "[\"a\x7F" "b\"]", true, yaml_reads::alike_if_printable},
      {"a line separator inside a string", "[\"a\xE2\x80\xA8" "b\"]", true, yaml_reads::otherwise},
      {"a key over 1024 bytes", "{\"" + std::string(1100, 'k') + "\": 1}", true, yaml_reads::otherwise},
      {"a long escaped string", "[\"" + std::string(5000, 'x') + "\\n\"]", true, yaml_reads::alike},
  };
  for (const text_case &c : cases) expect_roads_agree(c.name, c.json, c.tape, c.yaml);
}

TEST(ParseJson, RefusesWhatIsNoStrictJson) {
  struct refusal {
    const char *name;
    std::string json;
    int status;
    size_t offset;
  };
  const refusal cases[] = {
      {"empty text", "", ZARNEL_ERR_PARSE, 0},
      {"only blanks", "  \n\t ", ZARNEL_ERR_PARSE, 5},
      {"byte-order mark", "\xEF\xBB\xBF[1]", ZARNEL_ERR_PARSE, 0},
      {"leading zero", "01", ZARNEL_ERR_PARSE, 0},
      {"trailing comma", "[1,]", ZARNEL_ERR_PARSE, 3},
      {"trailing comma in an object", "{\"a\":1,}", ZARNEL_ERR_PARSE, 7},
      {"key without a colon", "{\"a\" 1}", ZARNEL_ERR_PARSE, 5},
      {"number as a key", "{1: 2}", ZARNEL_ERR_PARSE, 2},
      {"missing comma", "[1 2]", ZARNEL_ERR_PARSE, 3},
      {"second value", "[1] [2]", ZARNEL_ERR_PARSE, 4},
      {"unclosed array", "[1, [2]", ZARNEL_ERR_PARSE, 7},
      {"bracket mismatch", "[1}", ZARNEL_ERR_PARSE, 2},
      {"single quotes", "['a']", ZARNEL_ERR_PARSE, 1},
      {"raw tab in a string", "[\"a\tb\"]", ZARNEL_ERR_PARSE, 1},
      {"raw line feed in a string", "[\"a\nb\"]", ZARNEL_ERR_PARSE, 1},
      {"lone low surrogate escape", "[\"\\udc00\"]", ZARNEL_ERR_PARSE, 1},
      {"high surrogate escape alone", "[\"\\ud800x\"]", ZARNEL_ERR_PARSE, 1},
      {"unknown escape", "[\"\\x41\"]", ZARNEL_ERR_PARSE, 1},
      {"literal run on", "[nulls]", ZARNEL_ERR_PARSE, 5},
      {"plus sign", "[+1]", ZARNEL_ERR_PARSE, 1},
      {"fraction without digits", "[1.]", ZARNEL_ERR_PARSE, 1},
      {"comment", "[1] // no", ZARNEL_ERR_PARSE, 4},
      {"one level too deep", nested(257, ""), ZARNEL_ERR_PARSE, 256},
      {"one level too deep under an object", "{\"a\":" + nested(256, "") + "}", ZARNEL_ERR_PARSE, 260},
      {"invalid JSON before bad UTF-8", "[\"\xFF\", 01]", ZARNEL_ERR_PARSE, 6},
      {"0xFF in a string", "[\"ab\xFF\"]", ZARNEL_ERR_ENCODING, 4},
      {"0xFF in a root string", "\"\xFF\"", ZARNEL_ERR_ENCODING, 1},
      {"overlong encoding", "[\"\xC0\xAF\"]", ZARNEL_ERR_ENCODING, 2},
      {"encoded surrogate", "{\"k\": \"\xED\xA0\x80\"}", ZARNEL_ERR_ENCODING, 8},
      {"truncated sequence", "[\"\xE2\x82\"]", ZARNEL_ERR_ENCODING, 4},
      {"beyond U+10FFFF", "[\"\xF4\x90\x80\x80\"]", ZARNEL_ERR_ENCODING, 3},
  };
  for (const refusal &c : cases)
    expect_refused(c.name, c.json, c.status,
                   at_byte(c.status == ZARNEL_ERR_ENCODING ? "ill-formed UTF-8" : "not strict JSON", c.offset));
}

// Both roads nest as deep as the tape, one collection deeper than the validator.
TEST(ParseJson, NestingLimit) {
  const std::string deepest = "{\"a\":" + nested(255, "1") + "}";
  size_t offset = 0;
  EXPECT_EQ(zrn_json_document(deepest.data(), deepest.size(), &offset), 0);
  for (road r : {road::tape, road::direct}) {
    int status = -1;
    doc_ptr doc(r == road::tape ? zrn_json_tape_document(&zrn_system_allocator, deepest.data(), deepest.size())
                                : zrn_json_direct_document(&zrn_system_allocator, deepest.data(), deepest.size(),
                                                           &status));
    ASSERT_TRUE(doc);
    EXPECT_EQ(query_depth(doc.get()), 256);
  }
}

TEST(ParseJson, Arguments) {
  int status = -1;
  EXPECT_EQ(zarnel_parse_json(nullptr, 3, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_parse_json(nullptr, 0, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_PARSE);
  EXPECT_STREQ(zarnel_last_error(nullptr, nullptr), "not strict JSON at byte 0");
  // The length is refused before a byte is read, as by every entry point.
  const char one[] = "[";
  EXPECT_EQ(zarnel_parse_json(one, size_t{ZARNEL_MAX_TEXT_LENGTH} + 1, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
  EXPECT_NE(std::string(zarnel_last_error(nullptr, nullptr)).find("exceeds the limit"), std::string::npos);
  doc_ptr quiet(zarnel_parse_json("[1]", 3, nullptr));
  EXPECT_TRUE(quiet);
}

// The tape road leaves the nodes for the first query; escaped strings are
// decoded into the arena and the others referenced in the text, by either road.
TEST(ParseJson, NodesAndWhereTheirTextsLive) {
  exact_text text("{\"e\": \"\\u00e9t\\u00e9\", \"p\": \"plain\"}");
  for (road r : {road::tape, road::direct}) {
    SCOPED_TRACE(r == road::tape ? "tape" : "direct");
    int status = -1;
    doc_ptr doc(r == road::tape ? zrn_json_tape_document(&zrn_system_allocator, text.data(), text.size())
                                : zrn_json_direct_document(&zrn_system_allocator, text.data(), text.size(), &status));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->dom == nullptr, r == road::tape);
    EXPECT_EQ(doc->json_tape != nullptr, r == road::tape);
    zarnel_node *root = zarnel_document_root(doc.get(), 0);
    ASSERT_TRUE(root);
    EXPECT_TRUE(doc->dom);
    EXPECT_EQ(doc->json_tape, nullptr);
    zarnel_node *escaped = zarnel_node_map_get(root, "e", 1);
    zarnel_node *plain = zarnel_node_map_get(root, "p", 1);
    ASSERT_TRUE(escaped && plain);
    size_t len = 0;
    const char *decoded = zarnel_node_value(escaped, &len);
    EXPECT_EQ(std::string(decoded, len), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(zarnel_node_value(plain, &len), text.data() + 29);
    EXPECT_EQ(len, 5u);
    EXPECT_TRUE(zrn_span_in_arena(doc->dom->nodes[zarnel_node_id(escaped)].value));
    EXPECT_FALSE(zrn_span_in_arena(doc->dom->nodes[zarnel_node_id(plain)].value));
    EXPECT_EQ(zarnel_node_style(escaped), ZARNEL_STYLE_DOUBLE_QUOTED);
  }
}

TEST(ParseJson, ScalarRootsTakeTheDirectRoad) {
  exact_text text("  true ");
  int status = -1;
  doc_ptr doc(zarnel_parse_json(text.data(), text.size(), &status));
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->dom);
  EXPECT_EQ(doc->json_tape, nullptr);
  zarnel_node *root = zarnel_document_root(doc.get(), 0);
  EXPECT_EQ(zarnel_node_tag_id(root), ZARNEL_TAG_BOOL);
  EXPECT_EQ(zarnel_node_style(root), ZARNEL_STYLE_PLAIN);
}

// Every allocation of either road may fail: the failure is reported and
// nothing is left behind.
TEST(ParseJson, MemoryFailures) {
  exact_text text("{\"a\": [\"\\u00e9\", 1, 2.5, {\"b\": null}], \"c\": \"" + std::string(300, 'x') + "\"}");
  for (long fail = 0;; ++fail) {
    CountingAllocator counting(fail);
    int status = -1;
    zarnel_document *doc = zrn_json_direct_document(&counting.alloc, text.data(), text.size(), &status);
    if (doc) {
      EXPECT_EQ(status, ZARNEL_OK);
      zarnel_document_free(doc);
      EXPECT_EQ(counting.live, 0);
      break;
    }
    EXPECT_EQ(status, ZARNEL_ERR_NOMEM) << "allocation " << fail;
    EXPECT_EQ(counting.live, 0) << "allocation " << fail;
  }
  for (long fail = 0;; ++fail) {
    CountingAllocator counting(fail);
    zarnel_document *doc = zrn_json_tape_document(&counting.alloc, text.data(), text.size());
    if (!doc) {
      EXPECT_EQ(counting.live, 0) << "allocation " << fail;
      continue;
    }
    // The nodes built on first use can fail too; a later query tries again.
    const bool built = zrn_doc_dom(doc) != nullptr;
    if (!built) {
      EXPECT_EQ(doc->dom, nullptr);
      EXPECT_NE(doc->json_tape, nullptr);
    }
    zarnel_document_free(doc);
    EXPECT_EQ(counting.live, 0) << "allocation " << fail;
    if (built) break;
  }
}

TEST(ParseJson, BenchmarkFiles) {
  const fs::path dir = fs::path(VOZAREZAZ_TESTDATA) / "json";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no JSON benchmark files in " << dir;
  for (const char *file : {"twitter.json", "citm_catalog.json", "canada.json", "gsoc-2018.json"})
    expect_roads_agree(file, read_file(dir / file), true, yaml_reads::alike);
}

// The JSON of the YAML test suite's cases: what the validator takes, every
// road reads as the YAML reader does; the rest (streams of several values)
// fails at the validator's offset.
TEST(ParseJson, SuiteJson) {
  const fs::path root = fs::path(VOZAREZAZ_TESTDATA) / "yaml-test-suite";
  if (!fs::is_directory(root)) GTEST_SKIP() << "no YAML test suite in " << root;
  int valid = 0;
  for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename() != "in.json") continue;
    const std::string json = read_file(entry.path());
    const std::string name = entry.path().parent_path().lexically_relative(root).string();
    size_t offset = 0;
    if (zrn_json_document(json.data(), json.size(), &offset)) {
      expect_roads_agree(name, json, false, yaml_reads::alike);
      ++valid;
    } else {
      expect_refused(name, json, ZARNEL_ERR_PARSE, at_byte("not strict JSON", offset));
    }
  }
  EXPECT_GT(valid, 0);
}

// The JSON corpus, its texts judged as the strict tape judges them (the
// validator's corpus holds texts 256 levels deep, which the tape and both
// roads take).
TEST(ParseJson, Corpus) {
  const fs::path dir = JSON_CORPUS_DIR;
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  for (const fs::directory_entry &entry : fs::directory_iterator(dir))
    expect_as_strict_tape(entry.path().filename().string(), read_file(entry.path()), yaml_reads::alike_if_printable);
}

}  // namespace
