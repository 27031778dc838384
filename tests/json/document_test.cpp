/*
 * Runs whole texts through zrn_json_document and compares both the result and the reported byte
 * offset. Each table pairs a text with the offset where it must fail, or with k_valid, and
 * EXPECT_DOCUMENTS passes the table to expect_documents, which copies each text to an exact-size
 * block before the call. The expected offsets follow a pattern: a malformed number or string fails
 * at its first byte, a misplaced comma or bracket at itself, and an unfinished collection at the
 * length of the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/exact_text.h"
#include "json/json_scan.h"

namespace {

using namespace std::string_literals;

// The largest size_t, which no offset into a test text can reach.
constexpr size_t k_valid = ~size_t{0};

struct DocCase {
  std::string text;
  size_t err_pos;  // k_valid: the text validates
};

void expect_documents(const DocCase *begin, const DocCase *end) {
  for (const DocCase *c = begin; c < end; ++c) {
    exact_text t(c->text);
    // Starts at a value that no case expects, so a call that leaves it unwritten shows up; success
    // must set it to 0.
    size_t err = 12345;
    int r = zrn_json_document(t.data(), t.size(), &err);
    if (c->err_pos == k_valid) {
      EXPECT_EQ(r, 1) << c->text << " failed at " << err;
      EXPECT_EQ(err, 0u) << c->text;
    } else {
      EXPECT_EQ(r, 0) << c->text;
      EXPECT_EQ(err, c->err_pos) << c->text;
    }
  }
}

// Takes the bounds from the array itself, so rows can be added without keeping a count.
#define EXPECT_DOCUMENTS(cases) expect_documents(std::begin(cases), std::end(cases))

TEST(JsonDocument, EmptyTextsAndBareScalars) {
  // Text made of whitespace alone fails at its end, here offset 6, because a value is still
  // expected there.
  const DocCase cases[] = {
      {"", 0},           {"   \n\t\r", 6},   {"42", k_valid},    {" \"s\" ", k_valid}, {"\t-0\r\n", k_valid},
      {"true", k_valid}, {"false", k_valid}, {"null ", k_valid}, {"[]", k_valid},      {" {} ", k_valid},
      {"[ ]", k_valid},  {"{\n}", k_valid},  {"1.5e3", k_valid},
  };
  EXPECT_DOCUMENTS(cases);
}

TEST(JsonDocument, TrailingContentFailsAtItsFirstByte) {
  const DocCase cases[] = {
      {"1 2", 2},         {"[] ]", 3},      {"{},", 2},   {"1,", 1},      {"[1]x", 3},
      {"\"a\" \"b\"", 4}, {"null null", 5}, {"[] []", 3}, {"{} \n }", 5},
  };
  EXPECT_DOCUMENTS(cases);
}

TEST(JsonDocument, CommasColonsAndBrackets) {
  // A comma before a closing bracket is reported at the bracket: in {"a":1,} the comma is byte 6
  // and the error is 7. Texts that break off fail at their length, such as [1 at 2.
  const DocCase cases[] = {
      {"[1,]", 3},
      {"{\"a\":1,}", 7},
      {"[,]", 1},
      {"[1,,2]", 3},
      {"[,1]", 1},
      {"[1 2]", 3},
      {"{\"a\":1 \"b\":2}", 7},
      {"{\"a\" 1}", 5},
      {"{\"a\"}", 4},
      {"{\"a\"::1}", 5},
      {"{\"a\":}", 5},
      {"{:1}", 1},
      {"[1:2]", 2},
      {"[}", 1},
      {"{]", 1},
      {"]", 0},
      {"}", 0},
      {"[", 1},
      {"[1", 2},
      {"{\"a\":", 5},
      {"{\"a\"", 4},
      {"[[]", 3},
      {"{\"a\":1,", 7},
      {"[\"a\",", 5},
      {"{\"a\":[1,{\"b\":null}],\"c\":{}}", k_valid},
  };
  EXPECT_DOCUMENTS(cases);
}

TEST(JsonDocument, KeysMustBeStrings) {
  // A well-formed number or literal in key position is read to its end before it is refused, so
  // {1:2} fails at 2 and {null} at 5. Collections and malformed numbers are refused where they
  // begin.
  const DocCase cases[] = {
      {"{1:2}", 2},                                              // just past the number
      {"{-1.5e3:2}", 7}, {"{true:1}", 5},                        // just past the literal
      {"{null}", 5},     {"{\"a\":1,2:3}", 8},  {"{[1]:2}", 1},  // a collection key fails at its bracket
      {"{{}:1}", 1},     {"{\"a\":1,{}:2}", 7}, {"{01:2}", 1},   // a bad number fails at its start
  };
  EXPECT_DOCUMENTS(cases);
}

TEST(JsonDocument, ScalarErrorsFailAtTheScalar) {
  // Literals have two failure positions. A word that doesn't match fails at its start, as "tru"
  // does at 0, but a complete word with a bad byte behind it fails at that byte, as "truex" does
  // at 4. Malformed numbers and strings are reported at their first byte, wherever the fault lies
  // inside them.
  const DocCase cases[] = {
      {"-", 0},
      {"--1", 0},
      {"01", 0},
      {"1.", 0},
      {".1", 0},
      {"+1", 0},
      {"1e", 0},
      {"1e+", 0},
      {"[-]", 1},
      {"[1.e5]", 1},
      {"NaN", 0},
      {"Infinity", 0},
      {"-Infinity", 0},
      {"[nan]", 1},
      {"tru", 0},
      {"truex", 4},
      {"[nul]", 1},
      {"[nullx]", 5},
      {"True", 0},
      {"[\"a\tb\"]", 1},
      {"[\"a\nb\"]", 1},
      {"\"\\x\"", 0},
      {"[\"\\uDC00\"]", 1},
      {"\"abc", 0},
      {"['a']", 1},
      {"[1]//c", 3},
      {"/*c*/[1]", 0},
      {"[1/*c*/]", 1},
      {"# c\n1", 0},
      {"[0x10]", 1},
      {"[1_000]", 1},
      {"undefined", 0},
  };
  EXPECT_DOCUMENTS(cases);
}

TEST(JsonDocument, WhitespaceIsSpaceTabLfCrOnly) {
  // The s suffix keeps embedded zero bytes in the text. Without it "[]\0" would shrink to the
  // valid "[]" and the last row would fail.
  const DocCase cases[] = {
      {" \t\n\r[ \t\n\r1 \t\n\r, \t\n\r2 \t\n\r] \t\n\r", k_valid},
      {"\f[]", 0},
      {"[]\f", 2},
      {"[\v1]", 1},
      {"\xc2\xa0[]", 0},
      {"\xef\xbb\xbf[]", 0},  // no-break space, byte order mark
      {"[1\v]", 1},           // the number has no terminator
      {"[\0]"s, 1},
      {"[]\0"s, 2},
  };
  EXPECT_DOCUMENTS(cases);
}

TEST(JsonDocument, RawBytesInStrings) {
  // In the last row the control byte sits at offset 8, yet the error is 7, the opening quote of
  // its string.
  const DocCase cases[] = {
      {"\"\x7f\"", k_valid},          // DEL is no control character for JSON
      {"\"\xc3\xa9\xff\"", k_valid},  // high bytes are not examined here
      {"\"\x1f\"", 0},
      {"[\"ok\", \"\x01\"]", 7},
  };
  EXPECT_DOCUMENTS(cases);
}

// Numbers validate whatever their length; no value is converted.
TEST(JsonDocument, LongNumbersValidate) {
  // The last row still fails at offset 1, the start of the number, though the dot without digits
  // comes a hundred bytes later.
  const DocCase cases[] = {
      {"[" + std::string(100, '7') + "]", k_valid},
      {"0." + std::string(90, '0') + "1", k_valid},
      {"{\"a\":-" + std::string(5000, '9') + "e-400}", k_valid},
      {"[1e-400, 1e400, -1e99999]", k_valid},
      {"[" + std::string(100, '7') + ".]", 1},
  };
  EXPECT_DOCUMENTS(cases);
}

std::string nested_arrays(int levels) {
  return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
}

// Objects each holding the next under the key "k"; the innermost is empty.
std::string nested_objects(int levels) {
  // The innermost {} is itself one level, so the loop adds levels - 1 wrappers and the return
  // closes as many. levels must be at least 1: with 0 the count -1 would turn into a huge size_t.
  std::string s;
  for (int i = 1; i < levels; ++i) s += "{\"k\":";
  s += "{}";
  return s + std::string(static_cast<size_t>(levels - 1), '}');
}

TEST(JsonDocument, NestingStopsAt255Collections) {
  // The error is the opening bracket of collection 256, which is offset 255 for plain arrays.
  // Arrays and objects share one count: an array around 255 objects fails at 1 + 254 * 5 = 1271.
  // Depth beyond that changes nothing, as the row with 100000 levels shows.
  const DocCase cases[] = {
      {nested_arrays(255), k_valid},
      {nested_arrays(256), 255},
      {nested_objects(255), k_valid},
      {nested_objects(256), 255 * 5},  // each level opens with 5 bytes: {"k":
      {"[" + nested_objects(254) + "]", k_valid},
      {"[" + nested_objects(255) + "]", 1 + 254 * 5},
      {nested_arrays(100000), 255},
  };
  EXPECT_DOCUMENTS(cases);
}

TEST(JsonDocument, NullArguments) {
  // Starts nonzero, so the check below proves that a null text sets the offset to 0.
  size_t err = 9;
  EXPECT_EQ(zrn_json_document(nullptr, 4, &err), 0);
  EXPECT_EQ(err, 0u);
  EXPECT_EQ(zrn_json_document(nullptr, 0, &err), 0);
  // The offset output is optional, for valid and for failing texts.
  EXPECT_EQ(zrn_json_document("[1]", 3, nullptr), 1);
  EXPECT_EQ(zrn_json_document("[1", 2, nullptr), 0);
}

}  // namespace
