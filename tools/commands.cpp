#include "tool.h"

const tool_command k_tool_commands[] = {
    {"events", run_events, "FILE",
     "print the parse events of FILE (- reads standard input) in the test-suite notation"},
};
const std::size_t k_tool_command_count = sizeof k_tool_commands / sizeof k_tool_commands[0];
