// The vozarezaz command-line tool: a table of subcommands over the public header.
#ifndef VOZAREZAZ_TOOLS_TOOL_H
#define VOZAREZAZ_TOOLS_TOOL_H

#include <cstddef>
#include <vector>

#include "options.h"

enum tool_exit {
  TOOL_EXIT_OK = 0,
  TOOL_EXIT_FAILED = 1,  // the input was rejected or could not be read or written
  TOOL_EXIT_USAGE = 2,   // wrong arguments; the command's usage is printed
};

// A subcommand gets its settings and its operands: the input files for every
// command ("-" for standard input, which is also the one input when none is
// named), after get's PATH. It prints its results and failures itself; after
// the reason for TOOL_EXIT_USAGE the caller adds the usage line.
using tool_handler = int (*)(const tool_settings &settings, const std::vector<const char *> &operands);

struct tool_command {
  const char *name;
  tool_handler run;
  const char *operands;               // the synopsis after the options, e.g. "[FILE...]"
  const char *summary;                // one line for the command list
  const char *details;                // the rest of the command's --help
  const tool_option *const *options;  // null-terminated; --help is always accepted
  uint32_t parse_flags;               // ZARNEL_PARSE_* bits the command starts from
  std::size_t leading_operands;       // operands before the files (get's PATH)
};

extern const tool_command k_tool_commands[];
extern const std::size_t k_tool_command_count;

int run_events(const tool_settings &settings, const std::vector<const char *> &operands);
int run_yaml(const tool_settings &settings, const std::vector<const char *> &operands);
int run_json(const tool_settings &settings, const std::vector<const char *> &operands);
int run_check(const tool_settings &settings, const std::vector<const char *> &operands);
int run_get(const tool_settings &settings, const std::vector<const char *> &operands);
int run_cbor(const tool_settings &settings, const std::vector<const char *> &operands);
int run_from_cbor(const tool_settings &settings, const std::vector<const char *> &operands);

#endif
