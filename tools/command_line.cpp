/*
 * Turns a command's arguments into settings and operands by looking each option up in that
 * command's own table, and prints help from the same table. read_command_line sets the defaults
 * first, then lets each option's apply function change them in the order given, so a later option
 * can override an earlier one. It prints the reason for an error itself but not the usage hint,
 * which is a separate call.
 */
#include "command_line.h"

#include <cstring>

namespace {

// Walks the table to its closing nullptr, so a table without one would be read past its end. Names
// must match exactly: "--name=value" is not split and counts as unknown.
const tool_option *find_option(const tool_command &command, const char *name) {
  for (const tool_option *const *option = command.options; *option != nullptr; ++option)
    if (std::strcmp((*option)->name, name) == 0) return *option;
  return nullptr;
}

}  // namespace

void print_usage_line(const tool_command &command, std::FILE *out) {
  std::fprintf(out, "usage: vozarezaz %s [OPTIONS] %s\n", command.name, command.operands);
}

void print_usage_hint(const tool_command &command) {
  print_usage_line(command, stderr);
  std::fprintf(stderr, "Try 'vozarezaz %s --help' for its options.\n", command.name);
}

void print_command_help(const tool_command &command, std::FILE *out) {
  print_usage_line(command, out);
  std::fprintf(out, "%s.\n", command.summary);
  std::fprintf(out, "\n%s\n", command.details);
  std::fprintf(out, "\noptions:\n");
  for (const tool_option *const *option = command.options; *option != nullptr; ++option) {
    const tool_option &o = **option;
    if (o.argument != nullptr)
      std::fprintf(out, "  %s %s\n      %s\n", o.name, o.argument, o.help);
    else
      std::fprintf(out, "  %s\n      %s\n", o.name, o.help);
  }
  // Printed by hand because read_command_line handles --help itself, outside the option tables.
  std::fprintf(out, "  --help\n      print this help\n");
}

command_line_result read_command_line(const tool_command &command, int count, char **args,
                                      tool_settings &settings, std::vector<const char *> &operands) {
  settings.parse.schema = ZARNEL_SCHEMA_AUTO;
  settings.parse.flags = command.parse_flags;
  settings.emit.size = sizeof settings.emit;
  bool options_end = false;  // after "--" everything is an operand
  for (int i = 0; i < count; ++i) {
    const char *arg = args[i];
    // A lone "-" is an operand, as is an empty argument.
    const bool is_option = !options_end && arg[0] == '-' && arg[1] != '\0';
    if (!is_option) {
      operands.push_back(arg);
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      options_end = true;
      continue;
    }
    // Takes effect where it stands: an unknown option before it is still an error, while anything
    // after it goes unread.
    if (std::strcmp(arg, "--help") == 0) return command_line_result::help;
    const tool_option *option = find_option(command, arg);
    if (option == nullptr) {
      std::fprintf(stderr, "vozarezaz %s: unknown option '%s'\n", command.name, arg);
      return command_line_result::usage_error;
    }
    const char *value = nullptr;
    // The next argument is taken whatever it looks like, even "--help" or "--". If the option
    // comes last, with i = 1 and count = 2, value is nullptr, and apply must cope with that.
    if (option->argument != nullptr) value = i + 1 < count ? args[++i] : nullptr;
    if (!option->apply(settings, value)) {
      std::fprintf(stderr, "vozarezaz %s: %s needs %s\n", command.name, option->name, option->needs);
      return command_line_result::usage_error;
    }
  }
  if (operands.size() < command.leading_operands) {
    std::fprintf(stderr, "vozarezaz %s: expected %s\n", command.name, command.operands);
    return command_line_result::usage_error;
  }
  // Only the leading operands were given, so standard input stands in for the files. For get, one
  // operand ".a" becomes ".a" and "-"; for commands without leading operands, an empty list
  // becomes "-".
  if (operands.size() == command.leading_operands) operands.push_back("-");
  return command_line_result::run;
}
