// vozarezaz json [--compact] [--alias-budget BYTES] FILE: the document
// stream of FILE written as JSON, one JSON text per document on its own line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <vozarezaz.h>

#include "document_input.h"
#include "input_file.h"
#include "tool.h"

namespace {

// A budget is a whole number of bytes; 0 lifts the limit.
bool read_budget(const char *text, uint64_t &budget) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  errno = 0;
  char *end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0') return false;
  budget = value == 0 ? ZARNEL_ALIAS_BUDGET_NONE : value;
  return true;
}

}  // namespace

int run_json(int argc, char **argv) {
  bool compact = false;
  zarnel_emit_options options{};
  options.size = sizeof options;
  const char *path = nullptr;
  for (int i = 0; i < argc; ++i) {
    const char *arg = argv[i];
    if (std::strcmp(arg, "--compact") == 0) {
      compact = true;
    } else if (std::strcmp(arg, "--alias-budget") == 0) {
      if (!read_budget(i + 1 < argc ? argv[++i] : nullptr, options.alias_budget)) {
        std::fprintf(stderr, "vozarezaz json: --alias-budget needs a whole number of bytes\n");
        return TOOL_EXIT_USAGE;
      }
    } else if (!take_file_argument("json", arg, path)) {
      return TOOL_EXIT_USAGE;
    }
  }
  if (!have_file_argument("json", path)) return TOOL_EXIT_USAGE;

  loaded_document input;
  if (!load_document(path, input)) return TOOL_EXIT_FAILED;
  if (input.doc == nullptr) return TOOL_EXIT_OK;  // no documents, no text
  const char *name = input_display_name(path);
  size_t len = 0;
  char *json = zarnel_serialize_json_opts(input.doc, &options, &len, compact ? 1 : 0);
  if (json == nullptr) {
    std::fprintf(stderr, "vozarezaz: %s: cannot write as JSON: %s\n", name, last_error_text());
    return TOOL_EXIT_FAILED;
  }
  const bool written = std::fwrite(json, 1, len, stdout) == len;
  zarnel_free(json);
  if (!written || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "vozarezaz: %s: cannot write the JSON to standard output\n", name);
    return TOOL_EXIT_FAILED;
  }
  return TOOL_EXIT_OK;
}
