#include "document_input.h"

#include <cstdio>

#include "input_file.h"

bool take_file_argument(const char *command, const char *arg, const char *&path) {
  if (arg[0] == '-' && arg[1] != '\0') {
    std::fprintf(stderr, "vozarezaz %s: unknown option '%s'\n", command, arg);
    return false;
  }
  if (path != nullptr) {
    std::fprintf(stderr, "vozarezaz %s: expected exactly one FILE\n", command);
    return false;
  }
  path = arg;
  return true;
}

bool have_file_argument(const char *command, const char *path) {
  if (path != nullptr) return true;
  std::fprintf(stderr, "vozarezaz %s: expected exactly one FILE\n", command);
  return false;
}

const char *last_error_text() {
  const char *message = zarnel_last_error(nullptr, nullptr);
  return message != nullptr && *message != '\0' ? message : "no details recorded";
}

void report_parse_error(const char *name, int status) {
  unsigned line = 0;
  unsigned column = 0;
  const char *message = zarnel_last_error(&line, &column);
  const std::string text = message != nullptr && *message != '\0'
                               ? std::string(message)
                               : "parse failed (status " + std::to_string(status) + ")";
  if (line != 0)
    std::fprintf(stderr, "%s:%u:%u: error: %s\n", name, line, column, text.c_str());
  else
    std::fprintf(stderr, "%s: error: %s\n", name, text.c_str());
}

bool load_document(const char *path, loaded_document &out) {
  const char *name = input_display_name(path);
  std::string why;
  if (!read_input(path, out.text, why)) {
    std::fprintf(stderr, "vozarezaz: %s: %s\n", name, why.c_str());
    return false;
  }
  int status = ZARNEL_OK;
  // Each document read by the schema of its %YAML directive, as its author meant.
  zarnel_parse_options options{};
  options.schema = ZARNEL_SCHEMA_AUTO;
  out.doc = zarnel_parse_ex(out.text.data(), out.text.size(), &options, &status);
  if (out.doc == nullptr && status != ZARNEL_OK) {
    report_parse_error(name, status);
    return false;
  }
  return true;
}
