// vozarezaz [--version | --help | COMMAND ARGS...]
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include <vozarezaz.h>

#include "tool.h"

namespace {

void print_usage(std::FILE *out) {
  std::fprintf(out,
               "usage: vozarezaz COMMAND ARGS...\n"
               "       vozarezaz --version | --help\n\ncommands:\n");
  for (std::size_t i = 0; i < k_tool_command_count; ++i) {
    const tool_command &c = k_tool_commands[i];
    // The synopsis on a line of its own: synopses differ too much in length to share a column.
    std::fprintf(out, "  %s %s\n      %s\n", c.name, c.arguments, c.help);
  }
}

const tool_command *find_command(const char *name) {
  for (std::size_t i = 0; i < k_tool_command_count; ++i)
    if (std::strcmp(k_tool_commands[i].name, name) == 0) return &k_tool_commands[i];
  return nullptr;
}

bool is_option(const char *arg, const char *long_name, const char *short_name) {
  return std::strcmp(arg, long_name) == 0 || std::strcmp(arg, short_name) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    print_usage(stderr);
    return TOOL_EXIT_USAGE;
  }
  const char *first = argv[1];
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
    const int result = command->run(argc - 2, argv + 2);
    if (result == TOOL_EXIT_USAGE)
      std::fprintf(stderr, "usage: vozarezaz %s %s\n", command->name, command->arguments);
    return result;
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "vozarezaz %s: out of memory\n", command->name);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "vozarezaz %s: %s\n", command->name, e.what());
  } catch (...) {
    std::fprintf(stderr, "vozarezaz %s: unexpected failure\n", command->name);
  }
  return TOOL_EXIT_FAILED;
}
