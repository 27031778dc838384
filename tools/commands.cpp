#include "tool.h"

const tool_command k_tool_commands[] = {
    {"events", run_events, "FILE",
     "print the parse events of FILE (- reads standard input) in the test-suite notation"},
    {"yaml", run_yaml, "[--canonical] [--explicit-start] [--width N] FILE",
     "write the documents of FILE as YAML again"},
    {"json", run_json, "[--compact] [--alias-budget BYTES] FILE",
     "write the documents of FILE as JSON, one text per document"},
};
const std::size_t k_tool_command_count = sizeof k_tool_commands / sizeof k_tool_commands[0];
