// Random documents of awkward scalars, built through the interface, must
// read back as the same tree in every mode and write the same bytes again.
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "emit_support.h"
#include "tree_compare.h"

namespace {

// Numbered seeds drive a generator that builds trees of scalars, collections and aliases, drawing
// its texts from a fixed pool. The finished stream then goes through round_trip under several
// option sets, through sorted_round_trip, where key order may change, and through json_check.
// These checkers return an empty string on success and otherwise a description, which the test
// prints with the seed so that the failing document can be built again. The generator only borrows
// the document and remembers anchored nodes between calls, so that list has to be emptied before a
// new root is started. A separate test covers text that is not valid UTF-8.
const std::vector<std::string> &nasty_texts() {
  // Built once and then shared by reference. Adding, removing or moving an entry changes what the
  // existing seeds generate, because scalar() picks by index. The run of 1100 letters exceeds the
  // 1024 characters YAML allows for an implicit key, so as a mapping key it needs another form.
  static const std::vector<std::string> texts = {"",
                                                 " ",
                                                 " a",
                                                 "a ",
                                                 "\t",
                                                 "a\tb",
                                                 "\n",
                                                 "a\nb",
                                                 "a\n",
                                                 "\na",
                                                 "a\n\nb\n\n",
                                                 " \n",
                                                 "\r",
                                                 "a\rb",
                                                 "-",
                                                 "- a",
                                                 "?",
                                                 "? a",
                                                 ":",
                                                 "a:",
                                                 "a: b",
                                                 ":a",
                                                 "#",
                                                 "a #b",
                                                 "a#b",
                                                 "!",
                                                 "&a",
                                                 "*a",
                                                 "|",
                                                 ">",
                                                 "'",
                                                 "\"",
                                                 "%",
                                                 "@",
                                                 "`",
                                                 "[",
                                                 "]",
                                                 "{",
                                                 "}",
                                                 ",",
                                                 "a,b",
                                                 "a]",
                                                 "---",
                                                 "...",
                                                 "--- x",
                                                 "... x",
                                                 "\x01",
                                                 "\x7f",
                                                 "\xc2\x85",
                                                 "\xc2\x9f",
                                                 "\xe2\x80\xa8",
                                                 "\xef\xbb\xbf",
                                                 "\xef\xbf\xbf",
                                                 "123",
                                                 "-1.5",
                                                 "0x1F",
                                                 "1e3",
                                                 "true",
                                                 "null",
                                                 "~",
                                                 ".inf",
                                                 ".NaN",
                                                 "<<",
                                                 "=",
                                                 "\xc3\xa9t\xc3\xa9",
                                                 std::string(1100, 'k'),
                                                 "plain words"};
  return texts;
}

// Position matters: decorate() gives scalars entry 1, and draws for collections with pick(4),
// which has to follow the length of this array.
const char *const k_tags[] = {"!local", "tag:yaml.org,2002:str", "tag:example,2000:my_type", "!"};

// Filled by aggregate initialization in the test, so the order of the data members is part of its
// use.
struct generator {
  std::mt19937 rng;
  zarnel_document *doc;
  std::vector<zarnel_node *> anchored;  // complete nodes with an anchor
  // Not reset between documents or after a refused pair, so a name is not used twice in one
  // stream, though numbers may be skipped.
  unsigned names = 0;

  // Both bounds of the distribution are inclusive, hence n - 1. n must be at least 1: with 0 the
  // unsigned subtraction wraps around and the result is useless as an index.
  unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng); }

  // The style is a number from 1 to 5 drawn without looking at the text, so the serializer has to
  // cope with whatever pairing comes up.
  zarnel_node *scalar() {
    const std::string &t = nasty_texts()[pick(static_cast<unsigned>(nasty_texts().size()))];
    return zarnel_node_new_scalar(doc, t.data(), t.size(), static_cast<int>(1 + pick(5)));
  }

  // Called by node() once a node's children are in place. Roughly one node in eight is considered
  // for a tag and one in six gets an anchor, independently of each other.
  void decorate(zarnel_node *n) {
    // Setting a tag leaves a scalar's tag id as it was, so scalars only get
    // the tag their id already names; collections report seq and map anyway.
    const bool collection = zarnel_node_kind(n) != ZARNEL_NODE_SCALAR;
    if (pick(8) == 0 && (collection || zarnel_node_tag_id(n) == ZARNEL_TAG_STR)) {
      const char *tag = collection ? k_tags[pick(4)] : k_tags[1];
      zarnel_node_set_tag(n, tag, std::strlen(tag));
    }
    if (pick(6) == 0) {
      const std::string name = "n" + std::to_string(names++);
      zarnel_node_set_anchor(n, name.data(), name.size());
      // Recorded only now, after the children were built, so no alias inside a collection can
      // point at the collection itself. This keeps the trees free of cycles, which JSON output
      // refuses.
      anchored.push_back(n);
    }
  }

  // Of ten choices, 0 to 4 give a scalar, 5 an alias, 6 and 7 a sequence, 8 and 9 a mapping. A 5
  // drawn while nothing is anchored yet falls through to the sequence. At depth 0 the choice is
  // fixed to a scalar, which ends the recursion: node(5) nests at most five collections.
  zarnel_node *node(int depth) {
    const unsigned choice = depth <= 0 ? 0 : pick(10);
    zarnel_node *n;
    if (choice < 5) {
      n = scalar();
    } else if (choice == 5 && !anchored.empty()) {
      zarnel_node *target = anchored[pick(static_cast<unsigned>(anchored.size()))];
      size_t len = 0;
      const char *name = zarnel_node_anchor(target, &len);
      // Returns past decorate(), since YAML allows an alias neither a tag nor an anchor of its
      // own.
      return zarnel_node_new_alias(doc, target, name, len);
    } else if (choice < 8) {
      n = zarnel_node_new_sequence(doc);
      // The count is drawn once, before the first item, and may be 0, so empty collections occur
      // as well.
      for (unsigned i = 0, k = pick(5); i < k; ++i) zarnel_node_seq_add(n, node(depth - 1));
    } else {
      n = zarnel_node_new_mapping(doc);
      for (unsigned i = 0, k = pick(5); i < k; ++i) {
        // With 3 anchors before the pair and 2 made inside it, a refusal cuts the list back to 3.
        // Otherwise a later alias could name an anchor that does not appear in the output.
        const size_t mark = anchored.size();
        // The key is built in a statement of its own because C++ leaves the order of argument
        // evaluation open. Inside the call, the value might be built first: a seed would then
        // depend on the compiler, and a key could alias an anchor that is written after it.
        zarnel_node *key = pick(6) == 0 ? node(depth - 1) : scalar();
        // A repeated key is refused; the anchors made for the pair are then gone too.
        if (zarnel_node_map_add_node(n, key, node(depth - 1)) != ZARNEL_OK) anchored.resize(mark);
      }
    }
    decorate(n);
    return n;
  }

  // A chain of nested one-item collections, deeper than any random tree.
  zarnel_node *deep(int levels) {
    zarnel_node *inner = scalar();
    // Even steps wrap in a mapping under the key k, odd steps in a sequence: deep(2) gives [{k:
    // scalar}]. No step calls decorate() or makes an alias, so the anchor list plays no part here.
    for (int i = 0; i < levels; ++i) {
      zarnel_node *outer = i % 2 ? zarnel_node_new_sequence(doc) : zarnel_node_new_mapping(doc);
      if (i % 2)
        zarnel_node_seq_add(outer, inner);
      else
        zarnel_node_map_add(outer, "k", 1, inner);
      inner = outer;
    }
    return inner;
  }
};

// The trees are compared before the text is written a second time, so a lost or altered value is
// reported as such and not merely as differing text.
std::string round_trip(zarnel_document *doc, const zarnel_emit_options &options, tree_match how) {
  const std::string first = to_yaml(doc, &options);
  // owned_text() returns this marker for a failed call. A scalar with the same characters would be
  // written with a line break after it and so does not match.
  if (first == "(null)") return std::string("serializing failed: ") + zarnel_last_error(nullptr, nullptr);
  parsed_doc back = parse_yaml(first);
  if (!back)
    return std::string("output does not parse: ") + zarnel_last_error(nullptr, nullptr) + "\n" + first;
  if (std::string d = tree_difference(doc, back.get(), how); !d.empty()) return d + "\n" + first;
  // Written from the parsed tree, not from the built one, so the styles chosen on the first pass
  // must be chosen again after reading.
  const std::string second = to_yaml(back.get(), &options);
  if (second != first) return "writing again changes the text:\n" + first + "---- then:\n" + second;
  std::string stream;
  // Captures nothing, so that it can convert to a plain function pointer; the target string
  // travels through the user argument instead. Appending by length works however the output is cut
  // into pieces.
  auto append = [](void *user, const char *bytes, size_t len) {
    static_cast<std::string *>(user)->append(bytes, len);
    return 0;
  };
  // The result is not looked at here: a stream that stops early leaves a shorter string and fails
  // the comparison below.
  zarnel_serialize_stream(doc, &options, append, &stream);
  if (stream != first) return "the stream differs from the buffer";
  return {};
}

// Changes a copy and replaces the flags as a whole, so flags meant to act together must be
// combined in one call.
zarnel_emit_options with_flags(zarnel_emit_options o, uint32_t flags) {
  o.flags = flags;
  return o;
}

// Sorting moves pairs, so the text read back is compared with the original
// both sorted the same way; the sorted text itself must be a fixed point.
std::string sorted_round_trip(zarnel_document *doc, const zarnel_emit_options &options) {
  const std::string first = to_yaml(doc, &options);
  if (first == "(null)") return std::string("serializing failed: ") + zarnel_last_error(nullptr, nullptr);
  parsed_doc back = parse_yaml(first);
  if (!back)
    return std::string("output does not parse: ") + zarnel_last_error(nullptr, nullptr) + "\n" + first;
  if (to_yaml(back.get(), &options) != first) return "writing again changes the text:\n" + first;
  // Canonical form evens out quoting and number spelling, and sorting evens out pair order, so
  // equal texts here mean the same content whatever the tested options did to the look.
  const zarnel_emit_options sorted_canonical = with_flags(emit_options(true), ZARNEL_EMIT_SORT_KEYS);
  if (to_yaml(back.get(), &sorted_canonical) != to_yaml(doc, &sorted_canonical))
    return "reads back as another document:\n" + first;
  return {};
}

// A stream becomes one line of JSON per document, while zrn_json_document accepts a single
// document, so the lines are checked one by one. Splitting is sound because JSON strings hold line
// breaks only in escaped form.
std::string json_check(zarnel_document *doc) {
  const std::string json = to_json(doc);
  if (json == "(null)") return std::string("JSON failed: ") + zarnel_last_error(nullptr, nullptr);
  std::istringstream lines(json);
  for (std::string line; std::getline(lines, line);)
    if (!zrn_json_document(line.data(), line.size(), nullptr)) return "not valid JSON: " + line;
  return json_peer_rejects(json);
}

TEST(GeneratedDocuments, RoundTripInEveryMode) {
  if (!has_json_peer()) std::cout << "RapidJSON not found: JSON output checked by zrn_json_document only\n";
  for (unsigned seed = 1; seed <= 300; ++seed) {
    // Declared before the generator, which keeps a bare pointer to it, and freed at the end of the
    // round even when an assertion leaves the test early.
    doc_ptr doc(zarnel_document_new());
    generator g{std::mt19937(seed), doc.get(), {}, 0};
    // The count is drawn once, giving one to three roots for a seed.
    for (unsigned d = 0, n = 1 + g.pick(3); d < n; ++d) {
      g.anchored.clear();  // anchors do not reach into the next document
      zarnel_document_set_root(doc.get(), g.node(5));
    }
    // Seeds 50, 100 and so on up to 300 also get a chain of 200 levels, far beyond the five that
    // node(5) can reach.
    if (seed % 50 == 0) zarnel_document_set_root(doc.get(), g.deep(200));
    // Canonical output rewrites quoting and numbers, so those two modes are compared with
    // tree_match::canonical and the others exactly. A width of 12 is small enough to make long
    // flow collections break.
    const struct {
      const char *name;
      zarnel_emit_options options;
      tree_match how;
    } modes[] = {{"block", emit_options(false), tree_match::exact},
                 {"canonical", emit_options(true), tree_match::canonical},
                 {"explicit_start", emit_options(false, true), tree_match::exact},
                 {"narrow canonical", emit_options(true, false, 12), tree_match::canonical},
                 {"block style", with_flags(emit_options(false), ZARNEL_EMIT_BLOCK), tree_match::exact},
                 {"narrow wrapped", with_flags(emit_options(false, false, 12), ZARNEL_EMIT_WRAP_SCALARS),
                  tree_match::exact}};
    for (const auto &m : modes) {
      const std::string problem = round_trip(doc.get(), m.options, m.how);
      ASSERT_TRUE(problem.empty()) << "seed " << seed << ", " << m.name << ": " << problem;
    }
    // The second entry joins sorting, block style and wrapping in one flag word, to catch trouble
    // that shows only when they meet.
    const zarnel_emit_options sorted_modes[] = {
        with_flags(emit_options(false), ZARNEL_EMIT_SORT_KEYS),
        with_flags(emit_options(false, false, 12), ZARNEL_EMIT_SORT_KEYS | ZARNEL_EMIT_BLOCK | ZARNEL_EMIT_WRAP_SCALARS)};
    for (const zarnel_emit_options &o : sorted_modes) {
      const std::string problem = sorted_round_trip(doc.get(), o);
      ASSERT_TRUE(problem.empty()) << "seed " << seed << ", sorted with flags " << o.flags << ": " << problem;
    }
    const std::string problem = json_check(doc.get());
    ASSERT_TRUE(problem.empty()) << "seed " << seed << ": " << problem;
  }
}

TEST(GeneratedDocuments, BytesThatAreNoUtf8AreRefused) {
  // YAML escapes name characters, so a stray byte 0xNN would come back as
  // U+00NN: such a text cannot be written and is refused when it comes in.
  doc_ptr doc(zarnel_document_new());
  // 0xff occurs nowhere in UTF-8, and 0x80 is a continuation byte with nothing before it to
  // continue. The z also ends the hex escape in the C++ literal.
  const std::string bytes = "a\xff\x80z";
  EXPECT_EQ(zarnel_node_new_scalar(doc.get(), bytes.data(), bytes.size(), ZARNEL_STYLE_PLAIN), nullptr);
  // Its characters, once UTF-8, are written escaped and read back as they are.
  const std::string chars = "a\xc3\xbf\xc2\x80z";
  zarnel_node *n = zarnel_node_new_scalar(doc.get(), chars.data(), chars.size(), ZARNEL_STYLE_PLAIN);
  ASSERT_EQ(zarnel_document_set_root(doc.get(), n), ZARNEL_OK);
  const std::string once = to_yaml(doc.get());
  // The requested plain style gives way to double quotes, the only YAML style with escapes. U+00FF
  // is printable and keeps its two bytes, while the control character U+0080 becomes a backslash
  // escape.
  EXPECT_EQ(once, "\"a\xc3\xbf\\x80z\"\n");
  parsed_doc back = parse_yaml(once);
  ASSERT_TRUE(back);
  size_t len = 0;
  // The text belongs to the parsed document, so it is copied by its length while back is still
  // alive.
  const char *text = zarnel_node_value(zarnel_document_root(back.get(), 0), &len);
  EXPECT_EQ(std::string(text, len), chars);
}

}  // namespace
