// Documents as CBOR: what each node becomes, key order and duplicate keys,
// the measuring and writing entry points, and sequences.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cbor/cbor_support.h"

namespace {

// Checks the YAML-to-CBOR encoder by comparing its output, written as hex, with expected bytes.
// Rows of this type pair a YAML text with that hex or with an error result, and loops run them
// through the helper for YAML input, once in document order and once with sorted keys. The
// remaining tests drive the library directly: they parse, decode or create a document, encode it,
// compare, then free the output and the document. Failure tests also read the message left by the
// last failing call, so that check has to follow directly.
struct encoding {
  const char *yaml;
  const char *hex;  // or "error N"
};

// Numbers take the narrowest form that holds them. A negative integer n is stored as -1 - n, so
// -18446744073709551616 still fits as 3b with eight ff bytes, while one lower becomes a float. A
// float uses half, single or double width, whichever is the first to hold it exactly: 1.5 is
// f93e00, 65520.0 lies above the largest half (65504) and needs fa, and 0.1 needs fb.
const encoding k_encodings[] = {
    {"0", "00"},
    {"-1", "20"},
    {"500", "1901f4"},
    {"-9223372036854775808", "3b7fffffffffffffff"},
    {"9223372036854775808", "1b8000000000000000"},
    {"18446744073709551615", "1bffffffffffffffff"},
    {"-18446744073709551616", "3bffffffffffffffff"},
    {"18446744073709551616", "fa5f800000"},  // past the integers: a float
    {"-18446744073709551617", "fadf800000"},
    {"1.5", "f93e00"},
    {"0.1", "fb3fb999999999999a"},
    {"100000.0", "fa47c35000"},
    {"1e300", "fb7e37e43c8800759c"},
    {"65504.0", "f97bff"},
    {"65520.0", "fa477ff000"},
    {"5.960464477539063e-08", "f90001"},
    {"2.9802322387695312e-08", "fa33000000"},  // half of the smallest half subnormal
    {"6.097555160522461e-05", "f903ff"},
    {"-0.0", "f98000"},
    {"0.0", "f90000"},
    {"3.4028234663852886e+38", "fa7f7fffff"},
    {"3.402823466385289e+38", "fb47efffffe0000001"},
    // number texts at the edges of the reading
    {"1e400", "f97c00"},
    {"-1e-400", "f98000"},
    {"0.000", "f90000"},
    {"1E2", "f95640"},
    {"-0", "00"},
    {"123456789012345678901234567890", "fb45f8ee90ff6c373e"},
    {"1.0000000000000002", "fb3ff0000000000001"},
    {"0.30000000000000004", "fb3fd3333333333334"},
    {"123456.789", "fb40fe240c9fbe76c9"},
    {"00", "error 7"},
    {"1.", "error 7"},
    {".5", "error 7"},
    {".inf", "f97c00"},
    {"-.Inf", "f9fc00"},
    {".NaN", "f97e00"},
    {"Infinity", "68496e66696e697479"},  // a string in YAML
    {"!!float Infinity", "error 7"},
    {"!!float .inf", "error 7"},
    {"0x1F", "error 7"},
    {"true", "f5"},
    {"false", "f4"},
    {"null", "f6"},
    {"~", "f6"},
    {"undefined", "f7"},
    {"'undefined'", "69756e646566696e6564"},
    {"simple(32)", "f820"},
    {"simple(0)", "e0"},
    {"simple(24)", "6a73696d706c6528323429"},
    {"simple(016)", "6b73696d706c652830313629"},
    {"\"simple(32)\"", "6a73696d706c6528333229"},
    {"abc", "63616263"},
    {"''", "60"},
    // A tag made of numbers is CBOR's; the scalar is read by its tag id, here a string's.
    {"!<1> 0", "c16130"},
    {"!<18446744073709551615> [0]", "dbffffffffffffffff8100"},
    {"!<18446744073709551616> 0", "error 7"},
    {"!!str a", "error 7"},
    {"!foo a", "error 7"},
    {"!!binary AAEC", "43000102"},
    {"!!binary |\n  AAEC\n  AwQ=\n", "450001020304"},
    {"!!binary A===", "error 7"},
    {"a: &x 1\nb: *x\n", "error 7"},
    {"{b: 1, a: 2}", "a2616201616102"},
    {"[1, {c: [2]}]", "8201a16163810"
                      "2"},
};

TEST(CborEncode, NodesBecomeTheirItems) {
  // EXPECT rather than ASSERT lets the later rows run after a mismatch, and each failure prints
  // its YAML.
  for (const encoding &e : k_encodings) EXPECT_EQ(cbor_encode_yaml(e.yaml), e.hex) << e.yaml;
}

// The encoding of the item decoded from hex once its root's tag text is tags.
std::string retagged(const char *hex, const char *tags) {
  const std::string bytes = cbor_hex_bytes(hex);
  int status = -1;
  zarnel_document *doc = zarnel_cbor_decode(bytes.data(), bytes.size(), 0, &status);
  if (!doc) return "decode error";
  std::string result = "error";
  // Both a refused tag text and a failed encoding leave the result at "error", so callers can't
  // tell the two apart.
  if (zarnel_node_set_tag(zarnel_document_root(doc, 0), tags, std::strlen(tags)) == ZARNEL_OK) {
    size_t len = 0;
    uint8_t *out = zarnel_cbor_encode(doc, 0, &len);
    if (out) result = cbor_bytes_hex(std::string(reinterpret_cast<char *>(out), len));
    zarnel_free(out);
  }
  zarnel_document_free(doc);
  return result;
}

TEST(CborEncode, TagTextsAreListsOfNumbers) {
  // Tags decoded stay the item's, in order, however many the decoder took.
  EXPECT_EQ(cbor_encode_yaml("x"), "6178");
  std::string many_hex, many_tags;
  for (int i = 0; i < 100; ++i) {
    // Tag numbers run from 24 to 123. They are too large for the head byte itself and fit in one
    // following byte, so each head is d8 plus that byte.
    many_hex += "d8" + cbor_bytes_hex(std::string(1, static_cast<char>(24 + i)));
    // The space goes before every number but the first, because a leading or trailing space makes
    // the tag text invalid.
    many_tags += (i ? " " : "") + std::to_string(24 + i);
  }
  EXPECT_EQ(retagged((many_hex + "8100").c_str(), many_tags.c_str()), many_hex + "8100");
  // The first number in the text is the outermost tag: "1 2" puts c1 before c2, then the array
  // 8100.
  EXPECT_EQ(retagged("8100", "1 2"), "c1c28100");
  // Numbers are separated by exactly one space, with nothing before the first or after the last.
  EXPECT_EQ(retagged("8100", "1  2"), "error");
  EXPECT_EQ(retagged("8100", "1 "), "error");
  EXPECT_EQ(retagged("8100", " 1"), "error");
  EXPECT_EQ(retagged("8100", "1x"), "error");
  // This is 2 to the 64th, one more than a CBOR head's argument can hold.
  EXPECT_EQ(retagged("8100", "18446744073709551616"), "error");
}

TEST(CborEncode, TheCompatibilitySchemaReadsBooleansItsWay) {
  zarnel_parse_options options{};
  options.schema = ZARNEL_SCHEMA_COMPAT11;
  // A named string keeps the text alive until the document that refers to it is freed.
  const std::string yaml = "[on, off]";
  int status = -1;
  zarnel_document *doc = zarnel_parse_ex(yaml.data(), yaml.size(), &options, &status);
  ASSERT_NE(doc, nullptr);
  size_t len = 0;
  uint8_t *out = zarnel_cbor_encode(doc, 0, &len);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(cbor_bytes_hex(std::string(reinterpret_cast<char *>(out), len)), "82f5f4");
  zarnel_free(out);
  zarnel_document_free(doc);
}

// Keys are ordered by comparing their encoded bytes, not their values or texts. So 9 (09) precedes
// 10 (0a), "b" (6162) precedes "aa" (626161) because the length is in the head, and array keys
// (81...) follow short strings. Nested maps are sorted as well.
const encoding k_sorted[] = {
    {"{b: 1, a: 2}", "a2616102616201"},
    {"{10: a, 9: b}", "a20961620a6161"},
    {"{aa: 1, b: 2}", "a261620262616101"},
    {"{[b]: 1, a: 2, [a]: 3}", "a36161028161610381616201"},
    {"{z: {y: 1, x: 2}, a: 0}", "a2616100617aa261780261790 1"},
    {"{x: 1}", "a1617801"},
};

TEST(CborEncode, SortedKeysFollowTheirEncodings) {
  for (const encoding &e : k_sorted) {
    std::string want;
    // Spaces in the expected hex are dropped before comparing. An "error N" row would therefore
    // never match in this table.
    for (const char *p = e.hex; *p; ++p)
      if (*p != ' ') want += *p;
    EXPECT_EQ(cbor_encode_yaml(e.yaml, ZARNEL_CBOR_SORT_KEYS), want) << e.yaml;
  }
  // Unsorted, maps keep the document's order.
  EXPECT_EQ(cbor_encode_yaml("{10: a, 9: b}"), "a20a6161096162");
}

// Returns a copy of the message, which later failing calls can't change; the position is
// discarded.
std::string last_message() {
  unsigned line, column;
  return zarnel_last_error(&line, &column);
}

TEST(CborEncode, DuplicateKeysAreRefusedByName) {
  // Keys whose encodings are the same bytes, in maps small and large, sorted or not.
  std::string large = "{";
  // Makes k0 to k39, so the repeated k7 is the 41st pair and sits far from its first use.
  for (int i = 0; i < 40; ++i) large += "k" + std::to_string(i) + ": 0, ";
  large += "k7: 1}";
  const char *const texts[] = {"{a: 1, a: 2}", "{true: a, True: b}", "{null: a, ~: b}", "{[1]: a, [1]: b}",
                               large.c_str()};
  for (const char *yaml : texts) {
    for (unsigned flags : {0u, ZARNEL_CBOR_SORT_KEYS}) {
      EXPECT_EQ(cbor_encode_yaml(yaml, flags), "error 7") << yaml;
      EXPECT_NE(last_message().find("appears twice"), std::string::npos) << last_message();
    }
  }
  // Relies on the loop's order: the large map is the last text, so the message still standing
  // comes from its sorted run.
  EXPECT_NE(last_message().find("\"k7\""), std::string::npos) << last_message();
  // Equal texts of different kinds are different keys.
  EXPECT_EQ(cbor_encode_yaml("{1: a, '1': b}"), "a201616161316162");
}

// The document refers to the text, which must outlive it: a literal.
zarnel_document *parsed(const char *yaml) {
  int status = -1;
  zarnel_document *doc = zarnel_parse(yaml, std::strlen(yaml), &status);
  // ASSERT can't be used in a function that returns a value, so a failed parse is recorded here
  // and the null still reaches the caller.
  EXPECT_NE(doc, nullptr) << yaml;
  return doc;
}

TEST(CborEncode, IntoMeasuresAndNeverWritesPastItsCapacity) {
  zarnel_document *doc = parsed("[abc, 500]");
  // A null buffer with no capacity only measures: one byte for the array head, four for "abc" and
  // three for 500 make 8.
  EXPECT_EQ(zarnel_cbor_encode_into(doc, 0, nullptr, 0), 8u);
  // The ninth byte is a guard; it must still read ee after the full write below.
  std::vector<uint8_t> buf(9, 0xEE);
  // One byte short: the needed size is still returned, and nothing is written, not even the part
  // that would fit.
  EXPECT_EQ(zarnel_cbor_encode_into(doc, 0, buf.data(), 7), 8u);
  EXPECT_EQ(buf, std::vector<uint8_t>(9, 0xEE));
  EXPECT_EQ(zarnel_cbor_encode_into(doc, 0, buf.data(), 8), 8u);
  EXPECT_EQ(cbor_bytes_hex(std::string(buf.begin(), buf.end())), "82636162631901f4ee");
  EXPECT_EQ(zarnel_cbor_encode_into(nullptr, 0, buf.data(), 8), 0u);
  zarnel_document_free(doc);
}

TEST(CborEncode, SeveralDocumentsNeedTheSequence) {
  zarnel_document *two = parsed("1\n---\n[2]\n");
  EXPECT_EQ(zarnel_cbor_encode(two, 0, nullptr), nullptr);
  EXPECT_NE(last_message().find("several documents"), std::string::npos);
  EXPECT_EQ(zarnel_cbor_encode_into(two, 0, nullptr, 0), 0u);
  zarnel_document *one = parsed("{a: b}");
  // The list only borrows its documents; they are used again below and freed at the end.
  zarnel_document *const docs[] = {two, one};
  size_t len = 0;
  // The items follow each other with no wrapper: 01 and 8102 from the first stream, then
  // a161616162.
  uint8_t *out = zarnel_cbor_encode_sequence(docs, 2, 0, &len);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(cbor_bytes_hex(std::string(reinterpret_cast<char *>(out), len)), "018102a161616162");
  zarnel_free(out);
  // Measured whole first: a buffer short by one byte is left as it was.
  std::vector<uint8_t> buf(8, 0xEE);
  EXPECT_EQ(zarnel_cbor_encode_sequence_into(docs, 2, 0, buf.data(), 7), 8u);
  EXPECT_EQ(buf, std::vector<uint8_t>(8, 0xEE));
  EXPECT_EQ(zarnel_cbor_encode_sequence_into(docs, 0, 0, buf.data(), 8), 0u);
  zarnel_document *const with_null[] = {one, nullptr};
  EXPECT_EQ(zarnel_cbor_encode_sequence_into(with_null, 2, 0, nullptr, 0), 0u);
  // This parses, but an alias has no encoding here, so the sequence fails as a whole although the
  // document before it is good.
  zarnel_document *bad = parsed("[&a x, *a]");
  zarnel_document *const with_bad[] = {one, bad};
  EXPECT_EQ(zarnel_cbor_encode_sequence_into(with_bad, 2, 0, nullptr, 0), 0u);
  EXPECT_EQ(zarnel_cbor_encode_sequence(with_bad, 2, 0, &len), nullptr);
  zarnel_document_free(bad);
  zarnel_document_free(one);
  zarnel_document_free(two);
}

// A new document holds no root, which the encoder reports as an error instead of returning empty
// output.
TEST(CborEncode, EmptyStreamsHaveNothingToEncode) {
  zarnel_document *doc = zarnel_document_new();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(zarnel_cbor_encode(doc, 0, nullptr), nullptr);
  EXPECT_NE(last_message().find("status 6"), std::string::npos);
  zarnel_document_free(doc);
}

}  // namespace

namespace {

// Items whose decoding must encode back to the same bytes (found by fuzzing).
TEST(CborEncode, TaggedSimpleValuesStaySimple) {
  // A tagged simple value must not turn into its text: c1f7 has to stay tag 1 on undefined, not
  // tag 1 on the string "undefined". The rows cover one tag, a two-byte tag head, a chain of two
  // tags and a tagged item inside an array.
  for (const char *hex : {"c1f0", "c1f7", "c1f5", "d818f6", "c1c2f820", "81c1f7"}) {
    const std::string bytes = cbor_hex_bytes(hex);
    int status = -1;
    zarnel_document *doc = zarnel_cbor_decode(bytes.data(), bytes.size(), 0, &status);
    ASSERT_NE(doc, nullptr) << hex;
    size_t len = 0;
    uint8_t *out = zarnel_cbor_encode(doc, 0, &len);
    ASSERT_NE(out, nullptr) << hex;
    EXPECT_EQ(cbor_bytes_hex(std::string(reinterpret_cast<char *>(out), len)), hex);
    zarnel_free(out);
    zarnel_document_free(doc);
  }
}

}  // namespace
