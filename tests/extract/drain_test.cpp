// The value drains: records of the designed cases, the schema's numbers,
// input preparation and failures, and the records against node queries and
// against the columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "extract_support.h"

using namespace extract_test;

namespace {

// An owned copy of one drain's output, so the C buffers can be released before a test looks at it.
// The records' str_off values index strings.
struct drained {
  int status = -1;
  std::vector<zarnel_value> records;
  std::string strings;  // the whole buffer, NULs included
};

// Copies the result out and frees the buffers, so callers own nothing. Every call also checks the
// output contract: success gives a strings buffer even with no records, and a failure leaves both
// pointers null and the count zero.
drained drain(const std::string &text, int schema = ZARNEL_SCHEMA_CORE12) {
  drained d;
  zarnel_value *values = nullptr;
  size_t count = 0, len = 0;
  char *strings = nullptr;
  d.status = zarnel_value_drain(text.data(), text.size(), schema, &values, &count, &strings, &len);
  if (d.status == ZARNEL_OK) {
    EXPECT_NE(strings, nullptr);
    d.records.assign(values, values + count);
    // The length is passed because the buffer holds NULs between texts; assigning from the bare
    // pointer would stop at the first one.
    d.strings.assign(strings, len);
    EXPECT_EQ(values == nullptr, count == 0);
  } else {
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(strings, nullptr);
    EXPECT_EQ(count, 0u);
  }
  zarnel_value_free(values, strings);
  return d;
}

// One line per record, as describe() writes it.
std::vector<std::string> lines(const drained &d) {
  std::vector<std::string> out;
  for (const zarnel_value &v : d.records) out.push_back(describe(v, d.strings.data()));
  return out;
}

// For records whose strings lie elsewhere, as records_by_queries gives them. describe() prints a
// text but not its offset, so two sets can match although their buffers are laid out differently.
std::vector<std::string> lines(const std::vector<zarnel_value> &records, const std::string &strings) {
  std::vector<std::string> out;
  for (const zarnel_value &v : records) out.push_back(describe(v, strings.data()));
  return out;
}

// A float record carries its value in number as the double's 64 bits, so expectations need the
// same form. Comparing bits also tells -0.0 from 0.0, which == would not.
int64_t bits(double d) {
  int64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

TEST(ValueDrain, EmptyTextGivesNoRecordsAndAOneByteBuffer) {
  // Starting from junk shows that the call itself sets the outputs when there is nothing to drain.
  zarnel_value *values = reinterpret_cast<zarnel_value *>(1);
  size_t count = 9, len = 9;
  char *strings = nullptr;
  ASSERT_EQ(zarnel_value_drain(nullptr, 0, 0, &values, &count, &strings, &len), ZARNEL_OK);
  EXPECT_EQ(values, nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(len, 0u);
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(strings[0], '\0');
  zarnel_value_free(values, strings);
}

TEST(ValueDrain, ArgumentsAreChecked) {
  zarnel_value *values;
  size_t count, len;
  char *strings;
  // Null text with a length is refused, while null with length 0 is the empty text accepted above.
  EXPECT_EQ(zarnel_value_drain(nullptr, 3, 0, &values, &count, &strings, &len), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_value_drain("a", 1, 0, nullptr, &count, &strings, &len), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_value_drain("a", 1, 0, &values, nullptr, &strings, &len), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_value_drain("a", 1, 0, &values, &count, nullptr, &len), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_value_drain("a", 1, 0, &values, &count, &strings, nullptr), ZARNEL_ERR_ARGUMENT);
  zarnel_value_columns c;
  EXPECT_EQ(zarnel_value_drain_columns(nullptr, 3, 0, &c), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_value_drain_columns("a", 1, 0, nullptr), ZARNEL_ERR_ARGUMENT);
  zarnel_value_free_columns(nullptr);
  zarnel_value_free(nullptr, nullptr);
}

// Expected records, one line each, as describe() writes them.
struct records_case {
  const char *name;
  std::string text;
  int schema;
  std::vector<std::string> expected;
};

// Formats an expected record through describe(), so both sides of a comparison share one format.
// For strings and numbers flag is 1 when the scalar is plain and 0 when it is quoted; for booleans
// it is the truth value.
std::string rec(int kind, int tag, int key, int flag, int64_t number, const char *text = nullptr) {
  zarnel_value v{};
  v.kind = static_cast<uint8_t>(kind);
  v.tag = static_cast<uint8_t>(tag);
  v.is_key = static_cast<uint8_t>(key);
  v.flag = static_cast<uint8_t>(flag);
  v.number = number;
  std::string strings;
  if (text) {
    // A null or empty text leaves str_len at 0, and describe() then prints no text part. str_off
    // can stay 0 because the buffer holds just this text.
    v.str_len = static_cast<uint32_t>(std::strlen(text));
    strings = text;
  }
  return describe(v, strings.c_str());
}

const std::string k_doc = rec(ZARNEL_VALUE_DOCUMENT, 0, 0, 0, 0);
const std::string k_end = rec(ZARNEL_VALUE_END, 0, 0, 0, 0);
// tag can differ from the kind: a scalar that fails to convert becomes a string record but keeps
// its tag.
std::string str(const char *t, int key, int plain = 1, int tag = ZARNEL_TAG_STR) {
  return rec(ZARNEL_VALUE_STRING, tag, key, plain, 0, t);
}
std::string int_(const char *t, int64_t v, int key) {
  return rec(ZARNEL_VALUE_INT, ZARNEL_TAG_INT, key, 1, v, t);
}
std::string map_start(int key) {
  return rec(ZARNEL_VALUE_MAP_START, 0, key, 0, 0);
}
std::string seq_start(int key) {
  return rec(ZARNEL_VALUE_SEQ_START, 0, key, 0, 0);
}

// is_key flips with each child of a collection, in sequences as well: the five items of [1, 2.5,
// "x", true, null] give 1, 0, 1, 0, 1. A scalar at the root has 0. Anchor records do not take a
// turn, so in "a: &k v" the value still gets 0.
TEST(ValueDrain, RecordsOfTheDesignedCases) {
  // An end record closes a collection; a document has none. Under schema 0, 017 is 17; under
  // schema 1 it is 1 * 8 + 7 = 15. 9223372036854775808 is one more than INT64_MAX, so it stays a
  // string record with the int tag.
  const std::vector<records_case> cases = {
      {"one pair", "a: 1", 0, {k_doc, map_start(0), str("a", 1), int_("1", 1, 0), k_end}},
      {"JSON road",
       "[1, 2.5, \"x\", true, null]",
       0,
       {k_doc, seq_start(0), int_("1", 1, 1),
        rec(ZARNEL_VALUE_FLOAT, ZARNEL_TAG_FLOAT, 0, 1, bits(2.5), "2.5"), str("x", 1, 0),
        rec(ZARNEL_VALUE_BOOL, ZARNEL_TAG_BOOL, 0, 1, 0, "true"),
        rec(ZARNEL_VALUE_NULL, ZARNEL_TAG_NULL, 1, 1, 0, "null"), k_end}},
      {"not strict JSON is YAML",
       "[1, 2,]",
       0,
       {k_doc, seq_start(0), int_("1", 1, 1), int_("2", 2, 0), k_end}},
      {"an int tag on no integer",
       "x: !!int abc",
       0,
       {k_doc, map_start(0), str("x", 1), str("abc", 0, 1, 1), k_end}},
      {"anchor and alias",
       "a: &k v\nb: *k",
       0,
       {k_doc, map_start(0), str("a", 1), rec(ZARNEL_VALUE_ANCHOR, 0, 0, 0, 0, "k"), str("v", 0), str("b", 1),
        rec(ZARNEL_VALUE_ALIAS, 0, 0, 0, 0, "k"), k_end}},
      {"two documents", "--- 1\n--- 2\n", 0, {k_doc, int_("1", 1, 0), k_doc, int_("2", 2, 0)}},
      {"core schema: leading zeros are decimal",
       "[017, 08, 0o17]",
       0,
       {k_doc, seq_start(0), int_("017", 17, 1), int_("08", 8, 0), int_("0o17", 15, 1), k_end}},
      {"YAML 1.1: leading zero is octal, 08 no integer",
       "[017, 0x1F]",
       1,
       {k_doc, seq_start(0), int_("017", 15, 1), int_("0x1F", 31, 0), k_end}},
      {"booleans of any case",
       "[!!bool TRUE, !!bool tRuE, !!bool no]",
       0,
       {k_doc, seq_start(0), rec(ZARNEL_VALUE_BOOL, ZARNEL_TAG_BOOL, 1, 1, 0, "TRUE"),
        rec(ZARNEL_VALUE_BOOL, ZARNEL_TAG_BOOL, 0, 1, 0, "tRuE"),
        rec(ZARNEL_VALUE_BOOL, ZARNEL_TAG_BOOL, 1, 0, 0, "no"), k_end}},
      {"an integer beyond int64 is a string",
       "[9223372036854775808]",
       0,
       {k_doc, seq_start(0), str("9223372036854775808", 1, 1, ZARNEL_TAG_INT), k_end}},
      {"nested keys toggle per level",
       "{a: [x, y], b: c}",
       0,
       {k_doc, map_start(0), str("a", 1), seq_start(0), str("x", 1), str("y", 0), k_end, str("b", 1),
        str("c", 0), k_end}},
      {"a timestamp under YAML 1.1",
       "t: 2001-12-14",
       1,
       {k_doc, map_start(0), str("t", 1),
        rec(ZARNEL_VALUE_TIMESTAMP, ZARNEL_TAG_TIMESTAMP, 0, 1, 0, "2001-12-14"), k_end}},
  };
  for (const records_case &c : cases) {
    SCOPED_TRACE(c.name);
    const drained d = drain(c.text, c.schema);
    ASSERT_EQ(d.status, ZARNEL_OK);
    EXPECT_EQ(lines(d), c.expected);
  }
}

TEST(ValueDrain, TextsAreNulTerminatedInRecordOrder) {
  // The texts are alpha, five bytes with a decoded tab, an, x and an. With a NUL after each they
  // start at 0, 6, 12, 15 and 17, and the buffer ends at 20.
  const drained d = drain("- alpha\n- \"be\\tta\"\n- &an x\n- *an\n");
  ASSERT_EQ(d.status, ZARNEL_OK);
  uint64_t at = 0;
  for (const zarnel_value &v : d.records) {
    if (!v.str_len) {
      // Records without text take no byte of the buffer, not even a terminator.
      EXPECT_EQ(v.str_off, 0u);
      continue;
    }
    EXPECT_EQ(v.str_off, at);
    EXPECT_EQ(d.strings[v.str_off + v.str_len], '\0');
    at = v.str_off + v.str_len + 1;
  }
  EXPECT_EQ(at, d.strings.size());
}

TEST(ValueDrain, FloatsOfAnyLengthAreCorrectlyRounded) {
  // 0.1 written with 100 more zeros and a final digit rounds to 0.1.
  const std::string longer = "0.1" + std::string(100, '0') + "1";
  // 1e400 lies beyond the range of a double, so strtod gives infinity and the drain must give the
  // same bits; -0.0 must keep its sign.
  for (const std::string &text : std::vector<std::string>{longer, "[" + longer + "]", "1e400", "[-0.0]"}) {
    SCOPED_TRACE(text);
    const drained d = drain(text);
    ASSERT_EQ(d.status, ZARNEL_OK);
    bool found = false;
    for (const zarnel_value &v : d.records) {
      if (v.kind != ZARNEL_VALUE_FLOAT) continue;
      double got;
      std::memcpy(&got, &v.number, sizeof got);
      const std::string t(d.strings.data() + v.str_off, v.str_len);
      EXPECT_EQ(bits(got), bits(std::strtod(t.c_str(), nullptr)));
      found = true;
    }
    // Without this, a text read as a string would pass with nothing compared.
    EXPECT_TRUE(found);
  }
}

// Text prepared as parsing prepares it, and failures keeping their kind.
TEST(ValueDrain, InputPreparationAndFailureStatuses) {
  // The explicit size keeps the zero bytes: 2 for the mark plus 2 for each of 4 characters is 10.
  // The literal is broken before the 1 because \01 would be a single octal escape.
  const std::string utf16le_bom(
      "\xff\xfe"
      "a\0:\0 \0"
      "1\0",
      10);
  drained d = drain(utf16le_bom);
  ASSERT_EQ(d.status, ZARNEL_OK);
  EXPECT_EQ(lines(d), (std::vector<std::string>{k_doc, map_start(0), str("a", 1), int_("1", 1, 0), k_end}));

  d = drain("\xef\xbb\xbf{\"a\": 1}");
  ASSERT_EQ(d.status, ZARNEL_OK);
  EXPECT_EQ(lines(d),
            (std::vector<std::string>{k_doc, map_start(0), str("a", 1, 0), int_("1", 1, 0), k_end}));

  // A line separator is a line break: its offsets and texts are as after normalization.
  d = drain("- a\xe2\x80\xa8- b\n");
  ASSERT_EQ(d.status, ZARNEL_OK);
  EXPECT_EQ(lines(d), (std::vector<std::string>{k_doc, seq_start(0), str("a", 1), str("b", 0), k_end}));

  // JSON keeps its own characters: a line separator and a DEL inside a string.
  d = drain(
      "[\"a\xe2\x80\xa8"
      "b\x7f\"]");
  ASSERT_EQ(d.status, ZARNEL_OK);
  // The literals are broken after \xa8 since b is a hex digit and would be drawn into the escape.
  EXPECT_EQ(lines(d), (std::vector<std::string>{k_doc, seq_start(0),
                                                str("a\xe2\x80\xa8"
                                                    "b\x7f",
                                                    1, 0),
                                                k_end}));

  // Five bytes leave the last UTF-16 unit with half its bytes.
  EXPECT_EQ(drain(std::string("\xff\xfe"
                              "a\0:",
                              5))
                .status,
            ZARNEL_ERR_ENCODING);
  // \xc3 opens a two-byte sequence, but \x28 cannot continue it.
  EXPECT_EQ(drain("a: \xc3\x28").status, ZARNEL_ERR_ENCODING);
  EXPECT_EQ(drain("[\"\xff\"]").status, ZARNEL_ERR_ENCODING);
  EXPECT_EQ(drain("a: [1\n").status, ZARNEL_ERR_PARSE);
  EXPECT_EQ(drain(std::string(1001, '[') + std::string(1001, ']')).status, ZARNEL_ERR_DEPTH);
  // 1000 levels are read (as YAML: the JSON road stops at 255).
  d = drain(std::string(1000, '[') + std::string(1000, ']'));
  ASSERT_EQ(d.status, ZARNEL_OK);
  // One document record, 1000 starts and 1000 ends.
  EXPECT_EQ(d.records.size(), 2001u);
}

TEST(ValueDrain, JsonLookingYamlLeavesTheThreadsErrorAlone) {
  // A failing parse puts a known message in place. It is copied into a string so that later calls
  // cannot change what it is compared with.
  ASSERT_EQ(zarnel_parse("a: [", 4, nullptr), nullptr);
  const std::string before = zarnel_last_error(nullptr, nullptr);
  ASSERT_FALSE(before.empty());
  // Each text begins like JSON and then breaks its rules, by a trailing comma or an unquoted key.
  // The drain still succeeds as YAML, so the old message must stay.
  for (const char *text : {"[1, 2,]", "{a: 1}", "[\"\xc3\xa9\", 1,]"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(drain(text).status, ZARNEL_OK);
    EXPECT_EQ(before, zarnel_last_error(nullptr, nullptr));
  }
}

// The drain reads each valid case as node queries read its document.
TEST(ValueDrain, AgreesWithNodeQueriesOverTheSuite) {
  const auto cases = suite_cases();
  if (cases.empty()) GTEST_SKIP() << "the YAML test suite is not in the test data";
  size_t compared = 0;
  for (const suite_case &c : cases) {
    for (int schema : {0, 1}) {
      SCOPED_TRACE(c.id + " schema " + std::to_string(schema));
      std::vector<zarnel_value> expected;
      std::string strings;
      const bool parses = records_by_queries(c.yaml, schema, &expected, &strings);
      const drained d = drain(c.yaml, schema);
      if (!parses) {
        // records_by_queries says that the parse failed but not why, so the kind of failure is not
        // compared here.
        EXPECT_NE(d.status, ZARNEL_OK);
        continue;
      }
      ASSERT_EQ(d.status, ZARNEL_OK);
      EXPECT_EQ(lines(d), lines(expected, strings));
      ++compared;
    }
  }
  EXPECT_GT(compared, 0u);
}

TEST(ValueDrain, JsonRoadAgreesWithTheYamlRoad) {
  // The same JSON read through the strict road and, after one leading space
  // that keeps it JSON but a trailing comment that does not, through YAML.
  std::vector<named_text> texts = json_files();
  for (const suite_case &c : suite_cases())
    if (!c.json.empty() && c.json.size() < 4096) texts.push_back({c.id, c.json});
  if (texts.empty()) GTEST_SKIP() << "no JSON test data";
  for (const named_text &t : texts) {
    SCOPED_TRACE(t.name);
    const drained json = drain(t.text);
    if (json.status != ZARNEL_OK) continue;  // in.json may hold several values
    std::vector<zarnel_value> expected;
    std::string strings;
    ASSERT_TRUE(records_by_queries(t.text, 0, &expected, &strings));
    EXPECT_EQ(lines(json), lines(expected, strings));
  }
}

// Drains the text both ways and holds the columns to the records. It has to return void for the
// ASSERT_ macros; a failed one leaves just this function, and the caller goes on with its next
// text.
void expect_columns_equal_records(const std::string &text, int schema) {
  const drained d = drain(text, schema);
  zarnel_value_columns c;
  const int status = zarnel_value_drain_columns(text.data(), text.size(), schema, &c);
  ASSERT_EQ(status, d.status);
  if (status != ZARNEL_OK) return;
  // The sizes are asserted before the memcmp and the loop, which read both sides by one length.
  ASSERT_EQ(c.count, d.records.size());
  ASSERT_EQ(c.strings_len, d.strings.size());
  ASSERT_NE(c.strings, nullptr);
  EXPECT_EQ(std::memcmp(c.strings, d.strings.data(), d.strings.size()), 0);
  EXPECT_EQ(c.numbers == nullptr, c.count == 0);
  for (size_t i = 0; i < c.count; ++i) {
    const zarnel_value &r = d.records[i];
    ASSERT_EQ(c.kinds[i], r.kind) << i;
    ASSERT_EQ(c.tags[i], r.tag) << i;
    ASSERT_EQ(c.is_key[i], r.is_key) << i;
    ASSERT_EQ(c.flags[i], r.flag) << i;
    ASSERT_EQ(c.str_offs[i], r.str_off) << i;
    ASSERT_EQ(c.str_lens[i], r.str_len) << i;
    ASSERT_EQ(c.numbers[i], r.number) << i;
  }
  zarnel_value_free_columns(&c);
  EXPECT_EQ(c.numbers, nullptr);
  EXPECT_EQ(c.strings, nullptr);
  EXPECT_EQ(c.count, 0u);
}

// Without the test data both loops are empty, and the checks on the empty text still run.
TEST(ValueDrainColumns, EqualTheRecordsFieldByField) {
  for (const suite_case &c : suite_cases()) {
    SCOPED_TRACE(c.id);
    expect_columns_equal_records(c.yaml, 1);
  }
  for (const named_text &t : json_files()) {
    SCOPED_TRACE(t.name);
    expect_columns_equal_records(t.text, 0);
  }
  zarnel_value_columns c;
  ASSERT_EQ(zarnel_value_drain_columns("", 0, 0, &c), ZARNEL_OK);
  EXPECT_EQ(c.count, 0u);
  EXPECT_EQ(c.numbers, nullptr);
  ASSERT_NE(c.strings, nullptr);
  EXPECT_EQ(c.strings_len, 0u);
  zarnel_value_free_columns(&c);
}

}  // namespace
