// Schema descriptors: cells of every kind, the shape rules, the statuses and
// the messages that name a row.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "suite_texts.h"
#include "vozarezaz.h"

namespace {

using namespace std::string_literals;

// Builds a row that yields one cell for each scalar it matches. The last three values stay 0: a
// scalar row points at no other rows, and the final field is reserved, so a nonzero value there
// makes the load refuse the whole table.
zarnel_descriptor_node scalar_row(const char *name, uint8_t column_type, uint8_t flags = 0) {
  return {name, ZARNEL_ROW_SCALAR, column_type, flags, 0, 0, 0};
}
// `first` is an index into the same row array and the members are the `members` rows from there
// on, so they must stand side by side. With first 1 and members 3 the mapping owns rows 1, 2 and
// 3.
zarnel_descriptor_node mapping_row(const char *name, uint32_t first, uint32_t members) {
  return {name, ZARNEL_ROW_MAPPING, 0, 0, first, members, 0};
}
// `item` is the index of the single row that describes each item of the sequence. The values go to
// the column of that item row, not to the column of the sequence row itself.
zarnel_descriptor_node sequence_row(const char *name, uint32_t item) {
  return {name, ZARNEL_ROW_SEQUENCE, 0, 0, item, 0, 0};
}

// Columns of room cells of the widest kind, a value record, for every row.
struct columns {
  // The storage is counted in 64-bit words so that the cells are aligned for 8-byte numbers. The
  // division drops a remainder, so the size of a value record has to be a multiple of eight for
  // `room` records to fit.
  static constexpr size_t k_words = sizeof(zarnel_value) / sizeof(uint64_t);
  explicit columns(size_t rows, uint32_t room = 8) : cells(rows, std::vector<uint64_t>(k_words * room)), cols(rows) {
    // `used` starts at 99, which no test here reaches by loading, so a call that leaves the
    // columns alone (99) can be told from one that resets them (0). The pointers go into `cells`,
    // so a copied `columns` would still point at the buffers of the first one.
    for (size_t i = 0; i < rows; ++i) cols[i] = {cells[i].data(), room, 99};
  }
  template <class T>
  T at(size_t row, size_t i) const {
    // Cells lie packed at the size of their own type, whatever the width of the storage: the
    // second int64_t is bytes 8 to 15, the second bool cell is byte 1. T must therefore match the
    // column type of the row. Nothing checks the index, so look at `used` first. The memcpy reads
    // the bytes without aliasing the uint64_t storage as another type.
    T v;
    std::memcpy(&v, reinterpret_cast<const char *>(cells[row].data()) + i * sizeof(T), sizeof(T));
    return v;
  }
  // Declared ahead of `cols` because members are initialised in this order and the constructor
  // body takes addresses inside these vectors.
  std::vector<std::vector<uint64_t>> cells;
  std::vector<zarnel_column> cols;
};

// The number of columns is not passed on, only the number of rows, so `c` must hold at least one
// column for each row. Column i belongs to row i, and a mapping or sequence row has one too.
int load(const std::string &yaml, const std::vector<zarnel_descriptor_node> &rows, columns &c, int schema = 0) {
  return zarnel_schema_load(yaml.data(), yaml.size(), schema, rows.data(), rows.size(), ZARNEL_DESCRIPTOR_ABI,
                            c.cols.data());
}

// No argument ties the message to a particular load, so the tests read it straight after the call
// they check.
std::string last_error() {
  return zarnel_last_error(nullptr, nullptr);
}

// A root mapping with one member `port` of the given cell kind.
std::vector<zarnel_descriptor_node> port_of(uint8_t column_type) {
  return {mapping_row(nullptr, 1, 1), scalar_row("port", column_type)};
}

TEST(schema_load, refuses_another_descriptor_version) {
  const auto rows = port_of(ZARNEL_CELL_INT);
  columns c(2);
  // The first 2 is the row count and the second the descriptor version, one above the supported 1.
  // Everything else is valid, so the version alone causes the refusal.
  EXPECT_EQ(zarnel_schema_load("port: 1", 7, 0, rows.data(), 2, 2, c.cols.data()), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(last_error(), "descriptor ABI 2 != 1 (recompile the descriptor)");
  EXPECT_EQ(c.cols[1].used, 99u) << "nothing written";
}

TEST(schema_load, refuses_bad_arguments_and_malformed_rows) {
  const auto good = port_of(ZARNEL_CELL_INT);
  columns c(2);
  // Each of these four calls spoils one argument and keeps the others good: no rows, a row count
  // of zero, no columns, and a null text with a length of 1.
  EXPECT_EQ(zarnel_schema_load("p", 1, 0, nullptr, 2, 1, c.cols.data()), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_schema_load("p", 1, 0, good.data(), 0, 1, c.cols.data()), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_schema_load("p", 1, 0, good.data(), 2, 1, nullptr), ZARNEL_ERR_ARGUMENT);
  EXPECT_EQ(zarnel_schema_load(nullptr, 1, 0, good.data(), 2, 1, c.cols.data()), ZARNEL_ERR_ARGUMENT);
  // One fault for each table. In the last one the item index 2 points just past the end, since two
  // rows allow only 0 and 1.
  const std::vector<std::vector<zarnel_descriptor_node>> malformed = {
      {mapping_row(nullptr, 1, 1), {"port", ZARNEL_ROW_SCALAR, ZARNEL_CELL_INT, 0, 0, 0, 1}},  // reserved
      {mapping_row(nullptr, 1, 1), {"port", 4, 0, 0, 0, 0, 0}},                                // row type
      {mapping_row(nullptr, 1, 1), scalar_row("port", 6)},                                     // column type
      {sequence_row(nullptr, 2), scalar_row(nullptr, ZARNEL_CELL_INT)},                        // item row
  };
  for (const auto &rows : malformed) EXPECT_EQ(load("port: 1", rows, c), ZARNEL_ERR_ARGUMENT) << rows[1].row_type;
  columns none(2, 0);
  none.cols[1].cells = nullptr;
  // Column 1 now claims room for three cells but has no buffer. The rows themselves are the good
  // ones, so the refusal comes from the column.
  none.cols[1].capacity = 3;
  EXPECT_EQ(load("port: 1", good, none), ZARNEL_ERR_ARGUMENT) << "a column of cells without a buffer";
}

struct int_case {
  const char *text;
  int schema;
  int status;
  // Compared only when `status` is ZARNEL_OK; the failing cases carry 0 as a filler.
  int64_t value;
};

TEST(schema_load, reads_integer_cells_by_the_schema_or_as_truncated_numbers) {
  // Fractions are cut toward zero, so 80.9 gives 80 and -80.9 gives -80. A leading zero means
  // nothing under schema 0 (017 is 17) and octal under schema 1 (1 * 8 + 7 = 15). Both ends of the
  // int64_t range are accepted exactly, while 9223372036854775807.5 fails although its whole part
  // would fit: the nearest double is 2^63, one past the maximum.
  const int_case cases[] = {
      {"8080", 0, ZARNEL_OK, 8080},
      {"80.9", 0, ZARNEL_OK, 80},
      {"-80.9", 0, ZARNEL_OK, -80},
      {"1.5e2", 0, ZARNEL_OK, 150},
      {"017", 0, ZARNEL_OK, 17},
      {"08", 0, ZARNEL_OK, 8},
      {"017", 1, ZARNEL_OK, 15},
      {"0x1F", 0, ZARNEL_OK, 31},
      {"9223372036854775807", 0, ZARNEL_OK, INT64_MAX},
      {"-9223372036854775808", 0, ZARNEL_OK, INT64_MIN},
      {"9223372036854775807.5", 0, ZARNEL_ERR_PARSE, 0},
      {"9223372036854775808", 0, ZARNEL_ERR_PARSE, 0},
      {"1e30", 0, ZARNEL_ERR_PARSE, 0},
      {"-1e19", 0, ZARNEL_ERR_PARSE, 0},
      {".nan", 0, ZARNEL_ERR_PARSE, 0},
      {"high", 0, ZARNEL_ERR_PARSE, 0},
      {"''", 0, ZARNEL_ERR_PARSE, 0},
  };
  const auto rows = port_of(ZARNEL_CELL_INT);
  for (const int_case &k : cases) {
    // Fresh columns for each case, so that `used` starts from 99 again and the 0 expected after a
    // failure has to come from the load.
    columns c(2);
    ASSERT_EQ(load("port: "s + k.text, rows, c, k.schema), k.status) << k.text;
    if (k.status == ZARNEL_OK) {
      EXPECT_EQ(c.cols[1].used, 1u) << k.text;
      EXPECT_EQ(c.at<int64_t>(1, 0), k.value) << k.text;
    } else {
      EXPECT_EQ(c.cols[1].used, 0u) << k.text;
      // The expected message is picked from the spelling: each overflowing text in the table
      // contains an 'e' or a '9', while .nan, high and '' contain neither. A new failing case has
      // to keep to that, or this choice needs another test.
      const char *why = std::strchr(k.text, 'e') || std::strchr(k.text, '9') ? "node 1: value does not fit a 64-bit integer"
                                                                             : "node 1: value is not a number";
      EXPECT_EQ(last_error(), why) << k.text;
    }
  }
}

TEST(schema_load, reads_double_and_boolean_cells) {
  const auto doubles = port_of(ZARNEL_CELL_DOUBLE);
  // The comparison below is exact, so each expected value is the double nearest to the text. A
  // number too large for a double becomes infinity and still loads with ZARNEL_OK, unlike the
  // integer cells, where overflow is an error.
  const std::pair<const char *, double> numbers[] = {{"80.9", 80.9}, {"80", 80.0}, {"017", 17.0},
                                                     {"1e400", HUGE_VAL}, {"123456789012345678901234567890", 1.2345678901234568e29}};
  for (const auto &[text, value] : numbers) {
    columns c(2);
    ASSERT_EQ(load("port: "s + text, doubles, c), ZARNEL_OK) << text;
    EXPECT_EQ(c.at<double>(1, 0), value) << text;
  }
  columns bad(2);
  EXPECT_EQ(load("port: high", doubles, bad), ZARNEL_ERR_PARSE);
  EXPECT_EQ(last_error(), "node 1: value is not a number");

  // The root is a sequence here, so each item appends one cell to column 1 and the cell index
  // equals the item index.
  const std::vector<zarnel_descriptor_node> flags = {sequence_row(nullptr, 1), scalar_row(nullptr, ZARNEL_CELL_BOOL)};
  // Twelve items follow, more than the default room of 8.
  columns c(2, 16);
  // A boolean cell takes any scalar and never fails in this list: the yes-words in any case shown
  // and nonzero numbers such as 7 give 1, the rest gives 0. Tangerine shows that a first letter of
  // "true" is not enough, and the empty string counts as false.
  ASSERT_EQ(load("[true, YES, On, y, 1, 7, off, 'no', 0, false, Tangerine, '']", flags, c), ZARNEL_OK);
  const uint8_t expected[] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(c.cols[1].used, std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(c.at<uint8_t>(1, i), expected[i]) << i;
}

TEST(schema_load, places_text_and_capture_cells_in_the_input) {
  const std::vector<zarnel_descriptor_node> rows = {mapping_row(nullptr, 1, 3), scalar_row("a", ZARNEL_CELL_TEXT),
                                                    {"b", ZARNEL_ROW_CAPTURE, 0, 0, 0, 0, 0},
                                                    {"c", ZARNEL_ROW_CAPTURE, 0, 0, 0, 0, 0}};
  // The byte order mark is part of the caller's bytes, so it shifts offsets by three: the same
  // text `hello` lies at 3 without it and at 6 with it.
  const std::string bom = "\xEF\xBB\xBF";
  // The offset points at the content, inside any quotes: in the JSON line the quote is byte 6 and
  // `hello` starts at 7. Where escapes or folding make the value differ from the input there is no
  // place to point at, so the offset is ZARNEL_CELL_NO_OFFSET and the length is that of the
  // decoded value: `tab`, one tab and `here` make 8.
  struct text_case {
    std::string yaml;
    uint32_t offset, length;
  } cases[] = {
      {"a: hello\nb: world\nc: {x: 1}\n", 3, 5},
      {bom + "a: hello\nb: world\nc: [1]\n", 6, 5},
      {"a: \"tab\\there\"\nb: world\nc: {}\n", ZARNEL_CELL_NO_OFFSET, 8},
      {"a: two\n  lines\nb: world\nc: {}\n", ZARNEL_CELL_NO_OFFSET, 9},
      {R"({"a": "hello", "b": "world", "c": [1]})", 7, 5},
      {R"({"a": "t\tb", "b": "world", "c": {}})", ZARNEL_CELL_NO_OFFSET, 3},
  };
  for (const text_case &k : cases) {
    columns c(4);
    ASSERT_EQ(load(k.yaml, rows, c), ZARNEL_OK) << k.yaml;
    const auto text = c.at<zarnel_text_cell>(1, 0);
    EXPECT_EQ(text.offset, k.offset) << k.yaml;
    EXPECT_EQ(text.length, k.length) << k.yaml;
    const auto world = c.at<zarnel_capture_cell>(2, 0);
    // The slice is taken from the whole input, mark included, which proves that a capture offset
    // counts from the first byte the caller passed.
    EXPECT_EQ(k.yaml.substr(world.offset, world.length), "world") << k.yaml;
    EXPECT_EQ(world.offset_again, world.offset);
    EXPECT_EQ(world.zero, 0u);
    const auto collection = c.at<zarnel_capture_cell>(3, 0);
    // The OR is zero only if all four fields are. A captured mapping or sequence, even a filled
    // one such as {x: 1}, leaves an all-zero cell instead of a place.
    EXPECT_EQ(collection.offset | collection.length | collection.offset_again | collection.zero, 0u) << k.yaml;
  }
  // A transcoded input has no offsets into the caller's bytes.
  const std::string utf16 = "\xFF\xFE" "a\0:\0 \0x\0\n\0"s;
  columns c(4);
  // Decoded, the input reads `a: x`. The keys b and c are absent, which is fine because their rows
  // are not required. The length of 1 counts the decoded text, although x takes two bytes in the
  // input.
  ASSERT_EQ(load(utf16, rows, c), ZARNEL_OK);
  EXPECT_EQ(c.at<zarnel_text_cell>(1, 0).offset, ZARNEL_CELL_NO_OFFSET);
  EXPECT_EQ(c.at<zarnel_text_cell>(1, 0).length, 1u);
}

TEST(schema_load, value_cells_agree_with_the_node_queries) {
  const std::string yaml = "[1, -7, 0x1F, 017, 2.5, 1e400, .nan, true, Off, ~, '', text, \"5\", !!int abc, !!float x, "
                           "12345678901234567890, 2001-01-01, [a], {b: c}]";
  const std::vector<zarnel_descriptor_node> rows = {sequence_row(nullptr, 1), scalar_row(nullptr, ZARNEL_CELL_VALUE)};
  for (int schema : {0, 1}) {
    columns c(2, 32);
    ASSERT_EQ(load(yaml, rows, c, schema), ZARNEL_OK);
    // Zero-initialised, so that the schema is the only option that is set. It has to be the one
    // given to the load, or texts such as 017 would differ for that reason alone.
    zarnel_parse_options options{};
    options.schema = static_cast<uint32_t>(schema);
    int st = 0;
    zarnel_document *doc = zarnel_parse_ex(yaml.data(), yaml.size(), &options, &st);
    zarnel_node *root = zarnel_document_root(doc, 0);
    // One cell for each item, nested collections included. This also keeps the item index below
    // valid for both sides.
    ASSERT_EQ(c.cols[1].used, zarnel_node_seq_count(root));
    for (size_t i = 0; i < c.cols[1].used; ++i) {
      const auto v = c.at<zarnel_value>(1, i);
      const zarnel_node *n = zarnel_node_seq_at(root, i);
      const int kind = zarnel_node_kind(n);
      int64_t integer = 0;
      double real = 0;
      int boolean = 0;
      // A collection is a single cell that holds only its start kind; its children add no cells.
      // The text and tag checks further down are for scalars, hence the early continue.
      if (kind == ZARNEL_NODE_SEQUENCE) {
        EXPECT_EQ(v.kind, ZARNEL_VALUE_SEQ_START) << i;
        continue;
      }
      if (kind == ZARNEL_NODE_MAPPING) {
        EXPECT_EQ(v.kind, ZARNEL_VALUE_MAP_START) << i;
        continue;
      }
      EXPECT_EQ(v.tag, zarnel_node_tag_id(n)) << i;
      size_t len = 0;
      const char *text = zarnel_node_value(n, &len);
      EXPECT_EQ(v.str_len, len) << i;
      // Only a text that stands unchanged in the input has an offset, and then the slice must
      // equal the value the node reports. For the others the length alone is compared.
      if (v.str_off != ZARNEL_CELL_NO_OFFSET) {
        EXPECT_EQ(yaml.substr(v.str_off, v.str_len), std::string(text, len)) << i;
      }
      // The order of these queries matters: the first that succeeds decides the expected kind, and
      // the tag is consulted only once no conversion has worked. A scalar that passes none of them
      // is expected as a string.
      if (zarnel_node_int(n, &integer) == ZARNEL_OK) {
        EXPECT_EQ(v.kind, ZARNEL_VALUE_INT) << i;
        EXPECT_EQ(v.number, integer) << i;
      } else if (zarnel_node_float(n, &real) == ZARNEL_OK) {
        EXPECT_EQ(v.kind, ZARNEL_VALUE_FLOAT) << i;
        // A float travels as its bit pattern in the integer field. Comparing bits also lets .nan
        // match, which would never equal itself as a double.
        EXPECT_EQ(v.number, std::bit_cast<int64_t>(real)) << i;
      } else if (zarnel_node_bool(n, &boolean) == ZARNEL_OK) {
        EXPECT_EQ(v.kind, ZARNEL_VALUE_BOOL) << i;
        EXPECT_EQ(v.flag, boolean) << i;
      } else if (zarnel_node_tag_id(n) == ZARNEL_TAG_NULL) {
        EXPECT_EQ(v.kind, ZARNEL_VALUE_NULL) << i;
      } else if (zarnel_node_tag_id(n) == ZARNEL_TAG_TIMESTAMP) {
        EXPECT_EQ(v.kind, ZARNEL_VALUE_TIMESTAMP) << i;
      } else {
        EXPECT_EQ(v.kind, ZARNEL_VALUE_STRING) << i;
        EXPECT_EQ(v.number, 0) << i;
        // For a string the flag tells plain style from the rest: 1 for `text`, 0 for the quoted
        // "5".
        EXPECT_EQ(v.flag, zarnel_node_style(n) == ZARNEL_STYLE_PLAIN) << i;
      }
    }
    zarnel_document_free(doc);
  }
}

TEST(schema_load, walks_on_past_a_node_of_another_shape) {
  // items should be a sequence: the scalar gives its row nothing, and port
  // after it is still read.
  const std::vector<zarnel_descriptor_node> rows = {mapping_row(nullptr, 1, 2), sequence_row("items", 3),
                                                    scalar_row("port", ZARNEL_CELL_INT),
                                                    scalar_row(nullptr, ZARNEL_CELL_INT)};
  // Row 3 holds the items of row 1. It stands after `port` because the two members of the root
  // have to be neighbours in rows 1 and 2.
  columns c(4);
  ASSERT_EQ(load("items: 5\nport: 80\n", rows, c), ZARNEL_OK);
  EXPECT_EQ(c.cols[3].used, 0u);
  ASSERT_EQ(c.cols[2].used, 1u);
  EXPECT_EQ(c.at<int64_t>(2, 0), 80);
  // The same columns are loaded again: `used` restarts at zero on each load, so the counts are 3
  // and 1 and do not add up over the calls.
  ASSERT_EQ(load("items: [1, 2, 3]\nport: 80\n", rows, c), ZARNEL_OK);
  EXPECT_EQ(c.cols[3].used, 3u);
  EXPECT_EQ(c.at<int64_t>(3, 2), 3);
  ASSERT_EQ(load("[1, 2]", rows, c), ZARNEL_OK) << "a root of another shape gives nothing";
  EXPECT_EQ(c.cols[2].used + c.cols[3].used, 0u);
  columns keyed(2);
  // The anchor `port` sits on the key x, and the alias *port used as a key refers to that x.
  // Neither key has the text `port`, so the row matches nothing, and as it is not required the
  // load still succeeds.
  ASSERT_EQ(load("{&port x: 1, *port : 5}", {mapping_row(nullptr, 1, 1), scalar_row("port", ZARNEL_CELL_INT)}, keyed),
            ZARNEL_OK);
  EXPECT_EQ(keyed.cols[1].used, 0u) << "an alias key is not its name";
  EXPECT_EQ(c.cols[2].used + c.cols[3].used, 0u);
}

TEST(schema_load, reports_the_first_missing_required_row) {
  // Rows 1 to 4 are the members of the root and row 5 is the only member of c. Missing rows are
  // reported by the lowest index: with `a: 1` rows 2, 3 and 4 are all absent and 2 is named. The
  // scalar in `c: 5` does not satisfy a mapping row, while `c: {}` does, because x is optional.
  const std::vector<zarnel_descriptor_node> rows = {
      {nullptr, ZARNEL_ROW_MAPPING, 0, ZARNEL_ROW_REQUIRED, 1, 4, 0}, scalar_row("a", ZARNEL_CELL_INT),
      scalar_row("b", ZARNEL_CELL_INT, ZARNEL_ROW_REQUIRED), {"c", ZARNEL_ROW_MAPPING, 0, ZARNEL_ROW_REQUIRED, 5, 1, 0},
      scalar_row("d", ZARNEL_CELL_COUNT, ZARNEL_ROW_REQUIRED), scalar_row("x", ZARNEL_CELL_INT)};
  const std::pair<const char *, const char *> cases[] = {
      {"a: 1", "required descriptor node 2 missing"},
      {"b: 1", "required descriptor node 3 missing"},
      {"b: 1\nc: 5", "required descriptor node 3 missing"},
      {"b: 1\nc: {}", "required descriptor node 4 missing"},
  };
  for (const auto &[yaml, message] : cases) {
    columns c(6);
    EXPECT_EQ(load(yaml, rows, c), ZARNEL_ERR_MISSING) << yaml;
    EXPECT_EQ(last_error(), message) << yaml;
  }
  columns c(6);
  // The key d occurs twice with texts that are no numbers. A counting column converts nothing, so
  // neither the text nor the repetition is an error and `used` becomes 2.
  EXPECT_EQ(load("b: 1\nc: {}\nd: x\nd: y", rows, c), ZARNEL_OK);
  EXPECT_EQ(c.cols[4].used, 2u) << "a counting column counts";
  EXPECT_EQ(load("[]", rows, c), ZARNEL_ERR_MISSING) << "the unnamed root is never reported, its members are";
}

TEST(schema_load, takes_the_first_match_only_when_asked) {
  for (uint8_t flags : {uint8_t{0}, uint8_t{ZARNEL_ROW_FIRST_ONLY}}) {
    const std::vector<zarnel_descriptor_node> rows = {sequence_row(nullptr, 1), mapping_row(nullptr, 2, 1),
                                                      scalar_row("k", ZARNEL_CELL_INT, flags)};
    columns c(3);
    // Without the flag the column holds 1, 2, 3. With it the second k of the first mapping is
    // passed over and the column holds 1, 3, so index 1 tells the two cases apart.
    ASSERT_EQ(load("- {k: 1, k: 2}\n- {k: 3}\n", rows, c), ZARNEL_OK);
    ASSERT_EQ(c.cols[2].used, flags ? 2u : 3u);
    EXPECT_EQ(c.at<int64_t>(2, 1), flags ? 3 : 2) << "the marker is per mapping";
  }
}

TEST(schema_load, stops_at_a_full_column) {
  const std::vector<zarnel_descriptor_node> rows = {sequence_row(nullptr, 1), scalar_row(nullptr, ZARNEL_CELL_INT)};
  columns c(2, 2);
  // The third item finds the room of 2 used up. The load ends with an error, yet the two cells
  // already written stay valid and `used` stays at the capacity.
  EXPECT_EQ(load("[1, 2, 3]", rows, c), ZARNEL_ERR_NOMEM);
  EXPECT_EQ(last_error(), "output column capacity exceeded");
  ASSERT_EQ(c.cols[1].used, 2u);
  EXPECT_EQ(c.at<int64_t>(1, 1), 2);
}

TEST(schema_load, reads_the_first_document_and_keeps_the_parse_status) {
  const auto rows = port_of(ZARNEL_CELL_INT);
  columns c(2);
  // Only the first document counts: `port: 2` would have made a second cell.
  ASSERT_EQ(load("port: 1\n--- \nport: 2\n", rows, c), ZARNEL_OK);
  EXPECT_EQ(c.cols[1].used, 1u);
  EXPECT_EQ(load("", rows, c), ZARNEL_ERR_PARSE) << "no document";
  EXPECT_EQ(load("port: [1", rows, c), ZARNEL_ERR_PARSE);
  // The byte C3 opens a two-byte UTF-8 sequence and '(' cannot continue it, so the encoding status
  // comes through and not the general parse error.
  EXPECT_EQ(load("port: \xC3(", rows, c), ZARNEL_ERR_ENCODING);
  EXPECT_EQ(load(std::string(1001, '[') + std::string(1001, ']'), rows, c), ZARNEL_ERR_DEPTH);
}

// Every text of the YAML test suite through a descriptor that takes any
// shape: the load answers as the parse does and never writes past a column.
// A value cell is the drain's record of the same node, the text's place aside
// (the drain counts it in its own string buffer).
TEST(schema_load, value_cells_are_the_drains_records) {
  const std::vector<std::string> texts = {
      "[1, -7, 0x1F, 017, 08, 2.5, 1e400, .nan, -.inf, true, Off, yes, ~, '', text, \"5\", !!int abc, !!float x, "
      "!!bool maybe, 12345678901234567890, 2001-01-01, &a anchored, *a, [a], {b: c}]",
      "[1, 2.5, \"x\", true, false, null, -0, 1e-400, 123456789012345678901234567890, \"\\u00fc\"]",
      "- plain\n- 'single'\n- |\n  literal\n- >\n  folded\n- !local tagged\n"};
  const std::vector<zarnel_descriptor_node> rows = {sequence_row(nullptr, 1), scalar_row(nullptr, ZARNEL_CELL_VALUE)};
  for (const std::string &text : texts) {
    // Both schemas, because the kind and number of items such as 017 depend on it; the load and
    // the drain get the same one.
    for (int schema : {0, 1}) {
      columns c(2, 64);
      ASSERT_EQ(load(text, rows, c, schema), ZARNEL_OK) << text;
      zarnel_value *values = nullptr;
      size_t count = 0, strings_len = 0;
      char *strings = nullptr;
      ASSERT_EQ(zarnel_value_drain(text.data(), text.size(), schema, &values, &count, &strings, &strings_len),
                ZARNEL_OK);
      // The items of the root sequence: records at depth one, an anchor's record
      // standing for nothing of its own.
      std::vector<zarnel_value> items;
      int depth = 0;
      // The order of the three tests keeps one record for each item. An end lowers the depth first
      // and is itself skipped; a start is taken at the depth it stands in and only then raises it.
      // For [a, [b]] the root start is seen at 0, `a` and the inner start at 1 and are kept, `b`
      // at 2 and is not.
      for (size_t i = 0; i < count; ++i) {
        const zarnel_value &v = values[i];
        if (v.kind == ZARNEL_VALUE_END) --depth;
        if (depth == 1 && v.kind != ZARNEL_VALUE_END && v.kind != ZARNEL_VALUE_ANCHOR) items.push_back(v);
        if (v.kind == ZARNEL_VALUE_SEQ_START || v.kind == ZARNEL_VALUE_MAP_START) ++depth;
      }
      ASSERT_FALSE(items.empty()) << text;
      // Has to hold before the loop, which reads cell i and record i as a pair.
      ASSERT_EQ(c.cols[1].used, items.size()) << text;
      for (size_t i = 0; i < items.size(); ++i) {
        const auto cell = c.at<zarnel_value>(1, i);
        const zarnel_value &record = items[i];
        EXPECT_EQ(cell.kind, record.kind) << text << " item " << i;
        EXPECT_EQ(cell.tag, record.tag) << text << " item " << i;
        EXPECT_EQ(cell.flag, record.flag) << text << " item " << i;
        EXPECT_EQ(cell.number, record.number) << text << " item " << i;
        EXPECT_EQ(cell.str_len, record.str_len) << text << " item " << i;
        // The two offsets have different bases: the cell counts in the input text, the record in
        // the drain's string buffer. So the texts are compared and not the offsets.
        if (cell.str_off != ZARNEL_CELL_NO_OFFSET) {
          EXPECT_EQ(text.substr(cell.str_off, cell.str_len), std::string(strings + record.str_off, record.str_len))
              << text << " item " << i;
        }
      }
      // Frees the records and the string buffer together. The copies in `items` still refer to
      // that buffer by offset, so this must come after the comparison.
      zarnel_value_free(values, strings);
    }
  }
}

TEST(schema_load, answers_every_suite_text_as_the_parse_does) {
  const std::vector<zarnel_descriptor_node> rows = {
      {nullptr, ZARNEL_ROW_CAPTURE, 0, 0, 0, 0, 0}, sequence_row(nullptr, 2), mapping_row(nullptr, 3, 3),
      scalar_row("a", ZARNEL_CELL_VALUE), scalar_row("b", ZARNEL_CELL_TEXT), sequence_row("c", 2)};
  const size_t texts = for_each_suite_text([&](const std::string &path, const std::string &yaml) {
    int parsed = 0;
    zarnel_document *doc = zarnel_parse(yaml.data(), yaml.size(), &parsed);
    // Taken before the document is freed, as the checks below need it. A text may parse well and
    // still hold no document, for which the load answers ZARNEL_ERR_PARSE.
    const bool empty = zarnel_document_count(doc) == 0;
    zarnel_document_free(doc);
    for (const std::vector<zarnel_descriptor_node> &descriptor :
         {rows, std::vector<zarnel_descriptor_node>(rows.begin() + 1, rows.end())}) {
      // Room for just two cells, so that longer texts run into the limit. That is why
      // ZARNEL_ERR_NOMEM is accepted below as well as ZARNEL_OK.
      columns c(descriptor.size(), 2);
      const int st = load(yaml, descriptor, c);
      if (parsed != ZARNEL_OK || empty) {
        EXPECT_EQ(st, parsed != ZARNEL_OK ? parsed : ZARNEL_ERR_PARSE) << path;
      } else {
        EXPECT_TRUE(st == ZARNEL_OK || st == ZARNEL_ERR_NOMEM) << path << " " << st;
      }
      // Checked whatever the status was. It also fails if the load returns without resetting
      // `used`, since 99 is above the capacity of 2.
      for (const zarnel_column &col : c.cols) EXPECT_LE(col.used, col.capacity) << path;
    }
  });
  // Without the suite the loop body never ran, so the test is reported as skipped and not as
  // passed.
  if (texts == 0) GTEST_SKIP() << "the YAML test suite is not at " << VOZAREZAZ_TESTDATA;
}

}  // namespace
