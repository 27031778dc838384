/*
 * Prints the tool's failure messages on standard error. report_parse_error takes message and
 * position from the library's last error, prints a header line and, where an excerpt can be made,
 * the source line with its caret. last_error_text gives the bare message, while report_failure
 * prints whatever text its caller passes.
 */
#include "error_report.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <vozarezaz.h>

#include "source_excerpt.h"

namespace {

// Empty strings are the uncoloured case: they go through the same formats and print nothing.
struct palette {
  const char *error = "";
  const char *caret = "";
  const char *reset = "";
};

palette stderr_palette() {
  const char *no_color = std::getenv("NO_COLOR");
  // NO_COLOR counts once it holds at least one character, so NO_COLOR= keeps the colours.
  if (!isatty(STDERR_FILENO) || (no_color != nullptr && *no_color != '\0')) return {};
  return {"\033[1;31m", "\033[1;32m", "\033[0m"};
}

}  // namespace

const char *last_error_text() {
  const char *message = zarnel_last_error(nullptr, nullptr);
  return message != nullptr && *message != '\0' ? message : "no details recorded";
}

void report_parse_error(const char *name, std::string_view text, int status) {
  unsigned line = 0;
  unsigned column = 0;
  const char *message = zarnel_last_error(&line, &column);
  const std::string why = message != nullptr && *message != '\0'
                              ? std::string(message)
                              : "parse failed (status " + std::to_string(status) + ")";
  const palette colours = stderr_palette();
  if (line == 0) {
    std::fprintf(stderr, "%s: %serror:%s %s\n", name, colours.error, colours.reset, why.c_str());
    return;
  }
  std::fprintf(stderr, "%s:%u:%u: %serror:%s %s\n", name, line, column, colours.error, colours.reset,
               why.c_str());
  source_excerpt excerpt;
  if (make_source_excerpt(text, line, column, excerpt))
    std::fprintf(stderr, "%s\n%s%s%s\n", excerpt.line.c_str(), colours.caret, excerpt.caret.c_str(),
                 colours.reset);
}

void report_failure(const char *name, const char *message) {
  std::fprintf(stderr, "vozarezaz: %s: %s\n", name, message);
}
