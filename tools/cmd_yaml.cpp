// vozarezaz yaml [OPTIONS] [FILE...]: the document streams written again as
// YAML, streamed to standard output.
#include <cstdio>

#include <vozarezaz.h>

#include "document_input.h"
#include "error_report.h"
#include "input_file.h"
#include "tool.h"

namespace {

// Records that output failed, which the serializer's result of 0 does not tell apart from its own
// failures.
struct stdout_sink {
  bool failed = false;
};

int write_stdout(void *user, const char *bytes, size_t len) {
  auto *sink = static_cast<stdout_sink *>(user);
  if (std::fwrite(bytes, 1, len, stdout) == len) return 0;
  sink->failed = true;
  return 1;
}

// wrote_before: a document was written already, so this file's first one
// needs a --- to begin a document of its own.
bool write_yaml(const char *path, const tool_settings &settings, bool &wrote_before) {
  loaded_document input;
  if (!load_document(path, settings, input)) return false;
  if (input.doc == nullptr) return true;  // no documents, no text
  const char *name = input_display_name(path);
  zarnel_emit_options options = settings.emit;
  if (wrote_before) options.explicit_start = 1;
  stdout_sink sink;
  // Every document ends with a line break, so a result of 0 is a failure.
  const bool emit_failed = zarnel_serialize_stream(input.doc, &options, write_stdout, &sink) == 0;
  if (std::fflush(stdout) != 0 || sink.failed) {
    report_failure(name, "cannot write the YAML to standard output");
    return false;
  }
  if (emit_failed) {
    std::fprintf(stderr, "vozarezaz: %s: cannot write as YAML: %s\n", name, last_error_text());
    return false;
  }
  wrote_before = true;
  return true;
}

}  // namespace

int run_yaml(const tool_settings &settings, const std::vector<const char *> &files) {
  bool wrote_before = false;
  return for_each_input(files, 0, [&](const char *path) { return write_yaml(path, settings, wrote_before); });
}
