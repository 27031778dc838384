// Runs the tool as a user would: its own process, a working folder, a given
// standard input, and its output, messages and exit code collected.
#ifndef VOZAREZAZ_TESTS_TOOL_TOOL_RUN_H
#define VOZAREZAZ_TESTS_TOOL_TOOL_RUN_H

#include <string>
#include <vector>

struct tool_result {
  int exit_code = -1;  // -1: killed by a signal (the message says which)
  std::string out;
  std::string err;
  std::string failure;  // why the tool could not be run at all
};

struct tool_invocation {
  std::string program;
  std::vector<std::string> args;
  std::string folder;  // the working folder
  std::string stdin_text;
  std::vector<std::string> env;  // NAME=VALUE; NO_COLOR is unset unless given here
  bool stderr_tty = false;       // standard error on a pseudo-terminal in raw mode
  bool stdout_tty = false;       // standard output on one
};

tool_result run_tool(const tool_invocation &call);

#endif
