// The fast recorders against the engine: which writer takes each text, and
// that the tape it writes builds the direct parse's documents, with the
// same failures, under every nesting limit from 1 to 6 and both schemas.
// A text behind "---\n", and behind a marker line the fast recorders leave
// to the engine, must give the same tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/parse.h"
#include "store_support.h"
#include "tape_difference.h"
#include "ytape/tape.h"

namespace {

constexpr int k_none = -1;  // no document: an empty stream or a failure
constexpr int k_engine = ZRN_YT_BY_ENGINE, k_rooted = ZRN_YT_BY_ROOTED_FLOW, k_fused = ZRN_YT_BY_FUSED;

// The trees of two texts parsed in tape mode; empty when they agree.
std::string tree_difference(const std::string &a, const std::string &b) {
  int sa = 0, sb = 0;
  zarnel_document *da =
      zrn_parse_impl(&zrn_system_allocator, a.data(), a.size(), nullptr, false, &sa, zrn_parse_mode::tape);
  zarnel_document *db =
      zrn_parse_impl(&zrn_system_allocator, b.data(), b.size(), nullptr, false, &sb, zrn_parse_mode::tape);
  std::string out;
  if (sa != sb || !da != !db)
    out = "status " + std::to_string(sa) + " and " + std::to_string(sb);
  else if (da)
    out = store_difference(*zrn_doc_dom(da), *zrn_doc_dom(db));
  zarnel_document_free(da);
  zarnel_document_free(db);
  return out;
}

// Every limit from 1 to 6 and none, under each schema: the same outcome in
// both modes, taken by `recorder` while the limit allows `nesting` levels
// and refused by the engine beyond it. The recorders taking each text are
// counted into taken.
void expect_recorded(const std::string &text, int recorder, int nesting, const std::string &what,
                     std::vector<int> *taken = nullptr) {
  for (unsigned schema : {ZARNEL_SCHEMA_CORE12, ZARNEL_SCHEMA_COMPAT11, ZARNEL_SCHEMA_AUTO}) {
    for (int limit = 0; limit <= 6; ++limit) {
      const zarnel_parse_options options{schema, limit, 0};
      int took = k_none;
      EXPECT_EQ(tape_mode_difference(text, options, &took), "")
          << what << " (schema " << schema << ", limit " << limit << "):\n" << text;
      if (taken) {
        taken->push_back(took);
        continue;
      }
      // Past the limit the engine refuses the text; the fused recorder also
      // declines some texts near it that the engine still reads (it counts
      // every anchor alone on its line above a collection as a level).
      const bool within = limit == 0 || limit >= nesting;
      if (within || recorder != k_fused)
        EXPECT_EQ(took, within ? recorder : k_none) << what << " (schema " << schema << ", limit " << limit << "):\n" << text;
      else
        EXPECT_NE(took, k_fused) << what << " (schema " << schema << ", limit " << limit << "):\n" << text;
    }
  }
  // Behind a marker the tree stays the same; behind one with a comment the
  // fast recorders decline, and the engine must build it too.
  if (!taken && recorder != k_engine && recorder != k_none && text.rfind("---", 0) != 0) {
    EXPECT_EQ(tree_difference(text, "---\n" + text), "") << what << " behind a marker:\n" << text;
    EXPECT_EQ(tree_difference(text, "--- # a document\n" + text), "") << what << " behind a marker:\n" << text;
  }
}

struct recorded_case {
  const char *text;
  int recorder;  // the writer that takes it without a limit; k_none for no document
  int nesting;   // collections nested at the deepest point
};

TEST(recorders, each_text_is_taken_by_its_recorder_and_builds_the_direct_documents) {
  const std::vector<recorded_case> cases = {
      {"a: 1\n", k_fused, 1},
      {"[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]\n", k_rooted, 1},
      {"  {\"a\": [1, 2, {\"b\": null}], \"c\": \"text\"}\n\n", k_rooted, 3},
      {"[[[[1]]]]", k_rooted, 4},
      {"{\"a\": {\"b\": {\"c\": {\"d\": [true, false]}}}}", k_rooted, 5},
      {"a:\n  b:\n    c:\n      d: 1\n", k_fused, 4},
      // A flow collection's levels count from the document's root.
      {"a:\n  b:\n    c:\n      d:\n        e:\n          f: [1, 2]\n", k_engine, 7},
      {"[1, 2] # a comment after it\n", k_engine, 1},
      {"{a: 1, b: [x, y, z], c: {d: e}}\n", k_engine, 2},
      {"- a\n- b\n", k_engine, 1},
      {"k:\nj: 1\n", k_fused, 1},
      {"k: # nothing\nj: 1\n", k_fused, 1},
      {"k:\n", k_engine, 1},
      {"base: &b\n  x: 1\ncopy: *b\n", k_fused, 3},
      {"s: &s 1\ncopy: *s\n", k_engine, 1},
      {"a: &x\n  k: 1\nb: &x\n  k: 2\nc: *x\n", k_fused, 3},
      {"a: &x\n  k: 1\nb: &x 2\nc: *x\n", k_engine, 3},
      {"a: &x\n  k: *x\n", k_engine, 3},
      {"s: &a\n  - x\n  - y\nc: *a\nd: &b\n  - z\n", k_fused, 3},
      {"s:\n- a\n- b\nt:\n  - c\n  - d # note\nu: v\n", k_fused, 2},
      {"s: &a\n- a\n", k_engine, 3},
      {"t: |\n  one\n\n  two\n\n\n", k_fused, 1},
      {"t: |  # a comment\n\n\n  one\n   two\nu: 1\n", k_fused, 1},
      {"t: |\n     \n  x\n", k_none, 1},
      {"t: |\n  x\n  y", k_fused, 1},
      {"t: |-\n  x\n", k_fused, 1},
      // Folding and chomping are the engine's finisher's.
      {"t: >\n  one\n  two\n\n  three\n    more\n  four\n\n\nu: >-\n  a\n  b\n\nv: |+\n  k\n\n\nw: >+\n  z\n", k_fused, 1},
      {"t: |-  # c\n\n  x\n\n", k_fused, 1},
      {"t: >\n\n\n", k_engine, 1},
      {"t: |2\n   x\n", k_engine, 1},
      {"t: |-+\n  x\n", k_none, 1},
      {"t: > x\n  y\n", k_none, 1},
      {"t: >#c\n  y\n", k_none, 1},
      {"t: >\n  a\tb\n", k_engine, 1},
      {"t: >\n    \n  x\n", k_none, 1},
      {"s:\n- k: >-\n    folded\n    text\n  j: 1\n", k_fused, 3},
      {"t: >\n  x\n  y", k_fused, 1},
      {"a: 1\r\nb:\r\n  c: d\r\nt: |\r\n  x\r\n\r\n  y\r\n", k_fused, 2},
      {"a: 1\rb: 2\n", k_engine, 1},
      {"a: 1\nb: ,x\n", k_none, 1},
      {"a: 1\nb: @x\n", k_none, 1},
      {"a: 1\nb: `x\n", k_none, 1},
      {"a: 1\nb: [x\n", k_none, 1},
      {"a: 1\nb: {x\n", k_none, 1},
      {"a: 1\nb: ]x\n", k_none, 1},
      {"a: 1\nb: }x\n", k_none, 1},
      {"a: 1\nb #c: 2\n", k_none, 1},
      {"k: \"v\"\nq: 'it'\nn: \"\"\n1: \"x\"\n", k_fused, 1},
      // Streams of documents split by "---" lines; anchor ids go on counting across them.
      {"a: 1\n---\nb: 2\n", k_fused, 1},
      {"---\na: 1\n---\nb:\n  c: 1\n", k_fused, 2},
      {"a: 1\r\n---\r\nb: 2\r\n", k_fused, 1},
      {"a: &x\n  k: 1\n---\nb: &x\n  k: 2\nc: *x\n", k_fused, 3},
      {"t: |\n  x\n---\nb: 1\n", k_fused, 1},
      {"---\n---\na: 1\n", k_engine, 1},
      {"a: 1\n---\n", k_engine, 1},
      {"a: 1\n---\n# only a comment\n", k_engine, 1},
      {"a: &x\n  k: 1\n---\nb: *x\n", k_none, 2},
      {"a: 1\n--- # c\nb: 2\n", k_engine, 1},
      {"a: 1\n---\n- x\n", k_engine, 1},
      {"a: 1\n...\n---\nb: 1\n", k_engine, 1},
      {"a:\n---\nb: 1\n", k_engine, 1},
      // Escapes and doubled quotes, decoded by the engine's finishers.
      {"k: \"a\\tb\"\n", k_fused, 1},
      {"k: 'it''s'\n", k_fused, 1},
      {"k: \"\\\"q\\\" \\u00e9\\x41\\U0001F600\\L\\N\\0\\ \" # c\nj: '' \nl: ''''\nm: \"\"\n", k_fused, 1},
      {"k: \"a\\qb\"\n", k_none, 1},
      {"k: \"a\\x4\"\n", k_none, 1},
      {"k: \"a\\\n  b\"\n", k_engine, 1},
      {"k: \"a\\\"\n", k_none, 1},
      {"k: 'a''\n", k_none, 1},
      {"k: \"a\\\" x\n", k_none, 1},
      {"s:\n- \"a\\tb\"\n- 'it''s'\n- \"\" # c\n- \"k\": 1\n- \"k\\t\"\n", k_fused, 3},
      {"s:\n- \"a\\qb\"\n", k_none, 2},
      {"s:\n- \"a\" b\n", k_none, 2},
      {"s: &a\n  - \"x\\ty\"\nt: *a\n", k_fused, 3},
      {"k: \"open\n", k_none, 1},
      {"a: &v x\nb: &w y z # c\n", k_fused, 1},
      {"a:\n\tb: 1\n", k_none, 1},
      {"a: b: c\n", k_none, 1},
      {"--- \na: 1\n", k_engine, 1},
      {"a: 1\n...\n", k_engine, 1},
      {"# only a comment\n", k_none, 0},
      {"a: 1\n  b: 2\n", k_none, 1},
      {"  a: 1\nb: 2\n", k_none, 1},
      // Plain values going on over the lines below their key, folded by the engine's finisher.
      {"a: x\n  continued\n", k_fused, 1},
      {"a: one\n  two\n\n  three\nb: 12\n  34\nc: 1\n", k_fused, 1},
      {"a:\n  b: x\n   y\n    z\n  c: 1\n", k_fused, 2},
      {"s:\n- k: x\n    y\n  j: 1\n", k_fused, 3},
      {"a: x\r\n  y\r\n\r\n", k_fused, 1},
      {"a: x # c\n  y\n", k_none, 1},
      {"a: x\n  # c\n  y\n", k_none, 1},
      {"a: x\n  y: z\n", k_none, 1},
      {"a: x\n  y:\n", k_none, 1},
      {"a: x\n  - y\n", k_engine, 1},
      {"a: x\n  y # c\n", k_engine, 1},
      {"a: x\n  y\tz\n", k_engine, 1},
      {"a: x\n  [y]\n", k_engine, 1},
      {"a: yes\nb: 0o17\nc: 017\nd: ~\ne: 1_000\n", k_fused, 1},
      // Double-quoted keys without escapes, the mapping started on its own.
      {"\"k\": 1\n\"q\": \"v\"\n\"a: #b\": x\n", k_fused, 1},
      {"\"k\":\n  \"j\": 1\n  \"s\":\n  - x\n", k_fused, 3},
      {"\"k\":\n\"j\": 1\n", k_fused, 1},
      {"base: &b\n  \"x\": 1\n\"copy\": *b\n\"v\": &n 1\n", k_fused, 3},
      {"\"a\\tb\": 1\n", k_engine, 1},
      {"\"k\" : 1\n", k_engine, 1},
      {"\"k\":1\n", k_none, 1},
      {"\"k\": 1\n\"open: 2\n", k_none, 1},
      // Sequences of mappings and of sequences, each collection at the column after its dash.
      {"s:\n- a: 1\n  b: 2\n- c: 3\n", k_fused, 3},
      {"s:\n  -   a: 1\n      b: x\n  - - x\n    - y\n  - z\n", k_fused, 3},
      {"s:\n- a:\n  - x\n- b:\n    c: d\n", k_fused, 4},
      {"s:\n- a: |\n   lit\n  b: 1\n", k_fused, 3},
      {"s:\n- - - x\n    - y\n  - z\n", k_fused, 4},
      {"s:\n- \"q\": 1\n  \"r\": \"t\"\n", k_fused, 3},
      {"s:\n- a: 1\n b: 2\n", k_none, 3},
      {"s:\n- a: 1\n  - x\n", k_none, 3},
      {"s:\n- a: 1\n   b: 2\n", k_none, 3},
      {"s:\n-\ta: 1\n", k_none, 3},
      {"s:\n- a:\n- b\n", k_engine, 3},
      {"s: &x\n- a: 1\n", k_engine, 3},
      {"s:\n- a: 1\n  b: 2\n- a: b: c\n", k_none, 3},
      // Entries whose value is on the lines below, and empty flow collections.
      {"s:\n-\n  a: 1\n  b: 2\n-\n    - x\n    - y\n- # note\n\n  c: 3\n", k_fused, 3},
      {"s:\n-\n  -\n    - 1.5\n", k_fused, 4},
      {"s:\n-\n- x\n", k_engine, 2},
      {"s:\n-\n", k_engine, 2},
      {"s:\n-\n a: 1\n  b: 2\n", k_none, 3},
      {"s: &a\n-\n  x: 1\n", k_engine, 4},
      {"a: []\nb: {}\nc:\n- []\n- {}  # e\n\"d\": [] #c\n", k_fused, 3},
      {"a: [ ]\n", k_engine, 2},
      {"a: []x\n", k_none, 2},
      {"a: []#c\n", k_none, 2},
      {"a: [] ]\n", k_none, 2},
      {"a: &x []\nb: *x\n", k_engine, 2},
  };
  for (const recorded_case &c : cases) expect_recorded(c.text, c.recorder, c.nesting, "case");
}

TEST(recorders, keys_at_the_length_limit_are_recorded_and_longer_ones_left_to_the_engine) {
  for (size_t len : {1023u, 1024u, 1025u}) {
    const std::string key(len, 'k');
    expect_recorded(key + ": v\n", len <= 1024 ? k_fused : k_none, 1, "key of " + std::to_string(len));
    expect_recorded("a: 1\n" + key + ":\n  b: 2\n", len <= 1024 ? k_fused : k_none, 2,
                    "nested key of " + std::to_string(len));
    expect_recorded(key + " \t : v\n", len <= 1024 ? k_engine : k_none, 1, "spaced key of " + std::to_string(len));
    expect_recorded(key + "  : v\n", len <= 1024 ? k_fused : k_none, 1, "spaced key of " + std::to_string(len));
  }
}

// Lines longer than the recorder's word scans, where the vector kernels find
// breaks and closing quotes: every break, escape and doubled quote must be
// read as the engine reads it wherever it falls.
TEST(recorders, long_lines_are_read_as_the_engine_reads_them) {
  const std::string x(70, 'x');
  const std::vector<recorded_case> cases = {
      {"a: VV\nb: 1\n", k_fused, 1},
      {"a: VV\r\nb: 1\r\n", k_fused, 1},
      {"a: VV\rb: 1\n", k_engine, 1},
      {"a: VV \rb: 1\n", k_engine, 1},
      {"a: \"VV\\tVV\\\"VV\" # c\nb: 'VV''VV'\n", k_fused, 1},
      {"a: \"VV\\\"\nb: 1\n", k_none, 1},
      {"a: \"VV\\qVV\"\n", k_none, 1},
      {"a: \"VV\\\n  VV\"\n", k_engine, 1},
      {"a: 'VV''\nb: 1\n", k_none, 1},
      {"s:\n- \"VV\\u00e9VV\"\n- 'VV'\n- VV\r\n", k_fused, 2},
  };
  for (const recorded_case &c : cases) {
    std::string text = c.text;
    for (size_t at; (at = text.find("VV")) != std::string::npos;) text.replace(at, 2, x);
    expect_recorded(text, c.recorder, c.nesting, "long case");
  }
}

// A flow collection's levels count from the document's root on every road
// of the engine (the JSON-shaped walk, the simple walk, the sink's build and
// the general parser): one nested under block levels is refused at parse
// time in both modes once the two together pass the limit.
TEST(recorders, flow_nesting_counts_from_the_root_on_every_road) {
  // Each shape nests depth levels; the last two are left to the general parser.
  const auto flow = [](int depth, int shape) {
    static const char *const k_leaf[] = {"1", "a b", "!!str x", "&v y"};
    std::string out = k_leaf[shape];
    for (int level = 0; level < depth; ++level) out = (level % 2 ? "{k: " : "[") + out + (level % 2 ? "}" : "]");
    return out;
  };
  for (int block = 0; block <= 4; ++block) {
    for (int depth = 1; depth <= 3; ++depth) {
      for (int shape = 0; shape < 4; ++shape) {
        for (bool sequence : {false, true}) {
          if (sequence && block == 0) continue;
          std::string text;
          for (int level = 0; level < block; ++level) {
            const std::string pad(static_cast<size_t>(level), ' ');
            const bool last = level + 1 == block;
            text += pad + (last && sequence ? "- " : "k" + std::to_string(level) + ":") + (last ? " " : "\n");
          }
          text += flow(depth, shape) + "\n";
          const bool rooted = block == 0 && shape == 0 && depth == 1;
          expect_recorded(text, rooted ? k_rooted : k_engine, block + depth, "flow under blocks");
          if (block + depth == 1) continue;
          const zarnel_parse_options tight{ZARNEL_SCHEMA_CORE12, block + depth - 1, 0};
          int status = 0;
          zarnel_document *doc = zarnel_parse_ex(text.data(), text.size(), &tight, &status);
          EXPECT_EQ(doc, nullptr) << text;
          EXPECT_EQ(status, ZARNEL_ERR_DEPTH) << text;
          zarnel_document_free(doc);
        }
      }
    }
  }
}

// Under the default limit too: a flow collection under nearly as many block
// levels as a document may hold is refused when the text is parsed, never
// recorded to fail when its nodes are asked for.
TEST(recorders, deep_flow_under_block_levels_fails_the_parse) {
  for (int flow_depth : {1, 2, 5}) {
    std::string text;
    const int block = 1000 - 2;
    for (int level = 0; level < block; ++level) text += std::string(static_cast<size_t>(level), ' ') + "k:\n";
    text += std::string(static_cast<size_t>(block), ' ') + "k: " + std::string(static_cast<size_t>(flow_depth), '[') +
            "1" + std::string(static_cast<size_t>(flow_depth), ']') + "\n";
    EXPECT_EQ(tape_mode_difference(text, zarnel_parse_options{ZARNEL_SCHEMA_CORE12, 0, 0}), "") << flow_depth;
    int status = 0;
    zarnel_document *doc = zarnel_parse(text.data(), text.size(), &status);
    // The block levels hold 999 collections: one flow level more fits.
    if (flow_depth == 1) {
      EXPECT_EQ(status, ZARNEL_OK);
      EXPECT_NE(zarnel_document_root(doc, 0), nullptr) << flow_depth;
    } else {
      EXPECT_EQ(status, ZARNEL_ERR_DEPTH);
      EXPECT_EQ(doc, nullptr);
    }
    zarnel_document_free(doc);
  }
}

// Block documents of the shapes the fused recorder takes: nested mappings
// and sequences, quoted and literal values, comments, anchors defined again
// and aliases to them.
class block_generator {
 public:
  explicit block_generator(unsigned seed) : rng_(seed) {}

  std::string document(int *nesting) {
    anchors_.clear();
    scalars_ = 0;
    deepest_ = 1;
    std::string out = mapping(1, 0);
    *nesting = deepest_;
    return out;
  }

 private:
  unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }

  std::string plain() {
    static const char *const words[] = {"a",   "value", "12",     "-3",        "1.5",  "true", "yes", "off",
                                        "~",   "null",  "0x1F",   "a b  c",    "x:y",  "é ü",  "<<",  "a#b",
                                        "-x",  ".inf",  "2001-12-14", "a\tb"};
    return words[pick(sizeof words / sizeof *words)];
  }

  std::string key() {
    static const char *const keys[] = {"k", "key", "a b", "1", "true", "<<", "x.y", "name-with-dash"};
    const std::string k = keys[pick(sizeof keys / sizeof *keys)] + std::to_string(pick(3));
    return pick(5) ? k : "\"" + k + "\"";
  }

  std::string anchor() {
    return "n" + std::to_string(pick(4));  // names come back: defined again
  }

  // The nesting the engine counts: the collections open, and the anchors
  // alone on their lines above them.
  void reach(int depth) { deepest_ = depth + anchored_ > deepest_ ? depth + anchored_ : deepest_; }

  // After a start with an anchor the recorder takes only plain, quoted and
  // nested first values: the shapes it gives up on there are not drawn.
  std::string mapping(int depth, int indent, bool after_anchor = false) {
    reach(depth);
    const std::string pad(indent, ' ');
    std::string out;
    static const unsigned k_after_anchor[] = {0, 1, 2, 6, 8};
    for (unsigned n = 1 + pick(4); n--; after_anchor = false) {
      out += pad + key() + ":";
      const unsigned shape = after_anchor ? k_after_anchor[pick(depth >= 6 ? 3 : 5)] : depth >= 6 ? pick(5) : pick(9);
      switch (shape) {
        case 0:
        case 1: {
          const unsigned tail = pick(5);
          out += " " + plain() + (tail == 0 ? "  # note" : "") + "\n";
          if (tail == 1) out += std::string(indent + 2 + pick(3), ' ') + "goes on\n" + (pick(2) ? "\n" : "");
          break;
        }
        case 2: {
          static const char *const k_quoted[] = {"\"dq ", "'sq ", "\"e\\t\\u00e9\\\" ", "'it''s "};
          const unsigned q = pick(4);
          out += std::string(" ") + k_quoted[q] + plain() + (q % 2 ? "'" : "\"") + "\n";
          break;
        }
        case 3: {
          static const char *const k_headers[] = {" |", " |-", " |+", " >", " >-", " >+"};
          const std::string inner(indent + 2 + pick(2), ' ');
          out += k_headers[pick(6)] + std::string("\n") + inner + "line one\n" + (pick(2) ? "\n" : "") + inner +
                 "  line two\n" + (pick(2) ? inner + "line three\n" : "") + (pick(3) ? "" : "\n");
          break;
        }
        case 4:
          if (!anchors_.empty()) {
            out += " *" + anchors_[pick(static_cast<unsigned>(anchors_.size()))] + "\n";
          } else {
            out += " &s" + std::to_string(scalars_++) + " " + plain() + "\n";
          }
          break;
        case 5: {
          // Inside, the name already names the unfinished collection.
          const std::string name = anchor();
          anchors_.erase(std::remove(anchors_.begin(), anchors_.end(), name), anchors_.end());
          ++anchored_;
          out += " &" + name + "\n" + mapping(depth + 1, indent + 2, true);
          --anchored_;
          anchors_.push_back(name);
          break;
        }
        case 6:
          out += "\n" + sequence(depth + 1, pick(2) ? indent : indent + 2);
          break;
        case 7:
          if (pick(3) == 0) {
            reach(depth + 1);
            out += pick(2) ? " []\n" : " {}\n";
            break;
          }
          out += "\n" + pad + "# between\n";
          out += mapping(depth + 1, indent + 2 + pick(2));
          break;
        default:
          out += "\n" + mapping(depth + 1, indent + 2);
      }
    }
    return out;
  }

  // Entries of plain scalars, of mappings and of sequences, each of the
  // last two starting on its dash's line.
  std::string sequence(int depth, int indent) {
    reach(depth);
    std::string out;
    const std::string pad(indent, ' ');
    for (unsigned n = 1 + pick(3); n--;) {
      const unsigned shape = depth >= 6 ? 0 : pick(6);
      if (shape >= 4) {
        reach(depth + 1);
        out += pad + "-" + (shape == 4 ? "\n" + mapping(depth + 1, indent + 2) : " []\n");
        continue;
      }
      const int inner = indent + 2 + (shape == 3 ? 1 : 0);
      if (shape >= 2)
        out += pad + (shape == 3 ? "-  " : "- ") + mapping(depth + 1, inner).substr(static_cast<size_t>(inner));
      else if (shape == 1)
        out += pad + "- " + sequence(depth + 1, indent + 2).substr(static_cast<size_t>(indent + 2));
      else
        out += pad + "- " + (pick(4) ? plain() : "\"q\\t" + plain() + "\"") + "\n";
    }
    return out;
  }

  std::mt19937 rng_;
  std::vector<std::string> anchors_;  // names whose newest node is a finished collection
  unsigned scalars_ = 0;
  int anchored_ = 0;
  int deepest_ = 1;
};

std::string with_crlf(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(recorders, generated_block_documents_are_fused_and_build_the_direct_documents) {
  for (unsigned seed = 0; seed < 150; ++seed) {
    int nesting = 0;
    const std::string text = block_generator(seed).document(&nesting);
    const std::string what = "generated text " + std::to_string(seed);
    expect_recorded(text, k_fused, nesting, what);
    expect_recorded(with_crlf(text), k_fused, nesting, what + " with CRLF");
    // The same document in a stream after the one before it.
    int before = 0;
    const std::string stream = block_generator(seed + 500).document(&before) + "---\n" + text;
    expect_recorded(stream, k_fused, before > nesting ? before : nesting, what + " in a stream");
  }
}

// Texts one edit away from fused ones: both modes must agree wherever the
// edit lands, and the edits must reach both the fused path and the engine.
TEST(recorders, mutated_block_documents_give_the_same_documents_and_failures) {
  static const char k_bytes[] = ":-[]{},&*!|>#'\"?\n\r \t%@`\\";
  std::mt19937 rng(11);
  std::vector<int> taken;
  for (unsigned seed = 0; seed < 120; ++seed) {
    int nesting = 0;
    const std::string text = block_generator(seed + 1000).document(&nesting);
    for (int m = 0; m < 4; ++m) {
      std::string mutant = text;
      const size_t at = std::uniform_int_distribution<size_t>(0, text.size() - 1)(rng);
      const char byte = k_bytes[std::uniform_int_distribution<size_t>(0, sizeof k_bytes - 2)(rng)];
      if (m % 2)
        mutant.insert(at, 1, byte);
      else
        mutant[at] = byte;
      expect_recorded(mutant, k_engine, 0, "text " + std::to_string(seed) + ", edit " + std::to_string(m), &taken);
    }
  }
  EXPECT_GT(std::count(taken.begin(), taken.end(), k_fused), 100);
  EXPECT_GT(std::count(taken.begin(), taken.end(), k_engine) + std::count(taken.begin(), taken.end(), k_none), 100);
}

}  // namespace
