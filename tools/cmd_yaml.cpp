// vozarezaz yaml [--canonical] [--explicit-start] [--width N] FILE: the
// document stream of FILE written again as YAML, streamed to standard output.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <vozarezaz.h>

#include "document_input.h"
#include "input_file.h"
#include "tool.h"

namespace {

// Ties an option's spelling to the member it switches on, so another on/off option needs only a
// new row in the table below.
struct yaml_flag {
  const char *name;
  uint32_t zarnel_emit_options::*field;
};

const yaml_flag k_yaml_flags[] = {
    {"--canonical", &zarnel_emit_options::canonical},
    {"--explicit-start", &zarnel_emit_options::explicit_start},
};

// Returns false for an argument that is not in the table, leaving the caller to try it as
// something else.
bool set_flag(const char *arg, zarnel_emit_options &options) {
  for (const yaml_flag &flag : k_yaml_flags) {
    if (std::strcmp(arg, flag.name) != 0) continue;
    options.*flag.field = 1;
    return true;
  }
  return false;
}

// A width is a whole positive number that fits the option.
bool read_width(const char *text, int32_t &width) {
  // Strtol would skip leading spaces and take a sign, so the first character must be a digit. Null
  // means --width was the last argument.
  if (text == nullptr || *text < '0' || *text > '9') return false;
  // Strtol reports overflow through errno but does not clear it on success.
  errno = 0;
  char *end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The end check turns down "80x", and the range check comes before the narrowing cast; "0" fails
  // it.
  if (errno != 0 || *end != '\0' || value < 1 || value > INT32_MAX) return false;
  width = static_cast<int32_t>(value);
  return true;
}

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

}  // namespace

int run_yaml(int argc, char **argv) {
  zarnel_emit_options options{};
  // The other members start at zero, so an option not given on the command line stays 0.
  options.size = sizeof options;
  const char *path = nullptr;
  for (int i = 0; i < argc; ++i) {
    const char *arg = argv[i];
    if (set_flag(arg, options)) continue;
    if (std::strcmp(arg, "--width") == 0) {
      // The increment consumes the value, so the loop does not take it for the FILE.
      if (!read_width(i + 1 < argc ? argv[++i] : nullptr, options.width)) {
        std::fprintf(stderr, "vozarezaz yaml: --width needs a positive whole number\n");
        return TOOL_EXIT_USAGE;
      }
      continue;
    }
    if (!take_file_argument("yaml", arg, path)) return TOOL_EXIT_USAGE;
  }
  if (!have_file_argument("yaml", path)) return TOOL_EXIT_USAGE;

  loaded_document input;
  if (!load_document(path, input)) return TOOL_EXIT_FAILED;
  if (input.doc == nullptr) return TOOL_EXIT_OK;  // no documents, no text
  const char *name = input_display_name(path);
  stdout_sink sink;
  // Every document ends with a line break, so a result of 0 is a failure.
  const bool emit_failed = zarnel_serialize_stream(input.doc, &options, write_stdout, &sink) == 0;
  // Flushing comes first so that text already emitted precedes any message. Output failure is
  // tested before emit_failed because a failed write may also end the serialization, and
  // last_error_text would then not name the real cause.
  if (std::fflush(stdout) != 0 || sink.failed) {
    std::fprintf(stderr, "vozarezaz: %s: cannot write the YAML to standard output\n", name);
    return TOOL_EXIT_FAILED;
  }
  if (emit_failed) {
    std::fprintf(stderr, "vozarezaz: %s: cannot write as YAML: %s\n", name, last_error_text());
    return TOOL_EXIT_FAILED;
  }
  return TOOL_EXIT_OK;
}
