// Documents built from JSON tapes against the documents the YAML engine
// builds from the same text, node by node; and tapes a builder must refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "doc/store_support.h"
#include "doc/tape_dom.h"
#include "json/exact_text.h"
#include "json/tape_support.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

store_ptr store_of_tape(zarnel_tape *tape) { return store_ptr(zrn_dom_from_tape(tape, &zrn_system_allocator)); }

// Every road that records the text gives the engine's document.
void expect_same_document(const std::string &name, const std::string &json) {
  SCOPED_TRACE(name);
  store_run direct = run_builder(json, true);
  ASSERT_EQ(direct.result, 0);
  ASSERT_TRUE(direct.store);
  exact_text text(json);
  for (tape_road road : {tape_road::strict, tape_road::lenient, tape_road::walk, tape_road::fused_columns,
                         tape_road::words_checked, tape_road::words_unchecked}) {
    SCOPED_TRACE(road_name(road));
    tape_holder h;
    const int r = build_tape(road, text.data(), text.size(), &h.tape);
    if (r != 0) continue;  // a road this text does not take
    store_ptr built = store_of_tape(&h.tape);
    ASSERT_TRUE(built);
    EXPECT_EQ(store_difference(*built, *direct.store), "");
  }
}

TEST(TapeDocument, SmallDocuments) {
  const char *const texts[] = {
      "[]", "{}", "1", "-0.5e3", "\"\"", "\"plain\"", "true", "null", "[false]",
      "{\"a\":[true,null]}", "{\"a\": {\"b\": [1, 2.5, -3e-2, \"x\"]}, \"c\": \"\"}",
      "[\"\\u00e9\", \"\\ud83d\\ude00\", \"a\\nb\\t\\\"\\\\\\/\"]", "[\"caf\xC3\xA9\"]",
      "{\"k\":1,\"k\":2}", "[123456789012345678901234567890, 1e400]", "[[[[{}]]]]",
      " {\n\t\"tabs\": [1,\t2]\n} ",
  };
  for (const char *t : texts) expect_same_document(t, t);
}

TEST(TapeDocument, Corpus) {
  const fs::path dir = JSON_CORPUS_DIR;
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  for (const fs::directory_entry &entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const std::string json = read_file(entry.path());
    exact_text text(json);
    tape_holder strict;
    // The YAML engine takes well-formed UTF-8 only, and nests deeper than the validator.
    if (name.rfind("y_", 0) != 0 || zarnel_parse_json_tape(text.data(), text.size(), &strict.tape) != 0) continue;
    expect_same_document(name, json);
  }
}

TEST(TapeDocument, BenchmarkFiles) {
  const fs::path dir = fs::path(VOZAREZAZ_TESTDATA) / "json";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no JSON benchmark files in " << dir;
  for (const char *file : {"twitter.json", "citm_catalog.json", "canada.json", "gsoc-2018.json"})
    expect_same_document(file, read_file(dir / file));
}

TEST(TapeDocument, NodesOfAnObject) {
  exact_text text("{\"a\":[true,null],\"b\":\"\\u0041c\",\"d\":\"Ac\"}");
  tape_holder h;
  ASSERT_EQ(zarnel_parse_json_tape(text.data(), text.size(), &h.tape), ZARNEL_OK);
  store_ptr s = store_of_tape(&h.tape);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->root_count, 1u);
  const zrn_node &map = s->nodes[s->roots[0]];
  EXPECT_EQ(zrn_node_kind(map), unsigned{ZARNEL_NODE_MAPPING});
  EXPECT_TRUE(map.flags & ZRN_NODE_FLOW);
  const zrn_node &key = s->nodes[zrn_node_first(map)];
  EXPECT_EQ(zrn_node_style(key), unsigned{ZARNEL_STYLE_DOUBLE_QUOTED});
  EXPECT_EQ(key.tag_id, ZARNEL_TAG_STR);
  const zrn_node &seq = s->nodes[key.next_sibling];
  EXPECT_EQ(zrn_node_kind(seq), unsigned{ZARNEL_NODE_SEQUENCE});
  EXPECT_EQ(s->nodes[zrn_node_first(seq)].tag_id, ZARNEL_TAG_BOOL);
  // An escaped string is decoded into the arena; the same text unescaped stays in the source.
  const zrn_node &escaped = s->nodes[s->nodes[seq.next_sibling].next_sibling];
  EXPECT_TRUE(zrn_span_in_arena(escaped.value));
  EXPECT_EQ(std::string(zrn_dom_text(s.get(), escaped.value), zrn_span_len(escaped.value)), "Ac");
  const zrn_node &plain = s->nodes[s->nodes[escaped.next_sibling].next_sibling];
  EXPECT_FALSE(zrn_span_in_arena(plain.value));
  EXPECT_EQ(zrn_dom_text(s.get(), plain.value), text.data() + 36);
}

// Tapes a caller built or altered: the builder refuses them instead of
// reading outside the tape or the text.
TEST(TapeDocument, RefusesTapesNoJsonGives) {
  struct alteration {
    const char *name;
    const char *json;
    uint64_t record;
    int field;  // 0 type, 1 start, 2 length, 3 count
    uint32_t value;
  };
  const alteration cases[] = {
      {"unknown type", "[1]", 2, 0, 11},
      {"a second head", "[1]", 2, 0, ZARNEL_TAPE_HEAD},
      {"close of another open", "[[1]]", 4, 1, 3},
      {"open pointing before itself", "[[1]]", 2, 1, 1},
      {"open pointing past the tape", "[1]", 1, 1, 99},
      {"scalar past the text", "[1]", 2, 1, 3},
      {"length past the text", "[\"a\"]", 2, 2, 9},
      {"unbalanced", "[[1]]", 0, 3, 5},
      {"close turned into a scalar", "[1]", 3, 0, ZARNEL_TAPE_NULL},
  };
  for (const alteration &c : cases) {
    SCOPED_TRACE(c.name);
    exact_text text(c.json);
    tape_holder h;
    ASSERT_EQ(zarnel_parse_json_tape(text.data(), text.size(), &h.tape), ZARNEL_OK);
    ASSERT_TRUE(store_of_tape(&h.tape));
    zarnel_tape &t = h.tape;
    switch (c.field) {
      case 0: t.types[c.record] = static_cast<uint8_t>(c.value); break;
      case 1: t.starts[c.record] = c.value; break;
      case 2: t.lens[c.record] = c.value; break;
      default: t.count = c.value;
    }
    EXPECT_FALSE(store_of_tape(&h.tape));
  }
}

// Tapes recorded by hand, each balanced and inside its text.
TEST(TapeDocument, RefusesHandMadeTapesOfNoDocument) {
  struct hand_tape {
    const char *name;
    std::string text;
    std::vector<uint8_t> types;
    std::vector<uint32_t> starts, lens;
  };
  const hand_tape cases[] = {
      {"key without a value", "{\"a\"}", {0, 8, 6, 9}, {0, 3, 2, 1}, {0, 0, 1, 0}},
      {"two roots", "1 2", {0, 4, 4}, {0, 0, 2}, {0, 1, 1}},
  };
  for (hand_tape c : cases) {
    SCOPED_TRACE(c.name);
    zarnel_tape t{};
    t.count = c.types.size();
    t.types = c.types.data();
    t.starts = c.starts.data();
    t.lens = c.lens.data();
    t.text = c.text.data();
    t.text_len = c.text.size();
    EXPECT_FALSE(store_of_tape(&t));
    // Without the root that should not be there, the rest is a document.
    if (c.types.size() == 3) {
      t.count = 2;
      EXPECT_TRUE(store_of_tape(&t));
    }
  }
}

// A lenient tape's number run that is no JSON number makes no document.
TEST(TapeDocument, UncheckedNumbersMustBeJson) {
  for (const char *json : {"[1.2.3]", "[01]", "hello world", "{\"a\": 1e}"}) {
    SCOPED_TRACE(json);
    exact_text text(json);
    tape_holder h;
    ASSERT_EQ(zarnel_parse_json_tape_lenient(text.data(), text.size(), &h.tape), ZARNEL_OK);
    EXPECT_FALSE(store_of_tape(&h.tape));
  }
  EXPECT_FALSE(zrn_dom_from_tape(nullptr, &zrn_system_allocator));
  zarnel_tape cleared{};
  EXPECT_FALSE(zrn_dom_from_tape(&cleared, &zrn_system_allocator));
}

}  // namespace
