#include "document_input.h"

#include <string_view>
#include <unordered_set>

#include "error_report.h"
#include "input_file.h"

bool read_named_input(const char *path, std::string &text) {
  std::string why;
  if (read_input(path, text, why)) return true;
  report_failure(input_display_name(path), why.c_str());
  return false;
}

namespace {

bool parse_yaml(const char *path, const tool_settings &settings, loaded_document &out) {
  int status = ZARNEL_OK;
  out.doc = zarnel_parse_ex(out.text.data(), out.text.size(), &settings.parse, &status);
  if (out.doc == nullptr && status != ZARNEL_OK) {
    report_parse_error(input_display_name(path), out.text, status);
    return false;
  }
  return true;
}

// Options the JSON reader can honour: it resolves scalars by the core schema
// and nests at most 256 levels, so another schema or a nesting limit asked
// for is the YAML reader's. Merge keys change nothing, as JSON's keys are
// quoted and a merge key is plain.
bool json_reader_applies(const zarnel_parse_options &options) {
  const bool core = options.schema == ZARNEL_SCHEMA_CORE12 || options.schema == ZARNEL_SCHEMA_AUTO;
  return core && options.max_depth <= 0;
}

// Whether a mapping below node repeats a key. JSON's keys are all strings,
// so their texts tell them apart.
bool repeats_a_key(const zarnel_node *node) {
  const size_t count = zarnel_node_children(node, nullptr, 0);
  if (count == 0) return false;
  std::vector<zarnel_node *> children(count);
  zarnel_node_children(node, children.data(), count);
  std::unordered_set<std::string_view> keys;
  const bool mapping = zarnel_node_kind(node) == ZARNEL_NODE_MAPPING;
  for (size_t i = 0; i < count; ++i) {
    if (mapping && i % 2 == 0) {
      size_t len = 0;
      const char *text = zarnel_node_value(children[i], &len);
      if (!keys.emplace(text ? text : "", len).second) return true;
    } else if (repeats_a_key(children[i])) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool load_document(const char *path, const tool_settings &settings, loaded_document &out) {
  return read_named_input(path, out.text) && parse_yaml(path, settings, out);
}

bool load_document_json_first(const char *path, const tool_settings &settings, loaded_document &out) {
  if (!read_named_input(path, out.text)) return false;
  if (json_reader_applies(settings.parse)) {
    int status = ZARNEL_OK;
    out.doc = zarnel_parse_json(out.text.data(), out.text.size(), &status);
    // A repeated key is the YAML reader's to report, with its place.
    const bool unique = (settings.parse.flags & ZARNEL_PARSE_UNIQUE_KEYS) != 0;
    if (out.doc != nullptr && !(unique && repeats_a_key(zarnel_document_root(out.doc, 0)))) return true;
    zarnel_document_free(out.doc);
    out.doc = nullptr;
  }
  return parse_yaml(path, settings, out);
}
