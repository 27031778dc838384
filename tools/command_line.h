// A command's arguments read against its option table, and its --help.
#ifndef VOZAREZAZ_TOOLS_COMMAND_LINE_H
#define VOZAREZAZ_TOOLS_COMMAND_LINE_H

#include <cstdio>
#include <vector>

#include "tool.h"

enum class command_line_result { run, help, usage_error };

// Reads args[0, count) (those after the command's name) into settings, which
// start from the command's defaults, and operands (the files default to "-").
// The reason for a usage error has been printed when it is reported.
command_line_result read_command_line(const tool_command &command, int count, char **args,
                                      tool_settings &settings, std::vector<const char *> &operands);

// The command's usage line, options and details.
void print_command_help(const tool_command &command, std::FILE *out);

// "usage: vozarezaz NAME [OPTIONS] OPERANDS".
void print_usage_line(const tool_command &command, std::FILE *out);

// The usage line and where to find the options, on standard error after the
// reason for a usage error.
void print_usage_hint(const tool_command &command);

#endif
