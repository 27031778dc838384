// Comments and blank lines kept in a document: where a parse places them,
// what editing does to them, and that keeping them changes no node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "doc/parse.h"
#include "support/counting_allocator.h"
#include "support/engine_comments.h"
#include "support/serialized.h"
#include "vozarezaz.h"

namespace {

// The document refers to text, which must outlive it.
zarnel_document *parse_kept(const std::string &text, int *status = nullptr) {
  zarnel_parse_options o{};
  o.flags = ZARNEL_PARSE_COMMENTS;
  int ignored;
  // A caller that leaves out status still gives the parser an address to write to.
  return zarnel_parse_ex(text.data(), text.size(), &o, status ? status : &ignored);
}

// Turns line breaks into a visible backslash and n, so an expected string stays on one line and a
// lost or doubled break shows up in the comparison.
std::string shown(const char *p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += p[i] == '\n' ? std::string("\\n") : std::string(1, p[i]);
  return out;
}

// A node named by what it holds: a scalar's text, an alias's name, a
// collection's first child in brackets.
std::string label(zarnel_node *n) {
  // Follows first children down to a scalar or alias, so a sequence whose first item is the
  // mapping {name: a} is labelled [{name}]. Empty collections give [] and {}.
  size_t len = 0;
  const char *v = zarnel_node_value(n, &len);
  switch (zarnel_node_kind(n)) {
    case ZARNEL_NODE_SCALAR:
      return std::string(v, len);
    case ZARNEL_NODE_ALIAS:
      return "*" + std::string(v, len);
    case ZARNEL_NODE_SEQUENCE:
      return "[" + (zarnel_node_seq_count(n) ? label(zarnel_node_seq_at(n, 0)) : "") + "]";
    default: {
      // Stays null when the mapping has no pair at index 0, which is how an empty one is
      // recognised.
      zarnel_node *key = nullptr;
      zarnel_node_map_at(n, 0, &key, nullptr);
      return "{" + (key ? label(key) : "") + "}";
    }
  }
}

// Indexed by the ZARNEL_COMMENT_ constants, so the order must follow theirs. Index 0 is no place
// and has an empty name.
const char *const k_place_names[] = {"", "head", "line", "foot", "start", "end"};

// Lists a node's own comments in the order of the places, then goes into its children. A
// collection's foot therefore comes before the comments inside it, although it stands below them
// in the text; the expected strings rely on this order.
void list_comments(zarnel_node *n, std::string *out) {
  for (int place = ZARNEL_COMMENT_HEAD; place <= ZARNEL_COMMENT_DOCUMENT_END; ++place) {
    size_t len = 0;
    const char *c = zarnel_node_comment(n, place, &len);
    if (!c) continue;
    if (!out->empty()) *out += " | ";
    *out += label(n) + " " + k_place_names[place] + ": " + shown(c, len);
  }
  // Scalars and aliases end the walk. An alias is not followed to its target, so an anchored
  // node's comments are listed where it stands and not again at its aliases.
  if (zarnel_node_kind(n) != ZARNEL_NODE_SEQUENCE && zarnel_node_kind(n) != ZARNEL_NODE_MAPPING) return;
  // The first call has no buffer and returns the count, the second fills the vector. A mapping's
  // children include its keys as well as its values.
  std::vector<zarnel_node *> kids(zarnel_node_children(n, nullptr, 0));
  zarnel_node_children(n, kids.data(), kids.size());
  for (zarnel_node *k : kids) list_comments(k, out);
}

// Every comment of every document in text order of its nodes, "label place: text".
std::string comments_of(zarnel_document *doc) {
  std::string out;
  for (size_t i = 0; i < zarnel_document_count(doc); ++i) list_comments(zarnel_document_root(doc, i), &out);
  return out;
}

// Parses, lists and frees in one step. A failed parse gives "error", which no expected string
// equals, so it cannot pass for a text without comments.
std::string comments_of(const std::string &text) {
  int status = 0;
  zarnel_document *doc = parse_kept(text, &status);
  if (status != ZARNEL_OK) return "error";
  std::string out = comments_of(doc);
  zarnel_document_free(doc);
  return out;
}

// The name becomes part of the test's name, and expected is in the form list_comments writes,
// empty when nothing is kept.
struct placement_case {
  const char *name;
  const char *text;
  const char *expected;
};

// The rows fix the rules of placement. Indentation decides between neighbours: after "- x", a
// comment at the item's column is the foot of [x], while one at column 0 heads the key c. Comments
// before the first entry of a document go to its root as "start", joined with one on the "---"
// line; a comment after "..." belongs to the next document. Blank lines are kept as breaks in the
// head of the entry they precede, and CRLF is stored as a plain line feed.
const placement_case k_placements[] = {
    {"heads, lines and a foot",
     "# about the service\nservice:\n  name: web   # the name\n  # ports below\n  ports:\n    - 80\n    # - "
     "8080\n"
     "    - 443 # tls\n  # end of service\nother: 1\n",
     "{service} start: # about the service\\n | {name} foot: # end of service\\n | web line: # the name | "
     "ports head: # ports below\\n | 443 head: # - 8080\\n | 443 line: # tls"},
    {"blank lines between entries", "a: 1\n\nb: 2\n\n\n# c\n\nd: 3\n",
     "b head: \\n | d head: \\n\\n# c\\n\\n"},
    {"a comment left of the closing collection heads the next entry", "a:\n  b: 1\n# for c\nc: 2\n",
     "c head: # for c\\n"},
    {"the foot of a nested collection and the head after it",
     "a:\n  - x\n  # last of a\n# first of c\nc: 2\n", "[x] foot: # last of a\\n | c head: # first of c\\n"},
    {"block scalars", "a: |  # header\n  text\n\n  more\n\n\nb: >+\n  kept\n\n\nc: 1\n",
     "a line: # header | b head: \\n\\n"},
    {"flow collections", "f: [a, # one\n  b # two\n  # three\n  ] # four\n",
     "[a] line: # four | [a] foot: # three\\n | a line: # one | b line: # two"},
    {"documents and markers",
     "# before\n%YAML 1.2\n--- # marker\nx\n... # closed\n# between\n---\ny # on y\n# last\n",
     "x start: # before\\n# marker\\n | x end: # closed\\n | y line: # on y | y start: # between\\n | y end: "
     "# last\\n"},
    {"crlf breaks", "# a\r\nk: v # b\r\n\r\n# c\r\nz: 1\r\n",
     "{k} start: # a\\n | v line: # b | z head: \\n# c\\n"},
    {"sequence of mappings",
     "- name: a # first\n  run: x\n\n# second item\n- name: b\n  # inside b\n  run: y\n",
     "a line: # first | {name} head: \\n# second item\\n | run head: # inside b\\n"},
    {"an alias and properties", "a: &x 1 # anchored\nb: *x # alias\n",
     "1 line: # anchored | *x line: # alias"},
    {"nothing to keep", "a: 1\nb: [x, y]\n", ""},
};

class DocumentComments : public ::testing::TestWithParam<placement_case> {};

TEST_P(DocumentComments, PlacedTheWayTheyRead) {
  EXPECT_EQ(comments_of(GetParam().text), GetParam().expected) << GetParam().text;
}

// GoogleTest wants letters, digits and underscores, so "block scalars" becomes block_scalars.
// Names must still differ after the change.
std::string placement_name(const ::testing::TestParamInfo<placement_case> &param) {
  std::string n = param.param.name;
  for (char &c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentComments, ::testing::ValuesIn(k_placements), placement_name);

TEST(DocumentCommentsQuery, NoneWithoutTheOptionOrForBadArguments) {
  const std::string text = "# a\nk: v # b\n";
  int status = 0;
  zarnel_document *plain = zarnel_parse(text.data(), text.size(), &status);
  ASSERT_EQ(status, ZARNEL_OK);
  EXPECT_EQ(comments_of(plain), "");
  zarnel_document_free(plain);

  zarnel_document *doc = parse_kept(text);
  zarnel_node *root = zarnel_document_root(doc, 0);
  // A value no failed query should leave behind, so the check for 0 proves the length is reset.
  size_t len = 7;
  EXPECT_EQ(zarnel_node_comment(nullptr, ZARNEL_COMMENT_HEAD, &len), nullptr);
  EXPECT_EQ(len, 0u);
  // 0 and 6 lie just outside the range of places, one on either side.
  EXPECT_EQ(zarnel_node_comment(root, 0, &len), nullptr);
  EXPECT_EQ(zarnel_node_comment(root, 6, &len), nullptr);
  // The length may be left out. The comment sits on the root as the document's start, since it
  // comes before the first entry.
  EXPECT_NE(zarnel_node_comment(root, ZARNEL_COMMENT_DOCUMENT_START, nullptr), nullptr);
  zarnel_document_free(doc);
}

// Breaks a node's comments into single lines and leaves out the blank ones, so that what remains
// can be counted against the comments the engine reports. Place and order are lost here; the
// placement cases cover those.
void kept_lines(zarnel_node *n, std::vector<std::string> *out) {
  for (int place = ZARNEL_COMMENT_HEAD; place <= ZARNEL_COMMENT_DOCUMENT_END; ++place) {
    size_t len = 0;
    const char *c = zarnel_node_comment(n, place, &len);
    std::string text = c ? std::string(c, len) : "";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) out->push_back(line);
  }
  std::vector<zarnel_node *> kids(zarnel_node_children(n, nullptr, 0));
  zarnel_node_children(n, kids.data(), kids.size());
  for (zarnel_node *k : kids) kept_lines(k, out);
}

// Over the suite: keeping comments changes no document, and every comment
// the engine reads is kept once.
TEST(DocumentCommentsSuite, SameDocumentsEveryCommentKept) {
  const std::filesystem::path root = VOZAREZAZ_TESTDATA "/yaml-test-suite";
  if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "test suite data absent";
  size_t documents = 0, comments = 0;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().filename() != "in.yaml") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    int plain_status = 0, kept_status = 0;
    zarnel_document *plain = zarnel_parse(text.data(), text.size(), &plain_status);
    zarnel_document *kept = parse_kept(text, &kept_status);
    // Texts that fail to parse take part too: keeping comments must not change whether or how a
    // parse fails.
    EXPECT_EQ(plain_status, kept_status) << entry.path();
    EXPECT_EQ(serialized(plain, false), serialized(kept, false)) << entry.path();
    if (kept) {
      std::vector<std::string> expected = engine_comments(text.data(), text.size()), got;
      for (size_t i = 0; i < zarnel_document_count(kept); ++i)
        kept_lines(zarnel_document_root(kept, i), &got);
      // The walk meets a foot before the comments of the children above it, so the two lists
      // differ in order. Sorting removes that and still shows a comment that was lost or kept
      // twice.
      std::sort(expected.begin(), expected.end());
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, expected) << entry.path();
      comments += got.size();
      ++documents;
    }
    zarnel_document_free(plain);
    zarnel_document_free(kept);
  }
  // Floors that keep the test from passing when it found or read next to nothing.
  EXPECT_GT(documents, 250u);
  EXPECT_GT(comments, 100u);
}

// Lets n allocations succeed and fails after that, for n from 0 upward, until the parse has enough
// of them. Each earlier round must report a lack of memory and leave no block live, which covers
// the cleanup at every point where an allocation can fail.
TEST(DocumentCommentsMemory, EveryFailedAllocationFailsTheParseCleanly) {
  const std::string text = "# a\nk: v # b\n\nseq:\n  - 1\n  # c\nz: [x, # d\n  y]\n# e\n";
  long succeeded = 0;
  for (long n = 0;; ++n) {
    CountingAllocator counting(n);
    zarnel_parse_options o{};
    o.flags = ZARNEL_PARSE_COMMENTS;
    int status = 0;
    // Called below the public entry points because this one takes the allocator to use.
    zarnel_document *doc = zrn_parse_impl(&counting.alloc, text.data(), text.size(), &o, false, &status);
    if (doc) {
      counting.fail_after = -1;  // the queries make handles through it
      EXPECT_EQ(comments_of(doc), comments_of(text));
      zarnel_document_free(doc);
      EXPECT_EQ(counting.live, 0);
      ++succeeded;
      break;
    }
    EXPECT_EQ(status, ZARNEL_ERR_NOMEM) << n;
    EXPECT_EQ(counting.live, 0) << n;
    // Ends the loop if the parse never succeeds, however many allocations it is given.
    ASSERT_LT(n, 1000);
  }
  EXPECT_EQ(succeeded, 1);
}

zarnel_node *key_value(zarnel_node *map, const char *key) {
  return zarnel_node_map_get(map, key, std::strlen(key));
}

// Gives "(none)" for an absent comment, so it cannot be mistaken for one with empty text.
std::string comment(zarnel_node *n, int place) {
  size_t len = 0;
  const char *c = zarnel_node_comment(n, place, &len);
  return c ? std::string(c, len) : "(none)";
}

TEST(DocumentCommentsEdit, SetReadAndRemove) {
  const std::string text = "a: 1\nb: 2\n";
  zarnel_document *doc = parse_kept(text);
  zarnel_node *root = zarnel_document_root(doc, 0);
  zarnel_node *b = key_value(root, "b");
  EXPECT_EQ(zarnel_node_set_comment(b, ZARNEL_COMMENT_LINE, "# two", 5), ZARNEL_OK);
  // Given without a final break and read back with one: a head is stored as whole lines, its inner
  // blank line kept, while a line comment stays without a break.
  EXPECT_EQ(zarnel_node_set_comment(b, ZARNEL_COMMENT_HEAD, "# above\n\n# b", 12), ZARNEL_OK);
  EXPECT_EQ(comment(b, ZARNEL_COMMENT_LINE), "# two");
  EXPECT_EQ(comment(b, ZARNEL_COMMENT_HEAD), "# above\n\n# b\n");
  // Replaces the earlier head instead of adding to it, and a break already at the end is not
  // doubled.
  EXPECT_EQ(zarnel_node_set_comment(b, ZARNEL_COMMENT_HEAD, "# again\n", 8), ZARNEL_OK);
  EXPECT_EQ(comment(b, ZARNEL_COMMENT_HEAD), "# again\n");
  // An empty text removes the comment. Removing again when there is none, with a null pointer and
  // length 0, also succeeds.
  EXPECT_EQ(zarnel_node_set_comment(b, ZARNEL_COMMENT_LINE, "", 0), ZARNEL_OK);
  EXPECT_EQ(comment(b, ZARNEL_COMMENT_LINE), "(none)");
  EXPECT_EQ(zarnel_node_set_comment(b, ZARNEL_COMMENT_LINE, nullptr, 0), ZARNEL_OK);
  zarnel_document_free(doc);
}

TEST(DocumentCommentsEdit, TextsNoCommentCouldBeAreRefused) {
  struct refusal {
    int place;
    const char *text;
    int status;
  };
  // A line comment must start with "#" and hold no break, be it a line feed or a carriage return.
  // In a head or foot each line has to be a comment from its first column, or "content: 1" would
  // come back as data. The byte C3 opens a two-byte UTF-8 character that never ends, which is an
  // encoding error and not an argument error.
  const refusal refusals[] = {
      {ZARNEL_COMMENT_LINE, "no hash", ZARNEL_ERR_ARGUMENT},
      {ZARNEL_COMMENT_LINE, "# two\n# lines", ZARNEL_ERR_ARGUMENT},
      {ZARNEL_COMMENT_LINE, "# cr\r", ZARNEL_ERR_ARGUMENT},
      {ZARNEL_COMMENT_LINE, "# \xC3", ZARNEL_ERR_ENCODING},
      {ZARNEL_COMMENT_HEAD, "# ok\ncontent: 1\n", ZARNEL_ERR_ARGUMENT},
      {ZARNEL_COMMENT_HEAD, "  # indented\n", ZARNEL_ERR_ARGUMENT},
      {ZARNEL_COMMENT_FOOT, "# a\r\n", ZARNEL_ERR_ARGUMENT},
      {0, "# a", ZARNEL_ERR_ARGUMENT},
      {6, "# a", ZARNEL_ERR_ARGUMENT},
  };
  const std::string text = "a: 1 # kept\n";
  zarnel_document *doc = parse_kept(text);
  zarnel_node *one = key_value(zarnel_document_root(doc, 0), "a");
  for (const refusal &r : refusals) {
    EXPECT_EQ(zarnel_node_set_comment(one, r.place, r.text, std::strlen(r.text)), r.status) << r.text;
    // A refused text must leave the node as it was, so the comment from the parse is checked after
    // each try.
    EXPECT_EQ(comment(one, ZARNEL_COMMENT_LINE), "# kept") << r.text;
  }
  EXPECT_EQ(zarnel_node_set_comment(nullptr, ZARNEL_COMMENT_LINE, "# a", 3), ZARNEL_ERR_ARGUMENT);
  // Null is refused with a length of 3, although null with length 0 is a valid removal.
  EXPECT_EQ(zarnel_node_set_comment(one, ZARNEL_COMMENT_LINE, nullptr, 3), ZARNEL_ERR_ARGUMENT);
  zarnel_document_free(doc);
}

// A document made without any text takes comments too, and its start comment gets the same final
// break as a parsed one.
TEST(DocumentCommentsEdit, ABuiltDocumentTakesComments) {
  zarnel_document *doc = zarnel_document_new();
  zarnel_node *map = zarnel_node_new_mapping(doc);
  ASSERT_EQ(zarnel_document_set_root(doc, map), ZARNEL_OK);
  EXPECT_EQ(zarnel_node_set_comment(map, ZARNEL_COMMENT_DOCUMENT_START, "# built", 7), ZARNEL_OK);
  EXPECT_EQ(comment(map, ZARNEL_COMMENT_DOCUMENT_START), "# built\n");
  zarnel_document_free(doc);
}

TEST(DocumentCommentsEdit, ADeletedNodeTakesItsCommentsAReplacedValueKeepsThePairs) {
  const std::string text = "# head of a\na: 1 # on a\nb:\n  - x # on x\n  - y\nc: 3 # on c\n";
  zarnel_document *doc = parse_kept(text);
  zarnel_node *root = zarnel_document_root(doc, 0);
  zarnel_node *a_key = nullptr, *a_value = nullptr;
  ASSERT_EQ(zarnel_node_map_at(root, 0, &a_key, &a_value), 0);
  EXPECT_EQ(comment(a_value, ZARNEL_COMMENT_LINE), "# on a");

  // Replaced: the new value takes the old one's comments, the key keeps its own.
  zarnel_node *fresh = zarnel_node_new_scalar(doc, "2", 1, ZARNEL_STYLE_PLAIN);
  ASSERT_EQ(zarnel_node_map_set(root, "a", 1, fresh), ZARNEL_OK);
  EXPECT_EQ(comment(fresh, ZARNEL_COMMENT_LINE), "# on a");
  // The comment moved and was not copied. The old value's handle can still be queried after it has
  // left the mapping.
  EXPECT_EQ(comment(a_value, ZARNEL_COMMENT_LINE), "(none)");

  // A replacement with a comment of its own keeps it.
  zarnel_node *seq = key_value(root, "b");
  zarnel_node *x = zarnel_node_seq_at(seq, 0);
  zarnel_node *z = zarnel_node_new_scalar(doc, "z", 1, ZARNEL_STYLE_PLAIN);
  // Set before the node is put in, so the replacement finds a comment already there and x keeps
  // its own.
  ASSERT_EQ(zarnel_node_set_comment(z, ZARNEL_COMMENT_LINE, "# mine", 6), ZARNEL_OK);
  ASSERT_EQ(zarnel_node_seq_set(seq, 0, z), ZARNEL_OK);
  EXPECT_EQ(comment(z, ZARNEL_COMMENT_LINE), "# mine");
  EXPECT_EQ(comment(x, ZARNEL_COMMENT_LINE), "# on x");

  // Deleted: the detached value still holds its comment.
  zarnel_node *c_value = key_value(root, "c");
  ASSERT_EQ(zarnel_node_map_del(root, "c", 1), ZARNEL_OK);
  EXPECT_EQ(comment(c_value, ZARNEL_COMMENT_LINE), "# on c");
  // The walk starts at the root and no longer reaches x or c, so their comments are gone from the
  // listing while their handles still hold them. The start comment belongs to the root mapping and
  // is untouched by the edits to its pairs.
  EXPECT_EQ(comments_of(doc), "{a} start: # head of a\\n | 2 line: # on a | z line: # mine");
  zarnel_document_free(doc);
}

}  // namespace
