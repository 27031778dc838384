// vozarezaz json [OPTIONS] [FILE...]: the document streams written as JSON,
// one JSON text per document on its own line; strict JSON input is read as JSON.
#include <cstdio>

#include <vozarezaz.h>

#include "document_input.h"
#include "error_report.h"
#include "input_file.h"
#include "tool.h"

namespace {

bool write_json(const char *path, const tool_settings &settings) {
  loaded_document input;
  if (!load_document_json_first(path, settings, input)) return false;
  if (input.doc == nullptr) return true;  // no documents, no text
  const char *name = input_display_name(path);
  size_t len = 0;
  char *json = zarnel_serialize_json_opts(input.doc, &settings.emit, &len, settings.compact ? 1 : 0);
  if (json == nullptr) {
    std::fprintf(stderr, "vozarezaz: %s: cannot write as JSON: %s\n", name, last_error_text());
    return false;
  }
  const bool written = std::fwrite(json, 1, len, stdout) == len;
  zarnel_free(json);
  if (!written || std::fflush(stdout) != 0) {
    report_failure(name, "cannot write the JSON to standard output");
    return false;
  }
  return true;
}

}  // namespace

int run_json(const tool_settings &settings, const std::vector<const char *> &files) {
  return for_each_input(files, 0, [&](const char *path) { return write_json(path, settings); });
}
