// vozarezaz [--version | --help | COMMAND [OPTIONS] OPERANDS...]
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include <vozarezaz.h>

#include "command_line.h"
#include "tool.h"

namespace {

// The caller picks the stream: standard output when help was asked for, standard error when the
// arguments were wrong.
void print_usage(std::FILE *out) {
  std::fprintf(out,
               "usage: vozarezaz COMMAND [OPTIONS] [FILE...]\n"
               "       vozarezaz --version | --help\n"
               "Without FILE, or with FILE '-', a command reads standard input.\n\ncommands:\n");
  for (std::size_t i = 0; i < k_tool_command_count; ++i) {
    const tool_command &c = k_tool_commands[i];
    std::fprintf(out, "  %-7s %s\n", c.name, c.summary);
  }
  std::fprintf(out,
               "\n'vozarezaz COMMAND --help' lists the command's options.\n\n"
               "exit codes:\n"
               "  0  success\n"
               "  1  invalid input (a parse error, a path not found), or a failure to read or write\n"
               "  2  wrong arguments\n");
}

// Compares whole names, so an abbreviation does not match; null when the table has no such
// command.
const tool_command *find_command(const char *name) {
  for (std::size_t i = 0; i < k_tool_command_count; ++i)
    if (std::strcmp(k_tool_commands[i].name, name) == 0) return &k_tool_commands[i];
  return nullptr;
}

bool is_option(const char *arg, const char *long_name, const char *short_name) {
  return std::strcmp(arg, long_name) == 0 || std::strcmp(arg, short_name) == 0;
}

// Runs one command on the arguments after its name. Settings and operands are filled by
// read_command_line and live until the command returns, so the command may refer to them while it
// runs.
int run_command(const tool_command &command, int count, char **args) {
  tool_settings settings;
  std::vector<const char *> operands;
  switch (read_command_line(command, count, args, settings, operands)) {
    case command_line_result::help:
      print_command_help(command, stdout);
      // The help text is the whole result here, so a failed flush has to show in the exit code.
      return std::fflush(stdout) == 0 ? TOOL_EXIT_OK : TOOL_EXIT_FAILED;
    case command_line_result::usage_error:
      print_usage_hint(command);
      return TOOL_EXIT_USAGE;
    case command_line_result::run:
      break;
  }
  const int result = command.run(settings, operands);
  // A command can refuse its operands itself by returning TOOL_EXIT_USAGE; the hint is added here
  // for that case.
  if (result == TOOL_EXIT_USAGE) print_usage_hint(command);
  return result;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    print_usage(stderr);
    return TOOL_EXIT_USAGE;
  }
  const char *first = argv[1];
  // These options are looked for in the first argument alone; after a command's name they are left
  // to read_command_line.
  if (is_option(first, "--version", "-V")) {
    std::printf("vozarezaz %s\n", zarnel_version());
    return TOOL_EXIT_OK;
  }
  if (is_option(first, "--help", "-h")) {
    print_usage(stdout);
    return TOOL_EXIT_OK;
  }
  const tool_command *command = find_command(first);
  if (command == nullptr) {
    std::fprintf(stderr, "vozarezaz: unknown command '%s'\n", first);
    print_usage(stderr);
    return TOOL_EXIT_USAGE;
  }
  // The commands hold whole inputs and outputs in strings: an input too large
  // for memory ends the run with a message, never with an abort.
  try {
    // Skips the program's and the command's names: with four entries in argv, two arguments
    // remain.
    return run_command(*command, argc - 2, argv + 2);
  } catch (const std::bad_alloc &) {
    // This handler has to stand before the std::exception one, which would also catch bad_alloc.
    std::fprintf(stderr, "vozarezaz %s: out of memory\n", command->name);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "vozarezaz %s: %s\n", command->name, e.what());
  } catch (...) {
    std::fprintf(stderr, "vozarezaz %s: unexpected failure\n", command->name);
  }
  return TOOL_EXIT_FAILED;
}
