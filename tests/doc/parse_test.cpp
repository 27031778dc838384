// The parse entry points: inputs, options, statuses and error records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/error.h"
#include "doc/document.h"
#include "doc/dom.h"
#include "doc/parse.h"
#include "support/counting_allocator.h"

namespace {

// Keeps a null value apart from an empty text: null comes back as "(null)", while a non-null
// pointer with length 0 gives an empty string.
std::string value_of(zarnel_node *node) {
  size_t len = 0;
  const char *p = zarnel_node_value(node, &len);
  return p ? std::string(p, len) : "(null)";
}

// Puts one lone dash on each line, two columns deeper than the last: nested(2) gives "-\n  -\n".
// The innermost item is left empty for the caller to fill.
std::string nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += std::string(static_cast<size_t>(2 * i), ' ') + "-\n";
  return text;
}

// A stream that holds no document is not an error: the result is null but the status is OK, so a
// null result alone does not tell a caller that the parse failed.
TEST(parse, streams_without_documents) {
  for (const char *text : {"", "# only a comment\n\n"}) {
    int status = -1;
    EXPECT_EQ(zarnel_parse(text, std::strlen(text), &status), nullptr);
    EXPECT_EQ(status, ZARNEL_OK) << text;
  }
  // A null text is accepted with length 0 and counts as an empty stream; with any bytes promised,
  // as with 5 here, it is an argument error.
  int status = -1;
  EXPECT_EQ(zarnel_parse(nullptr, 0, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_OK);
  EXPECT_EQ(zarnel_parse(nullptr, 5, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
  // Refused by its length before a byte of it is read.
  EXPECT_EQ(zarnel_parse("x", size_t{ZARNEL_MAX_TEXT_LENGTH} + 1, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
  zarnel_document *doc = zarnel_parse("a: 1", 4, nullptr);  // status may be null
  EXPECT_NE(doc, nullptr);
  zarnel_document_free(doc);
}

// The scalar sits at column 2 * levels, one step deeper than the last dash, and so becomes the
// innermost item: for 2 levels the text is "-\n  -\n    x\n".
int parse_status(int levels, int32_t max_depth) {
  const std::string text = nested(levels) + std::string(static_cast<size_t>(2 * levels), ' ') + "x\n";
  // The fields go by position: schema, depth limit, flags.
  zarnel_parse_options options{ZARNEL_SCHEMA_CORE12, max_depth, 0};
  int status = -1;
  // Only the status matters here. A refused text gives no document, and freeing null is allowed.
  zarnel_document_free(zarnel_parse_ex(text.data(), text.size(), &options, &status));
  return status;
}

// The edge is tested by comparison, each limit against the default, and only depths clearly on one
// side have fixed results. depth_limit_is_exact fixes the edge itself.
TEST(parse, depth_limit) {
  // Limits above 1000, zero and negative ones all mean the default.
  for (int levels : {998, 999, 1000, 1001}) {
    // Limit 0 stands for the default and is the yardstick for 5000, -3 and 1000.
    const int status = parse_status(levels, 0);
    EXPECT_EQ(parse_status(levels, 5000), status) << levels;
    EXPECT_EQ(parse_status(levels, -3), status) << levels;
    EXPECT_EQ(parse_status(levels, 1000), status) << levels;
  }
  EXPECT_EQ(parse_status(998, 0), ZARNEL_OK);
  EXPECT_EQ(parse_status(1001, 0), ZARNEL_ERR_DEPTH);
  // A limit below the default is taken as given: 10 levels fit in 50 but not in 3.
  EXPECT_EQ(parse_status(10, 50), ZARNEL_OK);
  EXPECT_EQ(parse_status(10, 3), ZARNEL_ERR_DEPTH);
}

// `levels` block sequences, one inside the other, around one scalar.
int nested_sequences_status(int levels, int32_t max_depth) {
  std::string text;
  // Writes all dashes but the last, one column deeper each time. For levels = 3 that is "-\n -\n",
  // and the next statement adds "  - x\n", the third.
  for (int i = 0; i < levels - 1; i++) text += std::string(static_cast<size_t>(i), ' ') + "-\n";
  // Needs levels of at least 1: at 0 the cast would turn -1 into a huge length and the string
  // constructor would throw.
  text += std::string(static_cast<size_t>(levels - 1), ' ') + "- x\n";
  zarnel_parse_options options{ZARNEL_SCHEMA_CORE12, max_depth, 0};
  int status = -1;
  zarnel_document_free(zarnel_parse_ex(text.data(), text.size(), &options, &status));
  return status;
}

// The limit counts the sequences and not the scalar inside them: three around x pass with a limit
// of 3, a fourth is one too many. The default behaves as 1000 in the same way.
TEST(parse, depth_limit_is_exact) {
  EXPECT_EQ(nested_sequences_status(1000, 0), ZARNEL_OK);
  EXPECT_EQ(nested_sequences_status(1001, 0), ZARNEL_ERR_DEPTH);
  EXPECT_EQ(nested_sequences_status(3, 3), ZARNEL_OK);
  EXPECT_EQ(nested_sequences_status(4, 3), ZARNEL_ERR_DEPTH);
}

TEST(parse, schema_choice) {
  const std::string text = "- yes\n- 010\n";
  for (uint32_t schema : {uint32_t{ZARNEL_SCHEMA_CORE12}, uint32_t{ZARNEL_SCHEMA_COMPAT11}}) {
    zarnel_parse_options options{schema, 0, 0};
    zarnel_document *doc = zarnel_parse_ex(text.data(), text.size(), &options, nullptr);
    zarnel_node *root = zarnel_document_root(doc, 0);
    const bool compat = schema == ZARNEL_SCHEMA_COMPAT11;
    EXPECT_EQ(zarnel_node_tag_id(zarnel_node_seq_at(root, 0)), compat ? ZARNEL_TAG_BOOL : ZARNEL_TAG_STR);
    int64_t v = 0;
    EXPECT_EQ(zarnel_node_int(zarnel_node_seq_at(root, 1), &v), ZARNEL_OK);
    // A leading zero means octal in YAML 1.1, so 010 is 1 * 8 + 0 = 8; the core schema reads it as
    // decimal 10.
    EXPECT_EQ(v, compat ? 8 : 10);
    zarnel_document_free(doc);
  }
  // A schema the library does not know is refused, not read as the default.
  for (uint32_t schema : {3u, 7u, 0xFFFFFFFFu}) {
    zarnel_parse_options options{schema, 0, 0};
    int status = -1;
    EXPECT_EQ(zarnel_parse_ex(text.data(), text.size(), &options, &status), nullptr) << schema;
    EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT) << schema;
    // Other bad arguments give the same status, so the message has to show that the schema was the
    // reason.
    EXPECT_NE(std::string(zarnel_last_error(nullptr, nullptr)).find("unknown schema"), std::string::npos);
  }
}

// UTF-8 input is used where it lies, so the caller must keep the buffer alive and unchanged until
// the document is freed. UTF-16 input is converted, and its buffer may go as soon as the parse
// returns.
TEST(parse, text_in_place_or_owned) {
  std::string utf8 = "key: value\n";
  zarnel_document *doc = zarnel_parse(utf8.data(), utf8.size(), nullptr);
  size_t len = 0;
  const char *v = zarnel_node_value(zarnel_node_map_get(zarnel_document_root(doc, 0), "key", 3), &len);
  // Compares addresses, not characters: "key: " takes five bytes, so the value starts at offset 5
  // of the caller's buffer.
  EXPECT_EQ(v, utf8.data() + 5);  // referenced, not copied
  zarnel_document_free(doc);

  // FF FE is the UTF-16 little-endian byte order mark. The vector is on the heap so that it can be
  // destroyed while the document is still in use.
  auto *utf16 = new std::vector<char>{'\xFF', '\xFE'};
  // Each ASCII character becomes two bytes, low byte first: 'k' turns into 6B 00.
  for (char c : std::string("key: value\n")) utf16->insert(utf16->end(), {c, '\0'});
  doc = zarnel_parse(utf16->data(), utf16->size(), nullptr);
  delete utf16;  // the document owns its converted text
  EXPECT_EQ(value_of(zarnel_node_map_get(zarnel_document_root(doc, 0), "key", 3)), "value");
  zarnel_document_free(doc);
}

// The first document needs no marker; each "---" starts another, so the roots are a, b and c at 0
// to 2, and index 3 gives null.
TEST(parse, stream_of_documents) {
  const std::string text = "a\n--- b\n--- c\n";
  int status = 77;
  zarnel_document *doc = zarnel_parse(text.data(), text.size(), &status);
  EXPECT_EQ(status, ZARNEL_OK);
  ASSERT_EQ(zarnel_document_count(doc), 3u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(value_of(zarnel_document_root(doc, i)), std::string(1, char('a' + i)));
  EXPECT_EQ(zarnel_document_root(doc, 3), nullptr);
  zarnel_node *x = zarnel_document_root(doc, 1), *y = zarnel_document_root(doc, 1);
  EXPECT_EQ(x, y);  // one handle per node
  EXPECT_NE(x, zarnel_document_root(doc, 2));
  EXPECT_EQ(zarnel_document_count(nullptr), 0u);
  EXPECT_EQ(zarnel_document_root(nullptr, 0), nullptr);
  zarnel_document_free(doc);
  zarnel_document_free(nullptr);
}

// Texts denser in nodes than the parse reserves for grow the node array on the way.
TEST(parse, node_dense_texts_grow_past_the_reservation) {
  // A text is open, then item repeated, then close. The close piece carries one more item, which
  // is why the count checked below is items + 1.
  struct dense_case {
    const char *name, *open, *item, *close;
    size_t nodes_per_item;
  };
  const dense_case cases[] = {
      {"flow sequence", "[", "1,", "1]", 1},
      {"block sequence", "", "- 1\n", "- 1\n", 1},
      {"sequence of flow sequences", "", "- [1]\n", "- [1]\n", 2},
  };
  constexpr size_t items = 100000;
  for (const dense_case &c : cases) {
    std::string text = c.open;
    for (size_t i = 0; i < items; ++i) text += c.item;
    text += c.close;
    int status = 77;
    zarnel_document *doc = zarnel_parse(text.data(), text.size(), &status);
    ASSERT_EQ(status, ZARNEL_OK) << c.name;
    zarnel_node *root = zarnel_document_root(doc, 0);
    ASSERT_EQ(zarnel_node_seq_count(root), items + 1) << c.name;
    zarnel_node *last = zarnel_node_seq_at(root, items);
    // In "- [1]" the item is itself a sequence, so the scalar to compare lies one step further in.
    if (c.nodes_per_item == 2) last = zarnel_node_seq_at(last, 0);
    EXPECT_EQ(value_of(last), "1") << c.name;
    zarnel_document_free(doc);
  }
}

// A text of few nodes leaves most of the parse's node reservation unused: it
// is given back, and the document still reads and grows as before.
TEST(parse, unused_node_reservation_is_given_back) {
  const std::string long_value(400000, 'x');
  const std::string text = "a: " + long_value + "\nb: [1, 2]\n";
  int status = 77;
  zarnel_document *doc = zarnel_parse(text.data(), text.size(), &status);
  ASSERT_EQ(status, ZARNEL_OK);
  // The capacity is not visible through the public calls, so the test looks into the store itself.
  const zrn_dom *store = zrn_doc_dom(doc);
  ASSERT_NE(store, nullptr);
  // The text has 400014 bytes; divided by 8 and then by 4 in whole numbers that gives 50001 and
  // then 12500, so the capacity has to end below 12500.
  EXPECT_LT(store->node_cap, text.size() / 8 / 4);
  zarnel_node *root = zarnel_document_root(doc, 0);
  EXPECT_EQ(value_of(zarnel_node_map_get(root, "a", 1)), long_value);
  // This handle is taken before the additions and used throughout them. It names its node by
  // index, so it stays good when the node array grows.
  zarnel_node *seq = zarnel_node_map_get(root, "b", 1);
  constexpr int added = 5000;
  for (int i = 0; i < added; ++i) {
    const std::string v = std::to_string(i);
    ASSERT_EQ(zarnel_node_seq_add(seq, zarnel_node_new_scalar(doc, v.data(), v.size(), ZARNEL_STYLE_PLAIN)),
              ZARNEL_OK);
  }
  EXPECT_EQ(zarnel_node_seq_count(seq), 2u + added);
  EXPECT_EQ(value_of(zarnel_node_seq_at(seq, 1)), "2");
  // Two items were parsed, so the added ones take indices 2 to 5001, and the last, at 1 + 5000,
  // reads "4999".
  EXPECT_EQ(value_of(zarnel_node_seq_at(seq, 1 + added)), std::to_string(added - 1));
  zarnel_document_free(doc);
}

TEST(parse, errors_leave_their_record) {
  const std::string bad = "a: 1\nb: 2\n  c: 3\n";
  int status = ZARNEL_OK;
  EXPECT_EQ(zarnel_parse(bad.data(), bad.size(), &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_PARSE);
  unsigned line = 0, column = 0;
  // Copied into a string so that it can be compared with the record after the next parse.
  const std::string message = zarnel_last_error(&line, &column);
  EXPECT_EQ(line, 3u);
  EXPECT_GT(column, 0u);
  EXPECT_FALSE(message.empty());
  // Success never clears the record.
  zarnel_document_free(zarnel_parse("x", 1, &status));
  EXPECT_EQ(zarnel_last_error(nullptr, nullptr), message);

  // C3 opens a two-byte UTF-8 character, but 28 cannot continue one. Counted from 1, that second
  // byte is at column 5.
  const char invalid[] = "a: \xC3\x28\n";
  // sizeof counts the terminating null, which is not part of the text.
  EXPECT_EQ(zarnel_parse(invalid, sizeof invalid - 1, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ENCODING);
  zarnel_last_error(&line, &column);
  EXPECT_EQ(line, 1u);
  EXPECT_EQ(column, 5u);
}

// Every allocation of a parse failing in turn: each is out of memory, with
// the message to say so, and nothing leaks.
TEST(parse, allocation_failures_are_out_of_memory) {
  const std::string fixed = "top: &a\n  - one\n  - two\nlist:\n  - &b x\n  - *b\n";
  // The first run is given -1 and completes, which yields the number of allocations a whole parse
  // makes. Every budget from 0 up to one less than that must then fail somewhere on the way.
  CountingAllocator counting(-1);
  int status = -1;
  zarnel_document *doc = zrn_parse_impl(&counting.alloc, fixed.data(), fixed.size(), nullptr, false, &status);
  ASSERT_EQ(status, ZARNEL_OK);
  zarnel_document_free(doc);
  for (long budget = 0; budget < counting.allocations; ++budget) {
    CountingAllocator fa(budget);
    // Empties the record before each round; otherwise the message left by the round before would
    // satisfy the check.
    zrn_error_set(zrn_tls_error(), 0, 0, 0, 0, "%s", "");
    doc = zrn_parse_impl(&fa.alloc, fixed.data(), fixed.size(), nullptr, false, &status);
    EXPECT_EQ(doc, nullptr) << budget;
    EXPECT_EQ(status, ZARNEL_ERR_NOMEM) << budget;
    EXPECT_STREQ(zarnel_last_error(nullptr, nullptr), "out of memory") << budget;
  }
}

}  // namespace
