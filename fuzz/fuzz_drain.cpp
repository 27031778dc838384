// The value drains on any input: the columns equal the records field by
// field, the records are well formed (texts NUL-terminated in record order,
// starts and ends balanced), a text that parses gives the records node
// queries find in its document, and a failing text fails the same way in
// both drains and in the visitor over records. On strict JSON, the JSON
// visitor gives the trace of the visitor over records.
//
// The first byte chooses the schema; the rest is the text, copied to a block
// of exactly its size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "extract/extract_support.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

void check_records(const zarnel_value *values, size_t count, const char *strings, size_t strings_len) {
  uint64_t at = 0;
  int64_t open = 0;
  for (size_t i = 0; i < count; ++i) {
    const zarnel_value &v = values[i];
    require(v.kind <= ZARNEL_VALUE_ANCHOR && v.is_key <= 1);
    if (v.kind == ZARNEL_VALUE_SEQ_START || v.kind == ZARNEL_VALUE_MAP_START) ++open;
    if (v.kind == ZARNEL_VALUE_END) require(--open >= 0);
    if (v.kind == ZARNEL_VALUE_DOCUMENT) require(open == 0);
    if (!v.str_len) {
      require(v.str_off == 0);
      continue;
    }
    require(v.str_off == at && uint64_t{v.str_off} + v.str_len < strings_len &&
            strings[v.str_off + v.str_len] == 0);
    at = uint64_t{v.str_off} + v.str_len + 1;
  }
  require(open == 0 && at == strings_len);
}

void check_columns(const std::string &text, int schema, int status, const zarnel_value *values, size_t count,
                   const char *strings, size_t strings_len) {
  zarnel_value_columns c;
  require(zarnel_value_drain_columns(text.data(), text.size(), schema, &c) == status);
  if (status != ZARNEL_OK) return;
  require(c.count == count && c.strings_len == strings_len &&
          std::memcmp(c.strings, strings, strings_len) == 0);
  for (size_t i = 0; i < count; ++i) {
    const zarnel_value &v = values[i];
    require(c.kinds[i] == v.kind && c.tags[i] == v.tag && c.is_key[i] == v.is_key && c.flags[i] == v.flag &&
            c.str_offs[i] == v.str_off && c.str_lens[i] == v.str_len && c.numbers[i] == v.number);
  }
  zarnel_value_free_columns(&c);
}

void check_against_queries(const std::string &text, int schema, const zarnel_value *values, size_t count,
                           const char *strings) {
  std::vector<zarnel_value> expected;
  std::string expected_strings;
  if (!extract_test::records_by_queries(text, schema, &expected, &expected_strings)) return;
  require(values != nullptr || count == 0);
  require(expected.size() == count);
  for (size_t i = 0; i < count; ++i)
    require(extract_test::describe(values[i], strings) ==
            extract_test::describe(expected[i], expected_strings.data()));
}

void check_visitors(const std::string &text, int schema, int status) {
  std::vector<std::string> records, json;
  const zarnel_visitor v = extract_test::tracing_visitor_without_documents();
  require(zarnel_visit(text.data(), text.size(), schema, &v, &records) == status);
  if (zarnel_visit_json(text.data(), text.size(), &v, &json) != ZARNEL_OK) return;
  // Strict JSON with a container at the top that the validator holds: the
  // visitor over records read it as JSON too, and gives the same trace
  // unless an integer beyond int64_t (a string there, a float here) is in it.
  const size_t first = text.find_first_not_of(" \t\n\r");
  if (first == std::string::npos || (text[first] != '[' && text[first] != '{') ||
      !zrn_json_document(text.data(), text.size(), nullptr))
    return;
  require(status == ZARNEL_OK);
  zarnel_tape tape{};
  if (zarnel_parse_json_tape(text.data(), text.size(), &tape) != ZARNEL_OK)
    return;  // deeper than the tape holds
  zarnel_tape_convert(&tape, 0, tape.count, nullptr, nullptr);
  const bool big = tape.has_big != 0;
  zarnel_tape_free(&tape);
  if (!big) require(records == json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const int schema = data[0] & 1;
  const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
  zarnel_value *values = nullptr;
  size_t count = 0, strings_len = 0;
  char *strings = nullptr;
  const int status =
      zarnel_value_drain(text.data(), text.size(), schema, &values, &count, &strings, &strings_len);
  if (status == ZARNEL_OK) {
    require(strings != nullptr);
    check_records(values, count, strings, strings_len);
    check_against_queries(text, schema, values, count, strings);
  } else {
    require(!values && !strings && count == 0);
  }
  check_columns(text, schema, status, values, count, strings, strings_len);
  check_visitors(text, schema, status);
  zarnel_value_free(values, strings);
  return 0;
}
