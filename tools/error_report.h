// Messages on standard error.
#ifndef VOZAREZAZ_TOOLS_ERROR_REPORT_H
#define VOZAREZAZ_TOOLS_ERROR_REPORT_H

#include <string_view>

// The calling thread's last error message, or a stand-in when it has none.
const char *last_error_text();

// NAME:LINE:COLUMN: error: MESSAGE from the calling thread's last error, then
// the line of text it points at with a caret under the column; NAME: error:
// MESSAGE when the failure has no position. "error" is bold red when standard
// error is a terminal and NO_COLOR is unset or empty.
void report_parse_error(const char *name, std::string_view text, int status);

// vozarezaz: NAME: MESSAGE.
void report_failure(const char *name, const char *message);

#endif
