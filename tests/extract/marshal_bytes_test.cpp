// The marshaller's exact bytes, its refusals and its statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "suite_texts.h"
#include "vozarezaz.h"

namespace {

using namespace std::string_literals;

// The marshalled bytes of text, or "status <n>".
std::string marshal(const std::string &text, int schema = 0, int first_only = 1) {
  // A failure is turned into a readable string so that tests can compare bytes and refusals with
  // one EXPECT_EQ. On that path the outputs must be null and zero.
  char *out = nullptr;
  size_t len = 0;
  const int st = zarnel_marshal(text.data(), text.size(), schema, first_only, &out, &len);
  if (st != ZARNEL_OK) {
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(len, 0u);
    return "status " + std::to_string(st);
  }
  // Built with the length because the bytes may contain NULs.
  std::string bytes(out, len);
  zarnel_marshal_free(out);
  return bytes;
}

// The version, 4.8, that opens a stream in Ruby's Marshal format; the expected results begin with
// it.
const std::string H = "\x04\x08"s;
// A string marked UTF-8 of a one-byte length (below 123 bytes).
std::string str(const std::string &s) {
  // Lengths from 1 to 122 are one byte holding the length plus 5, so "a" gets \x06. Zero is
  // written as \x00 instead, so s must not be empty. The last literal is split because E is a hex
  // digit and would join \x06.
  return "I\""s + static_cast<char>(s.size() + 5) + s + "\x06:\x06" "ET";
}

// A text and its expected bytes. Literals with a NUL inside need the s suffix, or the string would
// end there.
struct byte_case {
  const char *name;
  std::string yaml;
  std::string bytes;
  int schema;
};

// Small integers follow the rule for lengths: 122 is 127, or \x7F. Beyond that a count of bytes
// comes first, then the value in little-endian order: 123 is \x01\x7B and 256 is \x02\x00\x01.
// From 2^30 on it is a bignum, whose size counts 16-bit units, again plus 5: 2^30 takes two units,
// hence \x07 and four bytes.
TEST(marshal, writes_the_exact_bytes) {
  // A link is @ and the index of an earlier object in writing order. In "x: &a [1]" the mapping is
  // 0, the key 1 and the array 2, so the alias is written @\x07. An array inside itself is index
  // 0, written as \x00.
  const byte_case cases[] = {
      {"empty text", "", H + "0", 0},
      {"one pair", "a: 1", H + "{\x06" + str("a") + "i\x06", 0},
      {"122 in one byte", "122", H + "i\x7F", 0},
      {"123 in two", "123", H + "i\x01\x7B", 0},
      {"-1", "-1", H + "i\xFA", 0},
      {"-122", "-122", H + "i\x81", 0},
      {"-123 in two", "-123", H + "i\xFF\x85", 0},
      {"255", "255", H + "i\x01\xFF", 0},
      {"256", "256", H + "i\x02\x00\x01"s, 0},
      {"-256", "-256", H + "i\xFF\x00"s, 0},
      {"-257", "-257", H + "i\xFE\xFF\xFE", 0},
      {"2^30 - 1", "1073741823", H + "i\x04\xFF\xFF\xFF\x3F", 0},
      {"-(2^30 - 1)", "-1073741823", H + "i\xFC\x01\x00\x00\xC0"s, 0},
      {"2^30 is a bignum", "1073741824", H + "l+\x07\x00\x00\x00\x40"s, 0},
      {"-2^30", "-1073741824", H + "l-\x07\x00\x00\x00\x40"s, 0},
      {"INT64_MAX", "9223372036854775807", H + "l+\x09\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 0},
      {"INT64_MIN", "-9223372036854775808", H + "l-\x09\x00\x00\x00\x00\x00\x00\x00\x80"s, 0},
      {"2^64 from its text", "18446744073709551616", H + "l+\x0A\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00"s, 0},
      {"nil, true, false", "[~, true, false]", H + "[\x08" "0TF", 0},
      {"floats", "[1.5, -0.0, .nan, -.inf, .inf]",
       H + "[\x0A" "f\x08" "1.5" "f\x09" "-0.0" "f\x08" "nan" "f\x09" "-inf" "f\x08" "inf", 0},
      {"a symbol", ":name", H + ":\x09name", 0},
      {"a quoted colon text is a string", "':name'", H + str(":name"), 0},
      {"a non-ASCII symbol is marked UTF-8", ":\xC3\xA9", H + "I:\x07\xC3\xA9\x06:\x06" "ET", 0},
      {"a link to an array", "x: &a [1]\ny: *a", H + "{\x07" + str("x") + "[\x06i\x06" + str("y") + "@\x07", 0},
      {"an alias to an integer writes it again", "[&a 5, *a]", H + "[\x07i\x0Ai\x0A", 0},
      {"an alias to a string links it", "[&a s, *a]", H + "[\x07" + str("s") + "@\x06", 0},
      {"a recursive alias links the array being built", "&a [*a]", H + "[\x06@\x00"s, 0},
      {"25 plain digits are a bignum", "1234567890123456789012345",
       H + "l+\x0B\x79\xDF\xE2\x3D\x44\xA6\x36\x0F\x6E\x05\x01\x00"s, 0},
      {"a leading zero keeps them a string", "0234567890123456789012345", H + str("0234567890123456789012345"), 0},
      {"quoted digits stay a string", "\"1234567890123456789012345\"", H + str("1234567890123456789012345"), 0},
      {"a !!str tag keeps digits a string", "!!str 1234567890123456789012345", H + str("1234567890123456789012345"), 0},
      {"a sequence item << is a string", "[<<]", H + "[\x06" + str("<<"), 0},
      {"a quoted << key is a string", "'<<': 1", H + "{\x06" + str("<<") + "i\x06", 0},
      {"YAML 1.1 y stays a string", "[y, yes]", H + "[\x07" + str("y") + "T", 1},
      {"YAML 1.1 float without a point is a string", "[1e3, 1.0e3]", H + "[\x07" + str("1e3") + "f\x0A" "1.0e3", 1},
      {"a short JSON number keeps its text", "[1.50, 2e-1]", H + "[\x07" "f\x09" "1.50" "f\x09" "2e-1", 0},
      {"other floats take their shortest text", "[.5, 1_000.5, 0.100000000000000000000000001]",
       H + "[\x08" "f\x08" "0.5" "f\x0B" "1000.5" "f\x08" "0.1", 1},
      {"YAML 1.1 octal", "017", H + "i\x14", 1},
      {"YAML 1.2 reads 017 as 17", "017", H + "i\x16", 0},
      {"a byte-order mark is skipped", "\xEF\xBB\xBFx", H + str("x"), 0},
      {"UTF-16 is transcoded", "\xFF\xFE" "a\0:\0 \0\xE9\0"s, H + "{\x06" + str("a") + str("\xC3\xA9"), 0},
  };
  for (const byte_case &c : cases) EXPECT_EQ(marshal(c.yaml, c.schema), c.bytes) << c.name;
}

TEST(marshal, writes_every_document_into_an_array) {
  // Three documents make an array of length 3, written \x08, around the integers 1, 2 and 3. With
  // first_only set the document stands alone, without that array.
  EXPECT_EQ(marshal("--- 1\n--- 2\n--- 3\n", 0, 0), H + "[\x08i\x06i\x07i\x08");
  EXPECT_EQ(marshal("--- 1\n--- 2\n", 0, 1), H + "i\x06");
  // No documents give an empty array here, but nil when just the first one is asked for.
  EXPECT_EQ(marshal("", 0, 0), H + "[\x00"s);
  EXPECT_EQ(marshal("# only a comment\n", 0, 1), H + "0");
}

TEST(marshal, counts_object_indices_as_the_loader_does) {
  // The document array takes 0; strings, floats, bignums and collections
  // take the next; integers, symbols and links take none.
  EXPECT_EQ(marshal("- [s, 1.5, 12345678901234567890, 1, :y, &a t]\n- *a\n", 0, 0),
            H + "[\x06[\x07" + "[\x0B" + str("s") + "f\x08" "1.5" + "l+\x09\xD2\x0A\x1F\xEB\x8C\xA9\x54\xAB" +
                "i\x06:\x06y" + str("t") + "@\x0B");
}

struct refusal_case {
  const char *name;
  std::string yaml;
  int schema;
  int status;
  const char *message;  // a part of the message, or null
};

TEST(marshal, refuses_what_marshal_cannot_express) {
  // One message covers several reasons for a refusal, so these cases share it.
  const char *merge = "merge key, timestamp or forward alias not expressible";
  const refusal_case cases[] = {
      {"merge key", "base: &b {x: 1}\nkey:\n  <<: *b\n", 0, ZARNEL_ERR_UNSUPPORTED, merge},
      {"merge tag", "{!!merge x: 1}", 0, ZARNEL_ERR_UNSUPPORTED, merge},
      {"date under YAML 1.1", "d: 2001-12-14", 1, ZARNEL_ERR_UNSUPPORTED, merge},
      {"timestamp tag", "!!timestamp 2001-12-14", 0, ZARNEL_ERR_UNSUPPORTED, merge},
      {"binary", "!!binary aGk=", 0, ZARNEL_ERR_UNSUPPORTED, merge},
      {"syntax error", "[1, 2", 0, ZARNEL_ERR_PARSE, nullptr},
      {"invalid UTF-8", "a: \xC3(", 0, ZARNEL_ERR_ENCODING, nullptr},
      {"truncated UTF-16", "\xFF\xFE" "a", 0, ZARNEL_ERR_ENCODING, nullptr},
      {"nesting beyond the limit", std::string(1001, '[') + std::string(1001, ']'), 0, ZARNEL_ERR_DEPTH, nullptr},
  };
  for (const refusal_case &c : cases) {
    EXPECT_EQ(marshal(c.yaml, c.schema), "status " + std::to_string(c.status)) << c.name;
    if (c.message) {
      // The message is read right after the refused call, before another one can replace it.
      EXPECT_NE(std::string(zarnel_last_error(nullptr, nullptr)).find(c.message), std::string::npos) << c.name;
    }
  }
  // The text refused under schema 1 is an ordinary string under schema 0.
  EXPECT_EQ(marshal("d: 2001-12-14", 0), H + "{\x06" + str("d") + str("2001-12-14")) << "no timestamps in YAML 1.2";
}

TEST(marshal, checks_its_arguments) {
  // Junk values show that a refused call clears its outputs.
  char *out = reinterpret_cast<char *>(1);
  size_t len = 7;
  // first_only takes 0 or 1, so 2 is refused.
  EXPECT_EQ(zarnel_marshal("1", 1, 0, 2, &out, &len), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(zarnel_marshal(nullptr, 1, 0, 1, &out, &len), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_marshal("1", 1, 0, 1, nullptr, &len), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_marshal("1", 1, 0, 1, &out, nullptr), ZARNEL_ERR_ARGUMENT);
  // Null with length 0 counts as empty text and succeeds, so this result has to be freed.
  EXPECT_EQ(zarnel_marshal(nullptr, 0, 0, 1, &out, &len), ZARNEL_OK);
  zarnel_marshal_free(out);
  EXPECT_EQ(zarnel_marshal_node(nullptr, &out, &len), ZARNEL_ERR_ARGUMENT);
  zarnel_marshal_free(nullptr);
}

// The bytes of a node's subtree, or "status <n>".
std::string marshal_node(const zarnel_node *node) {
  char *out = nullptr;
  size_t len = 0;
  // The node belongs to its document, so the document must still be alive here.
  const int st = zarnel_marshal_node(node, &out, &len);
  if (st != ZARNEL_OK) return "status " + std::to_string(st);
  std::string bytes(out, len);
  zarnel_marshal_free(out);
  return bytes;
}

TEST(marshal, writes_one_subtree_of_a_document) {
  // Covers a link inside a subtree, one that leaves it, an explicit tag, and a nested value that
  // can be written.
  const std::string yaml = "a: &x [1, *x]\nb: *x\nc: !t tagged\nd: {e: [f]}\n";
  int st = 0;
  zarnel_document *doc = zarnel_parse(yaml.data(), yaml.size(), &st);
  ASSERT_EQ(st, ZARNEL_OK);
  zarnel_node *root = zarnel_document_root(doc, 0);
  // The key length is fixed at 1, so this works for one-letter keys.
  const auto value_of = [&](const char *key) { return zarnel_node_map_get(root, key, 1); };
  // Objects are numbered from the subtree's own root: the array is 0 although it lies inside a
  // mapping, so *x becomes @\x00.
  EXPECT_EQ(marshal_node(value_of("a")), H + "[\x07i\x06@\x00"s);
  EXPECT_EQ(marshal_node(value_of("b")), "status " + std::to_string(ZARNEL_ERR_UNSUPPORTED)) << "its target lies outside";
  EXPECT_NE(std::string(zarnel_last_error(nullptr, nullptr)).find("forward alias"), std::string::npos);
  EXPECT_EQ(marshal_node(value_of("c")), "status " + std::to_string(ZARNEL_ERR_UNSUPPORTED));
  EXPECT_NE(std::string(zarnel_last_error(nullptr, nullptr)).find("explicitly tagged"), std::string::npos);
  // The tag on c is enough to refuse everything above it, while d beside it can still be written.
  EXPECT_EQ(marshal_node(root), "status " + std::to_string(ZARNEL_ERR_UNSUPPORTED)) << "a tag below the root";
  EXPECT_EQ(marshal_node(value_of("d")), H + "{\x06" + str("e") + "[\x06" + str("f"));
  zarnel_document_free(doc);
}

TEST(marshal, lengths_beyond_one_byte) {
  const std::string text(300, 'x');
  // 300 is 0x012C, so the length is \x02 for two bytes and then \x2C\x01, low byte first.
  EXPECT_EQ(marshal(text), H + "I\"\x02\x2C\x01" + text + "\x06:\x06" "ET");
  std::string seq = "[0";
  // Zero is a lone \x00, so these literals need the s suffix.
  std::string items = "i\x00"s;
  for (int i = 1; i < 200; ++i) {
    seq += ",0";
    items += "i\x00"s;
  }
  // The loop adds 199 items to the first one; 200 is 0xC8, a length of one byte after its count
  // \x01.
  EXPECT_EQ(marshal(seq + "]"), H + "[\x01\xC8" + items);
}

// Every text of the YAML test suite, valid or not, cut short too: the
// marshaller answers as the parse does, and hands out data only on success.
TEST(marshal, answers_every_suite_text_as_the_parse_does) {
  const size_t texts = for_each_suite_text([](const std::string &path, const std::string &yaml) {
    // Cutting at half the bytes can end a text inside a quote, a bracket or a UTF-8 sequence,
    // which gives broken inputs too.
    for (const std::string &text : {yaml, yaml.substr(0, yaml.size() / 2)}) {
      for (int schema : {0, 1}) {
        zarnel_parse_options options{};
        options.schema = static_cast<uint32_t>(schema);
        int parsed = 0;
        // Just the status is wanted, so the document is freed at once.
        zarnel_document_free(zarnel_parse_ex(text.data(), text.size(), &options, &parsed));
        char *out = nullptr;
        size_t len = 0;
        const int st = zarnel_marshal(text.data(), text.size(), schema, 0, &out, &len);
        if (parsed != ZARNEL_OK) {
          EXPECT_EQ(st, parsed) << path;
        } else {
          // A text that parses may still hold something the format cannot express, such as a merge
          // key; no other failure is accepted.
          EXPECT_TRUE(st == ZARNEL_OK || st == ZARNEL_ERR_UNSUPPORTED) << path << " " << st;
        }
        EXPECT_EQ(st == ZARNEL_OK, out != nullptr) << path;
        if (out) {
          // first_only is 0 above, so a success is an array whatever the text holds.
          EXPECT_EQ(std::string(out, 3), H + "[") << path;
        }
        zarnel_marshal_free(out);
      }
    }
  });
  if (texts == 0) GTEST_SKIP() << "the YAML test suite is not at " << VOZAREZAZ_TESTDATA;
}

// A JSON text is marshalled from its JSON tape: the bytes must be those of
// the document the parse builds, in both schemas.
TEST(marshal, json_texts_give_the_bytes_of_their_parse) {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, std::string>> texts = {
      {"escapes", R"({"a\tb": "\u00e9\ud83d\ude00\n", "\"": ["\\", "\/"]})"},
      {"numbers", "[0, -0, 1e3, 1E3, -1.5e-7, 12345678901234567890123, 9223372036854775807, 1.0, 1e400, 0.1e1]"},
      {"literals", "  {\"t\": true, \"f\": false, \"n\": null, \"e\": {}, \"s\": []}  \n"},
      {"blanks", "[\t1,\r\n 2 ]"},
      {"deep", std::string(300, '[') + std::string(300, ']')},
      {"duplicate keys", R"({"k": 1, "k": 2})"},
      {"colon strings", R"([":sym", "<<"])"},
  };
  // With the error code a missing folder gives an empty loop, not an exception.
  std::error_code ec;
  for (const auto &entry : fs::directory_iterator(JSON_CORPUS_DIR, ec)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    texts.emplace_back(entry.path().filename().string(), whole.str());
  }
  for (const char *file : {"twitter.json", "citm_catalog.json", "canada.json", "gsoc-2018.json"}) {
    // A file that cannot be opened is added as an empty text.
    std::ifstream in(fs::path(VOZAREZAZ_TESTDATA) / "json" / file, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    texts.emplace_back(file, whole.str());
  }
  size_t compared = 0;
  for (const auto &[name, text] : texts) {
    for (int schema : {0, 1}) {
      zarnel_parse_options options{};
      options.schema = static_cast<uint32_t>(schema);
      int parsed = 0;
      zarnel_document *doc = zarnel_parse_ex(text.data(), text.size(), &options, &parsed);
      // Writes just the first document, to match the root taken from the parsed one below.
      const std::string got = marshal(text, schema);
      if (parsed != ZARNEL_OK) {
        // The engine refuses a few valid JSON texts; the tape reads them.
        if (name.rfind("y_", 0) != 0) {
          // Both routes must fail with the same status. Names beginning with y_ are exempt from
          // that.
          EXPECT_EQ(got, "status " + std::to_string(parsed)) << name;
        }
        continue;
      }
      // An accepted text without a document is expected to give nil. The subtree is written before
      // the document that owns it is freed.
      const std::string want = doc ? marshal_node(zarnel_document_root(doc, 0)) : H + "0";
      zarnel_document_free(doc);
      EXPECT_EQ(got, want) << name << " schema " << schema;
      ++compared;
    }
  }
  // A text can count twice, once for each schema, so more than half of all possible comparisons
  // must have taken place.
  EXPECT_GT(compared, texts.size());
}

}  // namespace
