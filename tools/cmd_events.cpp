// vozarezaz events [FILE...]: one line per parse event, in the test-suite notation.
#include <cstdio>
#include <new>
#include <string>

#include <vozarezaz.h>

#include "document_input.h"
#include "error_report.h"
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

bool print_events(const char *path) {
  std::string text;
  if (!read_named_input(path, text)) return false;
  const char *name = input_display_name(path);
  event_printer printer;
  const int status = zarnel_push_parse(text.data(), text.size(), print_event, &printer);
  // The events delivered before a failure come first, so flush them before
  // the message.
  if (std::fflush(stdout) != 0 && printer.failure == nullptr)
    printer.failure = "cannot write the events to standard output";
  if (printer.failure != nullptr) {
    report_failure(name, printer.failure);
    return false;
  }
  if (status != ZARNEL_OK) {
    report_parse_error(name, text, status);
    return false;
  }
  return true;
}

}  // namespace

int run_events(const tool_settings &, const std::vector<const char *> &files) {
  return for_each_input(files, 0, print_events);
}
