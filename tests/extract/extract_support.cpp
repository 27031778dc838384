/*
 * Supplies the extraction tests with inputs and with a second route to the expected results.
 * records_by_queries parses a text and walks its nodes, while put() appends the records; both
 * share a query_walk that holds the outputs and one key toggle per open collection. describe()
 * turns records into lines, so tests compare strings. The tracing visitors do the same for
 * callbacks, writing to the vector passed as user. plan_results_differ compares two plan results
 * cell by cell through plan_cell and reports the first difference.
 */
#include "extract_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace extract_test {

// Binary mode keeps line breaks as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<suite_case> suite_cases() {
  std::vector<suite_case> cases;
  const fs::path root = fs::path(VOZAREZAZ_TESTDATA) / "yaml-test-suite";
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return cases;
  for (const auto &entry : fs::recursive_directory_iterator(root, ec)) {
    // A directory is a case when it holds in.yaml itself. One that merely groups cases is passed
    // over, and the recursion still reaches those below it.
    if (!entry.is_directory() || !fs::exists(entry.path() / "in.yaml")) continue;
    suite_case c;
    c.id = entry.path().lexically_relative(root).generic_string();
    c.yaml = read_file((entry.path() / "in.yaml").string());
    if (fs::exists(entry.path() / "in.json")) c.json = read_file((entry.path() / "in.json").string());
    c.error = fs::exists(entry.path() / "error");
    cases.push_back(std::move(c));
  }
  // Directory iteration has no specified order; sorting by id keeps runs comparable.
  std::sort(cases.begin(), cases.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
  return cases;
}

std::vector<named_text> json_files() {
  std::vector<named_text> files;
  for (const char *name : {"twitter.json", "citm_catalog.json", "canada.json", "gsoc-2018.json"}) {
    const std::string path = std::string(VOZAREZAZ_TESTDATA) + "/json/" + name;
    if (fs::exists(path)) files.push_back({name, read_file(path)});
  }
  return files;
}

namespace {

// The state of one walk. The outputs belong to the caller; toggles has one entry per open
// collection, innermost last, and is empty at the root.
struct query_walk {
  std::vector<zarnel_value> *records;
  std::string *strings;
  std::vector<uint8_t> toggles;
};

void put(query_walk &w, uint8_t kind, uint8_t tag, uint8_t flag, int64_t number, const char *text,
         size_t len) {
  zarnel_value v{};
  v.kind = kind;
  v.tag = tag;
  v.flag = flag;
  v.number = number;
  // An anchor comes before its node and an end after the children, so neither may use up a turn of
  // the toggle.
  const bool child = kind != ZARNEL_VALUE_ANCHOR && kind != ZARNEL_VALUE_END && kind != ZARNEL_VALUE_DOCUMENT;
  // Flips first, then stores: from 0 the children get 1, 0, 1, 0, which marks the keys of a
  // mapping. Sequence items alternate in the same way.
  if (child && !w.toggles.empty()) v.is_key = w.toggles.back() ^= 1;
  // An empty text leaves offset and length at 0 and adds no terminator.
  if (len) {
    v.str_off = static_cast<uint32_t>(w.strings->size());
    v.str_len = static_cast<uint32_t>(len);
    w.strings->append(text, len);
    w.strings->push_back('\0');
  }
  w.records->push_back(v);
}

// Appends the records of a node and, by recursion, of its subtree. The anchor goes out before the
// node's own record; an alias gives its name and is not followed.
void walk(query_walk &w, const zarnel_node *n) {
  size_t len = 0;
  const int kind = zarnel_node_kind(n);
  if (kind != ZARNEL_NODE_ALIAS) {
    const char *anchor = zarnel_node_anchor(n, &len);
    if (anchor && len) put(w, ZARNEL_VALUE_ANCHOR, 0, 0, 0, anchor, len);
  }
  if (kind == ZARNEL_NODE_ALIAS) {
    const char *name = zarnel_node_value(n, &len);
    put(w, ZARNEL_VALUE_ALIAS, 0, 0, 0, name, len);
    return;
  }
  if (kind == ZARNEL_NODE_SCALAR) {
    const char *text = zarnel_node_value(n, &len);
    const auto tag = static_cast<uint8_t>(zarnel_node_tag_id(n));
    // An empty node has no style, and reads as plain.
    const int style = zarnel_node_style(n);
    const uint8_t plain = style == ZARNEL_STYLE_PLAIN || style == ZARNEL_STYLE_ANY;
    int64_t i = 0;
    double d = 0;
    int b = 0;
    // A failed conversion falls through to the last branch, so "!!int abc" becomes a string record
    // with the int tag.
    if (tag == ZARNEL_TAG_INT && zarnel_node_int(n, &i) == ZARNEL_OK) {
      put(w, ZARNEL_VALUE_INT, tag, plain, i, text, len);
    } else if (tag == ZARNEL_TAG_FLOAT && zarnel_node_float(n, &d) == ZARNEL_OK) {
      int64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      put(w, ZARNEL_VALUE_FLOAT, tag, plain, bits, text, len);
    } else if (tag == ZARNEL_TAG_BOOL) {
      // A text that is no boolean counts as false. Here flag carries the value, so plain is not
      // recorded.
      if (zarnel_node_bool(n, &b) != ZARNEL_OK) b = 0;
      put(w, ZARNEL_VALUE_BOOL, tag, static_cast<uint8_t>(b), 0, text, len);
    } else {
      const uint8_t k = tag == ZARNEL_TAG_NULL        ? ZARNEL_VALUE_NULL
                        : tag == ZARNEL_TAG_TIMESTAMP ? ZARNEL_VALUE_TIMESTAMP
                                                      : ZARNEL_VALUE_STRING;
      put(w, k, tag, plain, 0, text, len);
    }
    return;
  }
  put(w, kind == ZARNEL_NODE_SEQUENCE ? ZARNEL_VALUE_SEQ_START : ZARNEL_VALUE_MAP_START, 0, 0, 0, nullptr, 0);
  // Pushed after the start record, which takes its turn in the parent, and popped before the
  // parent's next child.
  w.toggles.push_back(0);
  // The first call, without a buffer, just asks for the count.
  const size_t count = zarnel_node_children(n, nullptr, 0);
  std::vector<zarnel_node *> kids(count);
  zarnel_node_children(n, kids.data(), count);
  for (zarnel_node *k : kids) walk(w, k);
  w.toggles.pop_back();
  put(w, ZARNEL_VALUE_END, 0, 0, 0, nullptr, 0);
}

std::string text_of(const std::string &s) {
  std::string out;
  // unsigned char matters: a negative char would be widened by the varargs call and print as more
  // than two hex digits.
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7f) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace

bool records_by_queries(const std::string &text, int schema, std::vector<zarnel_value> *records,
                        std::string *strings) {
  zarnel_parse_options options{};
  options.schema = static_cast<uint32_t>(schema);
  int status = -1;
  zarnel_document *doc = zarnel_parse_ex(text.data(), text.size(), &options, &status);
  // The outputs are left untouched when the text does not parse.
  if (status != ZARNEL_OK) return false;
  records->clear();
  strings->clear();
  query_walk w{records, strings, {}};
  for (size_t i = 0; i < zarnel_document_count(doc); ++i) {
    put(w, ZARNEL_VALUE_DOCUMENT, 0, 0, 0, nullptr, 0);
    walk(w, zarnel_document_root(doc, i));
  }
  zarnel_document_free(doc);
  return true;
}

std::string describe(const zarnel_value &v, const char *strings) {
  std::ostringstream s;
  // The int casts are needed because a uint8_t would be streamed as a character.
  s << "kind " << int(v.kind) << " tag " << int(v.tag) << " key " << int(v.is_key) << " flag " << int(v.flag)
    << " number " << v.number;
  if (v.str_len) s << " text '" << text_of(std::string(strings + v.str_off, v.str_len)) << "'";
  return s.str();
}

namespace {

std::vector<std::string> &trace(void *user) {
  return *static_cast<std::vector<std::string> *>(user);
}
int add(void *user, const std::string &line) {
  trace(user).push_back(line);
  return 0;
}
std::string float_text(double d) {
  char buf[64];
  // Handled apart because printf may write a NaN with a sign.
  if (std::isnan(d)) return "nan";
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

}  // namespace

zarnel_visitor tracing_visitor() {
  zarnel_visitor v = tracing_visitor_without_documents();
  v.on_document = [](void *u) { return add(u, "document"); };
  return v;
}

zarnel_visitor tracing_visitor_without_documents() {
  // Zero-initialising leaves on_document null; tracing_visitor() fills it in.
  zarnel_visitor v{};
  v.on_null = [](void *u) { return add(u, "null"); };
  v.on_bool = [](void *u, int b) { return add(u, b ? "bool 1" : "bool 0"); };
  v.on_int = [](void *u, int64_t i) { return add(u, "int " + std::to_string(i)); };
  v.on_float = [](void *u, double d) { return add(u, "float " + float_text(d)); };
  v.on_string = [](void *u, const char *t, size_t n) { return add(u, "string '" + text_of({t, n}) + "'"); };
  v.on_seq_start = [](void *u) { return add(u, "["); };
  v.on_seq_end = [](void *u) { return add(u, "]"); };
  v.on_map_start = [](void *u) { return add(u, "{"); };
  v.on_map_end = [](void *u) { return add(u, "}"); };
  v.on_key = [](void *u, const char *t, size_t n) { return add(u, "key '" + text_of({t, n}) + "'"); };
  v.on_anchor = [](void *u, const char *t, size_t n) { return add(u, "anchor '" + text_of({t, n}) + "'"); };
  v.on_alias = [](void *u, const char *t, size_t n) { return add(u, "alias '" + text_of({t, n}) + "'"); };
  return v;
}

std::string plan_cell(const zarnel_plan_result *r, size_t c, uint64_t row, const char *tape_text) {
  if (zarnel_plan_result_nulls(r, c)[row]) return "-";
  switch (zarnel_plan_result_kind(r, c)) {
    case ZARNEL_PLAN_FLOAT: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", zarnel_plan_result_floats(r, c)[row]);
      return buf;
    }
    case ZARNEL_PLAN_STR:
      // Strings come either as pointers or, when there is no such array, as offsets into
      // tape_text, which must then be the walked text.
      if (const zarnel_plan_str *s = zarnel_plan_result_strs(r, c))
        return std::string(s[row].ptr, s[row].len);
      return std::string(tape_text + zarnel_plan_result_str_offs(r, c)[row],
                         zarnel_plan_result_str_lens(r, c)[row]);
    default:
      return std::to_string(zarnel_plan_result_ints(r, c)[row]);
  }
}

namespace {

bool escaped_cell(const zarnel_plan_result *tape_r, size_t c, uint64_t row, const char *text) {
  const uint32_t *offs = zarnel_plan_result_str_offs(tape_r, c);
  if (!offs || zarnel_plan_result_nulls(tape_r, c)[row]) return false;
  return std::memchr(text + offs[row], '\\', zarnel_plan_result_str_lens(tape_r, c)[row]) != nullptr;
}

}  // namespace

std::string plan_results_differ(const zarnel_plan_result *tape_r, const zarnel_plan_result *doc_r,
                                const char *text, const char *doc_text) {
  if (!tape_r || !doc_r) return "a walk gave no result";
  if (zarnel_plan_result_rows(tape_r) != zarnel_plan_result_rows(doc_r)) return "row counts differ";
  // A kind below zero marks the end of the columns. The loop runs while either side has one, so an
  // extra column shows up as differing kinds.
  for (size_t c = 0; zarnel_plan_result_kind(tape_r, c) >= 0 || zarnel_plan_result_kind(doc_r, c) >= 0; ++c) {
    if (zarnel_plan_result_kind(tape_r, c) != zarnel_plan_result_kind(doc_r, c)) return "column kinds differ";
    for (uint64_t row = 0; row < zarnel_plan_result_rows(tape_r); ++row) {
      // The tape holds the raw backslash and the document the decoded character, so such a cell
      // cannot match. With doc_text both sides are raw.
      if (!doc_text && escaped_cell(tape_r, c, row, text)) continue;
      const std::string a = plan_cell(tape_r, c, row, text), b = plan_cell(doc_r, c, row, doc_text);
      const double *tf = zarnel_plan_result_floats(tape_r, c), *df = zarnel_plan_result_floats(doc_r, c);
      // Equal text does not prove equal bits, for example between two NaNs.
      const bool float_bits_differ = tf && a != "-" && std::memcmp(&tf[row], &df[row], sizeof(double)) != 0;
      if (a != b || float_bits_differ)
        return "column " + std::to_string(c) + " row " + std::to_string(row) + ": tape '" + text_of(a) +
               "', other '" + text_of(b) + "'";
    }
  }
  return "";
}

}  // namespace extract_test
