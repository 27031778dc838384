// vozarezaz json [--compact] FILE: the document stream of FILE written as
// JSON, one JSON text per document on its own line.
#include <cstdio>
#include <cstring>

#include <vozarezaz.h>

#include "document_input.h"
#include "input_file.h"
#include "tool.h"

int run_json(int argc, char **argv) {
  bool compact = false;
  const char *path = nullptr;
  for (int i = 0; i < argc; ++i) {
    const char *arg = argv[i];
    if (std::strcmp(arg, "--compact") == 0)
      compact = true;
    else if (!take_file_argument("json", arg, path))
      return TOOL_EXIT_USAGE;
  }
  if (!have_file_argument("json", path)) return TOOL_EXIT_USAGE;

  loaded_document input;
  if (!load_document(path, input)) return TOOL_EXIT_FAILED;
  if (input.doc == nullptr) return TOOL_EXIT_OK;  // no documents, no text
  const char *name = input_display_name(path);
  size_t len = 0;
  char *json =
      compact ? zarnel_serialize_json_ex(input.doc, &len, 1) : zarnel_serialize_json(input.doc, &len);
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
