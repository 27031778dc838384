// CBOR items as documents: the node each item becomes, sequences, and the
// sink that decodes into a store under construction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cbor/cbor_support.h"
#include "core/alloc.h"
#include "doc/dom.h"

namespace {

// The hex is one whole item and value is what cbor_decode_show gives for it. A negative CBOR
// integer with argument n means -1 - n, so 3b with n = 2^63 - 1 reads as -2^63, and with n = 2^64
// - 1 as -2^64, which no 64-bit integer holds.
struct shape {
  const char *hex;
  const char *value;
};

// Items at the boundaries of each number width, and the values they read as.
const shape k_boundaries[] = {
    {"1b7fffffffffffffff", "9223372036854775807"},
    {"1b8000000000000000", "9223372036854775808"},
    {"1bffffffffffffffff", "18446744073709551615"},
    {"3b7fffffffffffffff", "-9223372036854775808"},
    {"3b8000000000000000", "-9223372036854775809"},
    {"3bfffffffffffffffe", "-18446744073709551615"},
    {"3bffffffffffffffff", "-18446744073709551616"},
    {"f90001", "5.960464477539063e-08"},  // the smallest half subnormal
    {"f903ff", "6.097555160522461e-05"},  // the largest
    {"f98001", "-5.960464477539063e-08"},
    {"f90000", "0.0"},
    {"f98000", "-0.0"},
    {"f97bff", "65504.0"},
    {"fa477ff000", "65520.0"},
    {"fa7f7fffff", "3.4028234663852886e+38"},
    {"fa00000001", "1.401298464324817e-45"},
    {"f97c01", ".nan"},  // payloads are not kept
    // integer map keys keep their value as text
    {"a13bffffffffffffffff00", "{-18446744073709551616: 0}"},
    {"a11bffffffffffffffff00", "{18446744073709551615: 0}"},
    {"a1200a", "{-1: 10}"},
    // an indefinite-length text key is joined like any text
    {"bf7f61616162ff01ff", "{\"ab\": 1}"},
    {"a17f61616162ff01", "{\"ab\": 1}"},
    // byte strings, also as keys, stay bytes
    {"a1420001f5", "{h'0001': true}"},
    {"4200ff", "h'00ff'"},
    {"5f420001410240ff", "h'000102'"},
    {"c1c2420102", "1(2(h'0102'))"},
    {"a1f93e00f6", "{1.5: null}"},
    {"a1f4f5", "{false: true}"},
    {"a1f7f0", "{undefined: simple(16)}"},
    {"f820", "simple(32)"},
    // duplicate keys are well-formed CBOR
    {"a200000001", "{0: 0, 0: 1}"},
};

TEST(CborDecode, BoundariesReadExactly) {
  for (const shape &s : k_boundaries) EXPECT_EQ(cbor_decode_show(s.hex), s.value) << s.hex;
}

// The status is really checked only when there is a document; for a null result it is compared
// with itself, so callers test the pointer. The caller frees the document and keeps bytes alive
// until then.
zarnel_document *decoded(const std::string &bytes, int strict = 0) {
  int status = -1;
  zarnel_document *doc = zarnel_cbor_decode(bytes.data(), bytes.size(), strict, &status);
  EXPECT_EQ(status, doc ? ZARNEL_OK : status);
  return doc;
}

// For a root that is not a scalar, tag_id and text are not compared. The tag is the whole chain
// with the outermost first, so c1 c2 gives "1 2".
struct node_facts {
  const char *hex;
  int kind;
  int style;
  int tag_id;
  const char *text;
  const char *tag;
};

// What node the root of an item is.
const node_facts k_nodes[] = {
    {"00", ZARNEL_NODE_SCALAR, ZARNEL_STYLE_PLAIN, ZARNEL_TAG_INT, "0", ""},
    {"20", ZARNEL_NODE_SCALAR, ZARNEL_STYLE_PLAIN, ZARNEL_TAG_INT, "-1", ""},
    {"f97c00", ZARNEL_NODE_SCALAR, ZARNEL_STYLE_PLAIN, ZARNEL_TAG_FLOAT, ".inf", ""},
    {"fb3fb999999999999a", ZARNEL_NODE_SCALAR, ZARNEL_STYLE_PLAIN, ZARNEL_TAG_FLOAT, "0.1", ""},
    {"f4", ZARNEL_NODE_SCALAR, ZARNEL_STYLE_PLAIN, ZARNEL_TAG_BOOL, "false", ""},
    {"f6", ZARNEL_NODE_SCALAR, ZARNEL_STYLE_PLAIN, ZARNEL_TAG_NULL, "null", ""},
    {"f7", ZARNEL_NODE_SCALAR, ZARNEL_STYLE_PLAIN, ZARNEL_TAG_STR, "undefined", ""},
    {"6161", ZARNEL_NODE_SCALAR, ZARNEL_STYLE_DOUBLE_QUOTED, ZARNEL_TAG_STR, "a", ""},
    {"42010f", ZARNEL_NODE_SCALAR, ZARNEL_STYLE_DOUBLE_QUOTED, ZARNEL_TAG_BINARY, "AQ8=", "tag:yaml.org,2002:binary"},
    {"c11a514b67b0", ZARNEL_NODE_SCALAR, ZARNEL_STYLE_PLAIN, ZARNEL_TAG_INT, "1363896240", "1"},
    {"c1c28100", ZARNEL_NODE_SEQUENCE, ZARNEL_STYLE_ANY, ZARNEL_TAG_STR, "", "1 2"},
};

TEST(CborDecode, ItemsBecomeTheirNodes) {
  for (const node_facts &f : k_nodes) {
    const std::string bytes = cbor_hex_bytes(f.hex);  // the document refers to it
    zarnel_document *doc = decoded(bytes);
    ASSERT_NE(doc, nullptr) << f.hex;
    const zarnel_node *root = zarnel_document_root(doc, 0);
    size_t len = 0;
    EXPECT_EQ(zarnel_node_kind(root), f.kind) << f.hex;
    EXPECT_EQ(zarnel_node_style(root), f.style) << f.hex;
    if (f.kind == ZARNEL_NODE_SCALAR) {
      EXPECT_EQ(zarnel_node_tag_id(root), f.tag_id) << f.hex;
      const char *v = zarnel_node_value(root, &len);
      EXPECT_EQ(std::string(v, len), f.text) << f.hex;
    }
    const char *t = zarnel_node_tag(root, &len);
    // A null tag and an empty one count as the same here.
    EXPECT_EQ(t ? std::string(t, len) : std::string(), f.tag) << f.hex;
    zarnel_document_free(doc);
  }
}

TEST(CborDecode, DefiniteTextsStayInTheInput) {
  const std::string bytes = cbor_hex_bytes("826261627f616361646164ff");
  zarnel_document *doc = decoded(bytes);
  ASSERT_NE(doc, nullptr);
  const zarnel_node *root = zarnel_document_root(doc, 0);
  size_t len = 0;
  // Byte 0 opens the array and byte 1 is the text's head, so the two letters start at offset 2.
  // Comparing pointers shows that the value was not copied.
  EXPECT_EQ(zarnel_node_value(zarnel_node_seq_at(root, 0), &len), bytes.data() + 2);
  const char *joined = zarnel_node_value(zarnel_node_seq_at(root, 1), &len);
  EXPECT_EQ(std::string(joined, len), "cdd");
  // The chunks c, d and d have head bytes between them in the input, so the joined text needs
  // memory of its own.
  EXPECT_FALSE(joined >= bytes.data() && joined < bytes.data() + bytes.size());
  zarnel_document_free(doc);
}

TEST(CborDecode, StrictModeTakesTextAndSimpleKeys) {
  EXPECT_EQ(cbor_decode_show("a1616101", 1), "{\"a\": 1}");
  EXPECT_EQ(cbor_decode_show("a1f601", 1), "{null: 1}");
  EXPECT_EQ(cbor_decode_show("a17f6161ff01", 1), "{\"a\": 1}");
  EXPECT_EQ(cbor_decode_show("a10102", 0), "{1: 2}");
  // The same map with an integer key is taken without strict mode one line above.
  EXPECT_EQ(cbor_decode_show("a10102", 1), "error 1");
  // The value 23 would fit in the first byte; the longer form 18 17 is read all the same when
  // strict mode is off.
  EXPECT_EQ(cbor_decode_show("1817", 0), "23");
}

struct collected {
  std::vector<std::string> items;
  // No item has this index, so by default collect does not ask to stop.
  size_t stop_at = SIZE_MAX;
};

// The document is handed over for good, so it is freed here, after its text has been copied. A
// nonzero result ends the sequence.
int collect(void *user, zarnel_document *doc, size_t index) {
  auto *c = static_cast<collected *>(user);
  c->items.push_back(cbor_show(zarnel_document_root(doc, 0)));
  zarnel_document_free(doc);
  return index == c->stop_at;
}

TEST(CborDecode, SequencesHandOverEachItem) {
  collected c;
  int status = -1;
  // Three items one after the other: 01, then 82 02 03, then a0.
  const std::string three = cbor_hex_bytes("01820203a0");
  EXPECT_EQ(zarnel_cbor_decode_sequence(three.data(), three.size(), 0, collect, &c, &status), 3u);
  EXPECT_EQ(status, ZARNEL_OK);
  EXPECT_EQ(c.items, (std::vector<std::string>{"1", "[2, 3]", "{}"}));

  c = {};
  // Empty input is a sequence of no items, not an error.
  EXPECT_EQ(zarnel_cbor_decode_sequence("", 0, 0, collect, &c, &status), 0u);
  EXPECT_EQ(status, ZARNEL_OK);

  // The break byte ff has no open container to end. The two items before it were already handed
  // over, so the count is 2, and the message gives the index 2 and the byte 2, both counted from
  // zero.
  const std::string bad = cbor_hex_bytes("0102ff");
  EXPECT_EQ(zarnel_cbor_decode_sequence(bad.data(), bad.size(), 0, collect, &c, &status), 2u);
  EXPECT_EQ(status, ZARNEL_ERR_PARSE);
  unsigned line, column;
  EXPECT_STREQ(zarnel_last_error(&line, &column), "CBOR sequence item 2 at byte 2 is not well-formed");

  c = {};
  c.stop_at = 0;
  // The item at which the callback stops is not counted: the result is 0 although one document was
  // delivered, and the status stays OK.
  EXPECT_EQ(zarnel_cbor_decode_sequence(three.data(), three.size(), 0, collect, &c, &status), 0u);
  EXPECT_EQ(status, ZARNEL_OK);
  EXPECT_EQ(c.items.size(), 1u);

  EXPECT_EQ(zarnel_cbor_decode_sequence(three.data(), three.size(), 0, nullptr, &c, &status), 0u);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
}

// A builder over a source, for decoding into a store under construction.
struct builder_run {
  zrn_dom_builder b;
  // The store gets a pointer into source, not a copy, so the string must outlive this object.
  explicit builder_run(const std::string &source, const zrn_allocator *alloc = &zrn_system_allocator) {
    EXPECT_EQ(zrn_dom_builder_init(&b, alloc), 0);
    b.store.source = source.data();
    b.store.source_len = source.size();
  }
  // Runs also when an assertion leaves the test early, so the store is released on every path.
  ~builder_run() { zrn_dom_builder_abandon(&b); }
};

TEST(CborDecode, StoreSinkTakesTheStoresRemainingDepth) {
  const std::string nested = cbor_hex_bytes("818100");  // [[0]]
  builder_run run(nested);
  // 998 collections open already: two more fit, three do not.
  for (int i = 0; i < 998; ++i) {
    // Each round appends a node, places it under the collection open at that moment and then makes
    // it the open one, so the 998 sequences are nested and not side by side.
    const uint32_t seq = dom_append(&run.b.store, ZARNEL_NODE_SEQUENCE);
    ASSERT_EQ(dom_place(&run.b, seq), 0);
    dom_push_kind(&run.b, seq, ZARNEL_NODE_SEQUENCE);
  }
  // The item opens two collections, which makes 1000, the most that fit.
  EXPECT_EQ(zrn_cbor_decode_dom_sink(&run.b, nested.data(), nested.size(), 0, nullptr), ZARNEL_OK);
  const std::string deeper = cbor_hex_bytes("81818100");
  // The bytes to decode must lie in the store's source, so the deeper item needs a builder of its
  // own.
  builder_run run2(deeper);
  for (int i = 0; i < 998; ++i) {
    const uint32_t seq = dom_append(&run2.b.store, ZARNEL_NODE_SEQUENCE);
    ASSERT_EQ(dom_place(&run2.b, seq), 0);
    dom_push_kind(&run2.b, seq, ZARNEL_NODE_SEQUENCE);
  }
  // Three more make 1001.
  EXPECT_EQ(zrn_cbor_decode_dom_sink(&run2.b, deeper.data(), deeper.size(), 0, nullptr), ZARNEL_ERR_DEPTH);
}

TEST(CborDecode, StoreSinkRefusesBytesOutsideItsSource) {
  const std::string source = cbor_hex_bytes("6161");
  // Equal contents at another address: what counts is where the bytes lie, not what they are.
  const std::string elsewhere = source;
  builder_run run(source);
  EXPECT_EQ(zrn_cbor_decode_dom_sink(&run.b, elsewhere.data(), elsewhere.size(), 0, nullptr), ZARNEL_ERR_ARGUMENT);
  // The refusal comes before any node is appended.
  EXPECT_EQ(run.b.store.node_count, 0u);
  size_t end = 0;
  const std::string two = cbor_hex_bytes("616101");
  builder_run run2(two);
  // With an end pointer given, the byte 01 after the first item is no error; end tells that the
  // item took the two bytes 61 61.
  EXPECT_EQ(zrn_cbor_decode_dom_sink(&run2.b, two.data(), two.size(), 0, &end), ZARNEL_OK);
  EXPECT_EQ(end, 2u);
}

// An allocator that refuses once a budget of bytes is spent.
struct budget {
  // Counts down over all allocations. Released memory is not given back to it, so a buffer that
  // grows by moving is charged for the old size and the new one.
  size_t left;
};
void *budget_allocate(void *user, size_t size) {
  auto *b = static_cast<budget *>(user);
  // Refusing before the subtraction keeps left from wrapping around.
  if (size > b->left) return nullptr;
  b->left -= size;
  return std::malloc(size);
}
void budget_release(void *, void *p) {
  std::free(p);
}

TEST(CborDecode, AFailedAllocationFailsTheDecode) {
  // Many numbers: their nodes and texts outgrow what the budget allows.
  std::string hex = "99012c";
  // The head 99 012c announces 0x012c = 300 items. Each is 1a with the four bytes 00 01 i 00, so i
  // = 1 reads as 65792; from 256 on, i wraps to its low byte and the numbers repeat.
  for (int i = 0; i < 300; ++i) hex += "1a0001" + cbor_bytes_hex(std::string(1, static_cast<char>(i))) + "00";
  const std::string bytes = cbor_hex_bytes(hex);
  budget left{8192 + 2048};
  // The allocator and its budget are declared before run and so outlive it, since the builder's
  // destructor still releases memory through them.
  const zrn_allocator alloc{budget_allocate, budget_release, &left, nullptr};
  // The constructor expects the builder's own setup to succeed, so the budget must cover that and
  // run out only during the decode.
  builder_run run(bytes, &alloc);
  EXPECT_EQ(zrn_cbor_decode_dom_sink(&run.b, bytes.data(), bytes.size(), 0, nullptr), ZARNEL_ERR_NOMEM);
}

}  // namespace
