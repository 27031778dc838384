// Lines at the column of an open block mapping: a key or an error at the line.
#include <gtest/gtest.h>

#include <string>

#include "block_key_cases.h"
#include "engine_harness.h"

namespace {

TEST(BlockKeys, NodeWithoutColonAtTheMappingsColumnFailsThere) {
  for (const unkeyed_case &c : unkeyed_cases()) {
    engine_harness h;
    EXPECT_EQ(h.run(c.text), -1) << c.text;
    EXPECT_EQ(h.error().line, c.line) << c.text;
    EXPECT_EQ(h.error().column, c.column) << c.text;
    EXPECT_STREQ(h.error().message,
                 ("could not find expected ':' at byte " + std::to_string(h.error().offset)).c_str())
        << c.text;
  }
}

// Found by fuzzing: a ':' inside an anchor name let the line past the check
// for properties below a key, and a block scalar after them became a key.
TEST(BlockKeys, BlockScalarAfterPropertiesAtTheKeysColumnFails) {
  EXPECT_EQ(parse_body("e:\n&a:b |+1\n foo\n"), "error 1 at 2:1");
  EXPECT_EQ(parse_body("e: 1\n!t >\n foo\nf: 2\n"), "error 1 at 2:1");
}

TEST(BlockKeys, KeysAndDeeperValuesParseAsBefore) {
  for (const keyed_case &c : keyed_cases()) EXPECT_EQ(parse_body(c.text), c.events) << c.text;
}

}  // namespace
