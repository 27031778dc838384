// vozarezaz events FILE: one line per parse event, in the test-suite notation.
#include <cstdio>
#include <new>
#include <string>

#include <vozarezaz.h>

#include "document_input.h"
#include "event_text.h"
#include "input_file.h"
#include "tool.h"

namespace {

struct event_printer {
  std::string line;               // reused for every event
  const char *failure = nullptr;  // why the printer stopped the parse
};

int print_event(void *user, const zarnel_event *event) {
  auto *printer = static_cast<event_printer *>(user);
  try {
    printer->line.clear();
    event_text_append(printer->line, *event);
    printer->line.push_back('\n');
  } catch (const std::bad_alloc &) {
    printer->failure = "out of memory";
    return 1;
  }
  if (std::fwrite(printer->line.data(), 1, printer->line.size(), stdout) != printer->line.size()) {
    printer->failure = "cannot write the events to standard output";
    return 1;
  }
  return 0;
}

}  // namespace

int run_events(int argc, char **argv) {
  if (argc != 1) {
    std::fprintf(stderr, "vozarezaz events: expected exactly one FILE\n");
    return TOOL_EXIT_USAGE;
  }
  const char *path = argv[0];
  const char *name = input_display_name(path);
  std::string text;
  std::string why;
  if (!read_input(path, text, why)) {
    std::fprintf(stderr, "vozarezaz: %s: %s\n", name, why.c_str());
    return TOOL_EXIT_FAILED;
  }
  event_printer printer;
  const int status = zarnel_push_parse(text.data(), text.size(), print_event, &printer);
  // The events delivered before a failure come first, so flush them before
  // the message.
  if (std::fflush(stdout) != 0 && printer.failure == nullptr)
    printer.failure = "cannot write the events to standard output";
  if (printer.failure != nullptr) {
    std::fprintf(stderr, "vozarezaz: %s: %s\n", name, printer.failure);
    return TOOL_EXIT_FAILED;
  }
  if (status != ZARNEL_OK) {
    report_parse_error(name, status);
    return TOOL_EXIT_FAILED;
  }
  return TOOL_EXIT_OK;
}
