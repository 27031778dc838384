// Command-line options: one table entry per option, from which both the
// argument parser and each command's --help are made.
#ifndef VOZAREZAZ_TOOLS_OPTIONS_H
#define VOZAREZAZ_TOOLS_OPTIONS_H

#include <cstdint>

#include <vozarezaz.h>

enum class get_format { yaml, json, raw };

// Everything the options of all commands can set.
struct tool_settings {
  zarnel_parse_options parse{};
  zarnel_emit_options emit{};
  bool compact = false;  // JSON without blanks
  get_format format = get_format::yaml;
};

struct tool_option {
  const char *name;      // "--width"
  const char *argument;  // the value's name in the help ("N"), null for a flag
  const char *help;      // one line
  const char *needs;     // what a bad value was expected to be, for flags null
  bool (*apply)(tool_settings &settings, const char *value);  // false for a bad value
};

// Every option of the tool; commands.cpp lists which command takes which.
extern const tool_option k_option_schema;
extern const tool_option k_option_merge;
extern const tool_option k_option_no_merge;
extern const tool_option k_option_allow_duplicate_keys;
extern const tool_option k_option_sort_keys;
extern const tool_option k_option_canonical;
extern const tool_option k_option_explicit_start;
extern const tool_option k_option_block;
extern const tool_option k_option_width;
extern const tool_option k_option_compact;
extern const tool_option k_option_indent;
extern const tool_option k_option_alias_budget;
extern const tool_option k_option_json;
extern const tool_option k_option_raw;
extern const tool_option k_option_json_output;
extern const tool_option k_option_cbor_sort_keys;

#endif
