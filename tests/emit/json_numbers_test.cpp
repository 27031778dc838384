// JSON output never changes a number: integers beyond 64 bits and float
// digits beyond a double's range are written as exact number text, under
// both schemas; infinities and NaN, which JSON cannot hold, are null.
#include <regex>

#include <gtest/gtest.h>

#include "emit_support.h"
#include "tree_compare.h"

namespace {

struct number_case {
  const char *scalar;
  const char *core;    // the JSON value under the YAML 1.2 core schema
  const char *compat;  // under the YAML 1.1 compatibility schema
};

void PrintTo(const number_case &c, std::ostream *out) {
  *out << c.scalar;
}

// 2^n in decimal, by doubling digit strings.
std::string power_of_two(int n) {
  std::string digits = "1";  // least significant digit first
  for (int i = 0; i < n; ++i) {
    int carry = 0;
    for (char &d : digits) {
      const int v = (d - '0') * 2 + carry;
      d = static_cast<char>('0' + v % 10);
      carry = v / 10;
    }
    if (carry) digits += static_cast<char>('0' + carry);
  }
  return std::string(digits.rbegin(), digits.rend());
}

class JsonNumbers : public testing::TestWithParam<number_case> {};

// The scalar as a block item, inside a flow sequence and as a flow
// mapping's value: each road writes the same number.
std::string compact_json(const std::string &scalar, bool compat) {
  parsed_doc doc = parse_yaml("- " + scalar + "\n- [" + scalar + "]\n- {k: " + scalar + "}\n", compat);
  if (!doc) return std::string("(parse failed) ") + zarnel_last_error(nullptr, nullptr);
  return to_json(doc.get(), true);
}

std::string expected_json(const std::string &value) {
  return "[" + value + ",[" + value + "],{\"k\":" + value + "}]\n";
}

TEST_P(JsonNumbers, WritesTheNumberItIs) {
  const number_case &c = GetParam();
  static const std::regex json_number("-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?");
  for (const bool compat : {false, true}) {
    const std::string value = compat ? c.compat : c.core;
    if (value[0] != '"' && value != "null") {
      EXPECT_TRUE(std::regex_match(value, json_number)) << value;
    }
    const std::string json = compact_json(c.scalar, compat);
    EXPECT_EQ(json, expected_json(compat ? c.compat : c.core)) << (compat ? "compat" : "core");
    EXPECT_EQ(zrn_json_document(json.data(), json.size() - 1, nullptr), 1) << json;
    EXPECT_EQ(json_peer_grammar_rejects(json), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Json, JsonNumbers,
    testing::Values(
        number_case{"123456789012345678901234567890", "123456789012345678901234567890",
                    "123456789012345678901234567890"},
        number_case{"-9223372036854775809", "-9223372036854775809", "-9223372036854775809"},
        number_case{"9223372036854775808", "9223372036854775808", "9223372036854775808"},
        // No sign of '+' and no leading zeros in JSON.
        number_case{"+0099999999999999999999", "99999999999999999999", "99999999999999999999"},
        number_case{"-0x8000000000000001", "-9223372036854775809", "-9223372036854775809"},
        number_case{"0xFFFFFFFFFFFFFFFFFF", "4722366482869645213695", "4722366482869645213695"},
        number_case{"0o2000000000000000000000", "18446744073709551616", "\"0o2000000000000000000000\""},
        // YAML 1.1 spellings: separators, binary, leading-zero octal, base 60.
        number_case{"0x1_0000_0000_0000_0000", "\"0x1_0000_0000_0000_0000\"", "18446744073709551616"},
        number_case{"0b1_0000000000000000000000000000000000000000000000000000000000000000",
                    "\"0b1_0000000000000000000000000000000000000000000000000000000000000000\"",
                    "18446744073709551616"},
        number_case{"0_2000000000000000000000", "\"0_2000000000000000000000\"", "18446744073709551616"},
        number_case{"-1_000_000_000_000_000_000_000", "\"-1_000_000_000_000_000_000_000\"",
                    "-1000000000000000000000"},
        number_case{"5124095576030431:00:01", "\"5124095576030431:00:01\"", "18446744073709551601"},
        // Float digits past a double's range keep their magnitude.
        number_case{"1E400", "1E400", "1E400"}, number_case{"-1e400", "-1e400", "-1e400"},
        number_case{"+1.5e400", "1.5e400", "1.5e400"}, number_case{"1e-400", "1e-400", "1e-400"},
        number_case{"+.5e-400", "0.5e-400", "0.5e-400"}, number_case{"-00.1e+999", "-0.1e+999", "-0.1e+999"},
        number_case{"1_0.5e400", "\"1_0.5e400\"", "10.5e400"},
        number_case{"!!float 2e308", "2e308", "2e308"},
        // What JSON cannot hold, the same everywhere.
        number_case{".inf", "null", "null"}, number_case{"-.Inf", "null", "null"},
        number_case{".NaN", "null", "null"}, number_case{"!!float .inf", "null", "null"},
        // Texts that only claim to be numbers stay text.
        number_case{"!!int 99999999999999999999x", "\"99999999999999999999x\"", "\"99999999999999999999x\""},
        number_case{"!!int 0x", "\"0x\"", "\"0x\""}, number_case{"!!int 99999999999999999999:75", "\"99999999999999999999:75\"",
                                                       "\"99999999999999999999:75\""},
        number_case{"!!float 1e400x", "\"1e400x\"", "\"1e400x\""}));

TEST(JsonNumberKeys, KeysStayTheTextTheyAre) {
  parsed_doc doc = parse_yaml("{123456789012345678901234567890: a, 1E400: b, .inf: c, 0x10000000000000000: d}");
  ASSERT_TRUE(doc);
  EXPECT_EQ(to_json(doc.get(), true),
            "{\"123456789012345678901234567890\":\"a\",\"1E400\":\"b\",\".inf\":\"c\",\"0x10000000000000000\":\"d\"}\n");
}

TEST(JsonNumberKeys, CommaSeparatorsOfABlockItem) {
  parsed_doc doc = parse_yaml("- 1,000,000,000,000,000,000,000\n- -0,000,000,000,000,000,000,001\n", true);
  ASSERT_TRUE(doc);
  EXPECT_EQ(to_json(doc.get(), true), "[1000000000000000000000,-1]\n");
}

TEST(JsonNumberKeys, AnAliasWritesItsTargetsNumber) {
  parsed_doc doc = parse_yaml("a: &n 0x10000000000000000\nb: *n\n");
  ASSERT_TRUE(doc);
  EXPECT_EQ(to_json(doc.get(), true), "{\"a\":18446744073709551616,\"b\":18446744073709551616}\n");
}

TEST(JsonNumberLimits, AHugeIntegerInAnotherBaseFailsInsteadOfTurningIntoText) {
  // Decimal digits are copied however many there are; other bases are
  // converted, which has a bound.
  const std::string decimal(30000, '7');
  parsed_doc big = parse_yaml(decimal);
  ASSERT_TRUE(big);
  EXPECT_EQ(to_json(big.get()), decimal + "\n");
  parsed_doc hex = parse_yaml("0x" + std::string(30000, 'f'));
  ASSERT_TRUE(hex);
  EXPECT_EQ(to_json(hex.get()), "(null)");
  EXPECT_NE(std::string(zarnel_last_error(nullptr, nullptr)).find("integer too long"), std::string::npos);
  // Below the bound the conversion is exact, every digit of it.
  parsed_doc fits = parse_yaml("0x1" + std::string(2000, '0'));
  ASSERT_TRUE(fits);
  EXPECT_EQ(to_json(fits.get()), power_of_two(8000) + "\n");
}

}  // namespace
