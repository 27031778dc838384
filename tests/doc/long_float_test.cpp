// Long float texts in documents: read correctly rounded under the schema that
// tags them float, and written to JSON as numbers.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <string>

#include <vozarezaz.h>

#include "support/float_texts.h"

namespace {

// Used for the original and for the JSON read back, since both keep the number under "x" in their
// first document.
double float_of(zarnel_document *doc, int *status) {
  double v = 0;
  *status = zarnel_node_float(zarnel_node_map_get(zarnel_document_root(doc, 0), "x", 1), &v);
  return v;
}

TEST(long_floats, read_and_written_as_numbers_under_both_schemas) {
  // The row with 9007199254740993 tests rounding: that is 2^53 + 1, halfway between two doubles.
  // The 1 after a thousand zeros pushes it up to ...994, while a reader that dropped late digits
  // would round to the even ...992.
  const struct {
    std::string text;
    uint32_t schema;
    bool is_float;  // what the schema tags it
  } cases[] = {
      {"1." + long_digits(78), ZARNEL_SCHEMA_CORE12, true},
      {"1." + long_digits(78), ZARNEL_SCHEMA_COMPAT11, true},
      {"-0.000" + long_digits(200) + "e-5", ZARNEL_SCHEMA_CORE12, true},
      {"9007199254740993." + std::string(1000, '0') + "1", ZARNEL_SCHEMA_CORE12, true},
      {"12" + long_digits(300) + "E-250", ZARNEL_SCHEMA_COMPAT11, true},
      {"1_" + long_digits(120) + ".5", ZARNEL_SCHEMA_COMPAT11, true},
      {"1_" + long_digits(120) + ".5", ZARNEL_SCHEMA_CORE12, false},  // separators are YAML 1.1 only
  };
  for (const auto &c : cases) {
    const std::string yaml = "x: " + c.text + "\n";
    const zarnel_parse_options options{c.schema, 0, 0};
    int status = -1;
    zarnel_document *doc = zarnel_parse_ex(yaml.data(), yaml.size(), &options, &status);
    ASSERT_NE(doc, nullptr) << yaml;
    // strtod would stop at an underscore, so the separators go first.
    const double expected = std::strtod(without_separators(c.text).c_str(), nullptr);
    const double v = float_of(doc, &status);
    const std::string label = c.text.substr(0, 40) + " schema " + std::to_string(c.schema);
    if (!c.is_float) {
      EXPECT_EQ(status, ZARNEL_ERR_PARSE) << label;
    } else {
      EXPECT_EQ(status, ZARNEL_OK) << label;
      // Compares bits, so an error in the last place or in the sign of zero can't pass.
      EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(expected)) << label;
    }

    size_t len = 0;
    char *json = zarnel_serialize_json(doc, &len);
    ASSERT_NE(json, nullptr) << label;
    const std::string out(json, len);
    zarnel_free(json);
    const size_t colon = out.find(':');
    ASSERT_NE(colon, std::string::npos) << out;
    const size_t value_at = out.find_first_not_of(" \n", colon + 1);
    // The first colon follows the key x, so the next character that is not blank starts the value.
    // A quote there means a string.
    EXPECT_EQ(out[value_at] == '"', !c.is_float) << label << ": " << out.substr(0, 80);
    if (c.is_float) {  // and reads back as the same number
      // Uses default options, whatever schema read the original.
      zarnel_document *back = zarnel_parse(out.data(), out.size(), &status);
      ASSERT_NE(back, nullptr) << out.substr(0, 80);
      EXPECT_EQ(std::bit_cast<uint64_t>(float_of(back, &status)), std::bit_cast<uint64_t>(expected)) << label;
      EXPECT_EQ(status, ZARNEL_OK);
      zarnel_document_free(back);
    }
    zarnel_document_free(doc);
  }
}

}  // namespace
