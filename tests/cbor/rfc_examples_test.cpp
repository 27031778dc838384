// The examples of the CBOR standard's appendix of encoded items: each
// decodes to its value, and those written in preferred serialization
// (shortest heads and floats, definite lengths) encode back byte for byte.
#include <gtest/gtest.h>

#include "cbor/cbor_support.h"

namespace {

// Drives three tests from one table of encoded items. The first decodes each row with
// cbor_decode_show and compares the printed value; the other two split the rows by round_trips and
// send them through reencoded, which decodes, encodes and returns hex. Rows marked true must give
// back the same hex, while the rest are decoded a second time and compared by value. The tests
// share nothing but the constant table.
struct example {
  // Lowercase, two digits to a byte, because the round trip compares this text with what
  // cbor_bytes_hex writes.
  const char *hex;
  // Must match what cbor_decode_show prints to the character, quotes and float form included:
  // 1.0e+300, not 1e300.
  const char *value;
  // False where the same value has a shorter or definite-length form: fa7f800000 is .inf as a
  // four-byte float, f97c00 as a two-byte one.
  bool round_trips;
};

// An item's first byte holds its type in the top three bits and a small argument in the low five.
// In 1903e8 the low bits are 25, so two bytes follow and 0x03e8 gives 1000; 17 holds 23 directly,
// but 24 needs the extra byte of 1818. Negative integers store -1 - n, so 3863 is -1 - 99 = -100.
const example k_examples[] = {
    {"00", "0", true},
    {"01", "1", true},
    {"0a", "10", true},
    {"17", "23", true},
    {"1818", "24", true},
    {"1819", "25", true},
    {"1864", "100", true},
    {"1903e8", "1000", true},
    {"1a000f4240", "1000000", true},
    {"1b000000e8d4a51000", "1000000000000", true},
    {"1bffffffffffffffff", "18446744073709551615", true},
    {"c249010000000000000000", "2(h'010000000000000000')", true},
    {"3bffffffffffffffff", "-18446744073709551616", true},
    {"c349010000000000000000", "3(h'010000000000000000')", true},
    {"20", "-1", true},
    {"29", "-10", true},
    {"3863", "-100", true},
    {"3903e7", "-1000", true},
    {"f90000", "0.0", true},
    {"f98000", "-0.0", true},
    {"f93c00", "1.0", true},
    {"fb3ff199999999999a", "1.1", true},
    {"f93e00", "1.5", true},
    {"f97bff", "65504.0", true},
    {"fa47c35000", "100000.0", true},
    {"fa7f7fffff", "3.4028234663852886e+38", true},
    {"fb7e37e43c8800759c", "1.0e+300", true},
    {"f90001", "5.960464477539063e-08", true},
    {"f90400", "6.103515625e-05", true},
    {"f9c400", "-4.0", true},
    {"fbc010666666666666", "-4.1", true},
    {"f97c00", ".inf", true},
    {"f97e00", ".nan", true},
    {"f9fc00", "-.inf", true},
    {"fa7f800000", ".inf", false},
    {"fa7fc00000", ".nan", false},
    {"faff800000", "-.inf", false},
    {"fb7ff0000000000000", ".inf", false},
    {"fb7ff8000000000000", ".nan", false},
    {"fbfff0000000000000", "-.inf", false},
    {"f4", "false", true},
    {"f5", "true", true},
    {"f6", "null", true},
    {"f7", "undefined", true},
    {"f0", "simple(16)", true},
    {"f8ff", "simple(255)", true},
    {"c074323031332d30332d32315432303a30343a30305a", "0(\"2013-03-21T20:04:00Z\")", true},
    {"c11a514b67b0", "1(1363896240)", true},
    {"c1fb41d452d9ec200000", "1(1363896240.5)", true},
    {"d74401020304", "23(h'01020304')", true},
    {"d818456449455446", "24(h'6449455446')", true},
    {"d82076687474703a2f2f7777772e6578616d706c652e636f6d", "32(\"http://www.example.com\")", true},
    {"40", "h''", true},
    {"4401020304", "h'01020304'", true},
    {"60", "\"\"", true},
    {"6161", "\"a\"", true},
    {"6449455446", "\"IETF\"", true},
    {"62225c", "\"\\\"\\\\\"", true},
    {"62c3bc", "\"\xc3\xbc\"", true},
    {"63e6b0b4", "\"\xe6\xb0\xb4\"", true},
    {"64f0908591", "\"\xf0\x90\x85\x91\"", true},
    {"80", "[]", true},
    {"83010203", "[1, 2, 3]", true},
    {"8301820203820405", "[1, [2, 3], [4, 5]]", true},
    {"98190102030405060708090a0b0c0d0e0f101112131415161718181819",
     "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25]", true},
    {"a0", "{}", true},
    {"a201020304", "{1: 2, 3: 4}", true},
    {"a26161016162820203", "{\"a\": 1, \"b\": [2, 3]}", true},
    {"826161a161626163", "[\"a\", {\"b\": \"c\"}]", true},
    {"a56161614161626142616361436164614461656145",
     "{\"a\": \"A\", \"b\": \"B\", \"c\": \"C\", \"d\": \"D\", \"e\": \"E\"}", true},
    {"5f42010243030405ff", "h'0102030405'", false},
    {"7f657374726561646d696e67ff", "\"streaming\"", false},
    {"9fff", "[]", false},
    {"9f018202039f0405ffff", "[1, [2, 3], [4, 5]]", false},
    {"9f01820203820405ff", "[1, [2, 3], [4, 5]]", false},
    {"83018202039f0405ff", "[1, [2, 3], [4, 5]]", false},
    {"83019f0203ff820405", "[1, [2, 3], [4, 5]]", false},
    {"9f0102030405060708090a0b0c0d0e0f101112131415161718181819ff",
     "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25]", false},
    {"bf61610161629f0203ffff", "{\"a\": 1, \"b\": [2, 3]}", false},
    {"826161bf61626163ff", "[\"a\", {\"b\": \"c\"}]", false},
    {"bf6346756ef563416d7421ff", "{\"Fun\": true, \"Amt\": -2}", false},
};

// The encoding of the document an item decodes to.
std::string reencoded(const std::string &hex) {
  const std::string bytes = cbor_hex_bytes(hex);
  int status = -1;
  zarnel_document *doc = zarnel_cbor_decode(bytes.data(), bytes.size(), 0, &status);
  // Failures come back as text that equals no row's hex, so the byte comparison reports them along
  // with the status.
  if (!doc) return "decode error " + std::to_string(status);
  size_t len = 0;
  uint8_t *out = zarnel_cbor_encode(doc, 0, &len);
  // Freed ahead of the check below so that both remaining returns release it; the encoded buffer
  // is read after this and is freed on its own.
  zarnel_document_free(doc);
  if (!out) return "encode error";
  // The length is passed because encoded bytes can be zero: the item 00 is one zero byte.
  std::string again = cbor_bytes_hex(std::string(reinterpret_cast<char *>(out), len));
  zarnel_free(out);
  return again;
}

TEST(CborRfcExamples, DecodeToTheirValues) {
  for (const example &e : k_examples) EXPECT_EQ(cbor_decode_show(e.hex), e.value) << e.hex;
}

TEST(CborRfcExamples, PreferredOnesEncodeBackByteForByte) {
  for (const example &e : k_examples) {
    if (e.round_trips) {
      EXPECT_EQ(reencoded(e.hex), e.hex) << e.value;
    }
  }
}

// Items in other than preferred serialization come back in it, the same value.
TEST(CborRfcExamples, OthersEncodeToTheSameValue) {
  for (const example &e : k_examples) {
    if (e.round_trips) continue;
    // The bytes are expected to differ here, so the value is compared: 9fff must still show as []
    // after being written again.
    EXPECT_EQ(cbor_decode_show(reencoded(e.hex)), e.value) << e.hex;
  }
}

}  // namespace
