// The vozarezaz command-line tool: a table of subcommands over the public header.
#ifndef VOZAREZAZ_TOOLS_TOOL_H
#define VOZAREZAZ_TOOLS_TOOL_H

#include <cstddef>

enum tool_exit {
  TOOL_EXIT_OK = 0,
  TOOL_EXIT_FAILED = 1,  // the input was rejected or could not be read or written
  TOOL_EXIT_USAGE = 2,   // wrong arguments; the command's usage is printed
};

// A subcommand gets its own arguments (those after its name). It prints its
// results and its failures itself, except that on TOOL_EXIT_USAGE the caller
// adds the command's usage line after the handler's message.
using tool_handler = int (*)(int argc, char **argv);

struct tool_command {
  const char *name;
  tool_handler run;
  const char *arguments;  // the synopsis after the name, e.g. "FILE"
  const char *help;       // one line
};

extern const tool_command k_tool_commands[];
extern const std::size_t k_tool_command_count;

int run_events(int argc, char **argv);
int run_yaml(int argc, char **argv);
int run_json(int argc, char **argv);

#endif
