// Items that are not well-formed: the standard's list of malformed
// examples, and the decoder's own messages, statuses and offsets.
#include <gtest/gtest.h>

#include <string>

#include "cbor/cbor_support.h"

namespace {

// Every malformed example of the standard's appendix, by group.
const char *const k_malformed[] = {
    // end of input in a head
    "18", "19", "1a", "1b", "1901", "1a0102", "1b01020304050607", "38", "58", "78", "98", "9a01ff00", "b8", "d8",
    "f8", "f900", "fa0000", "fb000000",
    // definite-length strings with short data
    "41", "61", "5affffffff00", "5bffffffffffffffff010203", "7affffffff00", "7b7fffffffffffffff010203",
    // definite-length maps and arrays not closed with enough items
    "81", "818181818181818181", "8200", "a1", "a20102", "a100", "a2000000",
    // a tag number not followed by its content
    "c0",
    // indefinite-length strings not closed by a break
    "5f4100", "7f6100",
    // indefinite-length maps and arrays not closed by a break
    "9f", "9f0102", "bf", "bf01020102", "819f", "9f8000", "9f9f9f9f9fffffffff", "9f819f819f9fffffff",
    // reserved additional information
    "1c", "1d", "1e", "3c", "3d", "3e", "5c", "5d", "5e", "7c", "7d", "7e", "9c", "9d", "9e", "bc", "bd", "be",
    "dc", "dd", "de", "fc", "fd", "fe",
    // reserved two-byte encodings of simple values
    "f800", "f801", "f818", "f81f",
    // indefinite-length string chunks not of the right type
    "5f00ff", "5f21ff", "5f6100ff", "5f80ff", "5fa0ff", "5fc000ff", "5fe0ff", "7f4100ff",
    // indefinite-length string chunks not of definite length
    "5f5f4100ffff", "7f7f6100ffff",
    // a break on its own
    "ff",
    // a break in a definite-length array or map, or after a tag
    "81ff", "8200ff", "a1ff", "a1ff00", "a100ff", "a20000ff", "9f81ff", "9f829f819f9fffffffff",
    // a break in a value position of an indefinite-length map
    "bf00ff", "bf000000ff",
    // major types 0, 1 and 6 with additional information 31
    "1f", "3f", "df",
};

TEST(CborMalformed, EveryExampleOfTheStandardFails) {
  for (const char *hex : k_malformed) {
    const std::string shown = cbor_decode_show(hex);
    EXPECT_EQ(shown.rfind("error ", 0), 0u) << hex << " gave " << shown;
    EXPECT_NE(shown, "error 0") << hex;
  }
}

struct failure {
  const char *hex;
  int strict;
  int status;
  const char *message;  // the thread's message after the failure
};

const failure k_failures[] = {
    {"", 0, ZARNEL_ERR_PARSE, "truncated head at byte 0"},
    {"1817", 1, ZARNEL_ERR_PARSE, "non-minimal length argument at byte 2"},
    {"f810", 0, ZARNEL_ERR_PARSE, "two-byte simple value below 32 at byte 1"},
    {"ff", 0, ZARNEL_ERR_PARSE, "additional information 31 with major type 0, 1, 6, or as an item at byte 1"},
    {"bf6161ff", 0, ZARNEL_ERR_PARSE, "break in a map value position (odd item count) at byte 3"},
    {"821801", 0, ZARNEL_ERR_PARSE, "truncated head at byte 3"},
    {"8201", 0, ZARNEL_ERR_PARSE, "array overruns the input at byte 1"},
    {"9a000f424000", 0, ZARNEL_ERR_PARSE, "array overruns the input at byte 5"},
    {"a2000000", 0, ZARNEL_ERR_PARSE, "map overruns the input at byte 1"},
    {"62c328", 0, ZARNEL_ERR_ENCODING, "ill-formed UTF-8 in text string at byte 1"},
    {"7f6161c3ff", 0, ZARNEL_ERR_PARSE, "indefinite-length string chunk must be definite, same major type at byte 4"},
    {"7f61617f", 0, ZARNEL_ERR_PARSE, "indefinite-length string chunk must be definite, same major type at byte 4"},
    {"7f6161", 0, ZARNEL_ERR_PARSE, "unterminated indefinite-length string at byte 3"},
    {"7f61c3ff", 0, ZARNEL_ERR_ENCODING, "ill-formed UTF-8 in text string at byte 2"},
    {"0101", 0, ZARNEL_ERR_PARSE, "trailing bytes after the data item at byte 1"},
    {"a10102", 1, ZARNEL_ERR_PARSE, "string key required at byte 2"},
    {"a1200102", 1, ZARNEL_ERR_PARSE, "string key required at byte 2"},
    {"a1410002", 1, ZARNEL_ERR_PARSE, "string key required at byte 2"},
    {"a15f4100ff02", 1, ZARNEL_ERR_PARSE, "string key required at byte 2"},
    {"a1f93c0002", 1, ZARNEL_ERR_PARSE, "string key required at byte 4"},
    {"a18001", 0, ZARNEL_ERR_PARSE, "structure as map key at byte 2"},
    {"a19fff01", 0, ZARNEL_ERR_PARSE, "structure as map key at byte 2"},
    {"f9", 0, ZARNEL_ERR_PARSE, "truncated half float at byte 1"},
    {"fa0000", 0, ZARNEL_ERR_PARSE, "truncated single float at byte 1"},
    {"fb00", 0, ZARNEL_ERR_PARSE, "truncated double float at byte 1"},
    {"f8", 0, ZARNEL_ERR_PARSE, "truncated simple value at byte 1"},
    {"fc", 0, ZARNEL_ERR_PARSE, "reserved additional information at byte 1"},
    {"1c", 0, ZARNEL_ERR_PARSE, "reserved additional information (28-30) at byte 1"},
    {"6261", 0, ZARNEL_ERR_PARSE, "truncated string at byte 1"},
    // A break while a tag waits for its item.
    {"9fc1ff", 0, ZARNEL_ERR_PARSE, "break after a semantic tag, where its item belongs at byte 2"},
    {"bfc1ff", 0, ZARNEL_ERR_PARSE, "break after a semantic tag, where its item belongs at byte 2"},
    {"829fc1ff00", 0, ZARNEL_ERR_PARSE, "break after a semantic tag, where its item belongs at byte 3"},
    {"bf6161c1ff", 0, ZARNEL_ERR_PARSE, "break after a semantic tag, where its item belongs at byte 4"},
    // Lengths that would wrap past the input's end if added to the position.
    {"5bffffffffffffffff00", 0, ZARNEL_ERR_PARSE, "truncated string at byte 9"},
    {"7bfffffffffffffff000", 0, ZARNEL_ERR_PARSE, "truncated string at byte 9"},
    {"5f5bfffffffffffffffe00ff", 0, ZARNEL_ERR_PARSE, "truncated string chunk at byte 10"},
    {"9bffffffffffffffff00", 0, ZARNEL_ERR_PARSE, "array overruns the input at byte 9"},
    {"bb800000000000000100", 0, ZARNEL_ERR_PARSE, "map overruns the input at byte 9"},
};

TEST(CborMalformed, MessagesStatusesAndOffsets) {
  for (const failure &f : k_failures) {
    const std::string bytes = cbor_hex_bytes(f.hex);
    int status = -1;
    zarnel_document *doc = zarnel_cbor_decode(bytes.data(), bytes.size(), f.strict, &status);
    EXPECT_EQ(doc, nullptr) << f.hex;
    zarnel_document_free(doc);
    EXPECT_EQ(status, f.status) << f.hex;
    unsigned line = 9, column = 9;
    EXPECT_STREQ(zarnel_last_error(&line, &column), f.message) << f.hex;
  }
}

std::string repeated(const char *hex, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += hex;
  return out;
}

TEST(CborMalformed, NestingStopsAtTheDepthGuard) {
  EXPECT_EQ(cbor_decode_show(repeated("9f", 1001)), "error 3");
  EXPECT_EQ(cbor_decode_show(repeated("81", 1001) + "00"), "error 3");
  // 1000 open containers are allowed; the input then ends without the breaks.
  EXPECT_EQ(cbor_decode_show(repeated("9f", 1000)), "error 1");
  const std::string deep = cbor_decode_show(repeated("81", 1000) + "00");
  EXPECT_EQ(deep, repeated("[", 1000) + "0" + repeated("]", 1000));
}

TEST(CborMalformed, TagChainsStopAtTheirLength) {
  // Each tag 1 adds "1 " to the chain: 246 of them fill 491 bytes, the
  // 247th still finds room and the 248th does not.
  EXPECT_EQ(cbor_decode_show(repeated("c1", 247) + "00"), repeated("1(", 247) + "0" + repeated(")", 247));
  const std::string bytes = cbor_hex_bytes(repeated("c1", 248) + "00");
  int status = -1;
  EXPECT_EQ(zarnel_cbor_decode(bytes.data(), bytes.size(), 0, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_PARSE);
  unsigned line, column;
  EXPECT_STREQ(zarnel_last_error(&line, &column), "semantic-tag chain exceeds 512 bytes at byte 248");
}

TEST(CborMalformed, ArgumentsAreChecked) {
  int status = -1;
  EXPECT_EQ(zarnel_cbor_decode(nullptr, 1, 0, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_cbor_decode("\x00", 1, 2, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
  // Lengths past the text limit are refused before anything is read.
  EXPECT_EQ(zarnel_cbor_decode("\x00", size_t{1} << 31, 0, &status), nullptr);
  EXPECT_EQ(status, ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zrn_cbor_decode_gen("\x00", 1, 0, nullptr, nullptr), ZARNEL_ERR_ARGUMENT);
}

}  // namespace
