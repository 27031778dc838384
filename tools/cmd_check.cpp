// vozarezaz check [FILE...]: parse only, and report each file's first error.
#include "document_input.h"
#include "tool.h"

int run_check(const tool_settings &settings, const std::vector<const char *> &files) {
  return for_each_input(files, 0, [&](const char *path) {
    loaded_document input;
    return load_document(path, settings, input);
  });
}
