/*
 * Defines the table of commands, tying each name to the function that runs it, its help texts, the
 * options it accepts and its parsing defaults. read_command_line searches an entry's option list
 * and starts the settings from its parse flags, and print_command_help prints from the same entry,
 * so what is accepted and what is documented stay together. An option missing from a command's
 * list is rejected there as unknown, even if another command has it.
 */
#include "tool.h"

namespace {

// Reading documents: the options of every command that builds them.
#define DOCUMENT_OPTIONS &k_option_schema, &k_option_merge, &k_option_no_merge, &k_option_allow_duplicate_keys

// Each list ends in nullptr, which is how the loops over it know where to stop. This one holds
// nothing else, so events accepts no option but --help.
const tool_option *const k_events_options[] = {nullptr};
const tool_option *const k_check_options[] = {DOCUMENT_OPTIONS, nullptr};
const tool_option *const k_get_options[] = {&k_option_json, &k_option_raw, DOCUMENT_OPTIONS, nullptr};
const tool_option *const k_yaml_options[] = {
    &k_option_canonical, &k_option_explicit_start, &k_option_block, &k_option_width,
    &k_option_sort_keys, DOCUMENT_OPTIONS,         nullptr};
const tool_option *const k_json_options[] = {&k_option_compact,      &k_option_indent, &k_option_sort_keys,
                                             &k_option_alias_budget, DOCUMENT_OPTIONS, nullptr};

// Has a sort option object of its own, yet write_cbor reads the choice from the same emit flag
// that the emitter uses.
const tool_option *const k_cbor_options[] = {&k_option_cbor_sort_keys, DOCUMENT_OPTIONS, nullptr};
// Leaves out DOCUMENT_OPTIONS because the input is CBOR: write_items hands the decoder no parse
// settings, so a schema or merge option would have no effect.
const tool_option *const k_from_cbor_options[] = {&k_option_json_output, &k_option_compact, &k_option_sort_keys,
                                                  nullptr};

#undef DOCUMENT_OPTIONS

// Converting to JSON and querying read merge keys as YAML 1.1 meant them;
// writing YAML again keeps "<<" as written unless asked.
constexpr uint32_t k_reading_flags = ZARNEL_PARSE_MERGE_KEYS | ZARNEL_PARSE_UNIQUE_KEYS;

}  // namespace

// Entries are filled by position: name, function, operands, summary, details, option list, default
// parse flags, number of leading operands. That last number is 1 for get, whose PATH comes before
// the files, and 0 elsewhere. The summary has no closing full stop and the details no final line
// break, as print_command_help adds both.
const tool_command k_tool_commands[] = {
    {"events", run_events, "[FILE...]",
     "Print the parse events of each FILE in the YAML test suite's notation",
     "Events come straight from the parser: no schema, merge keys or key checks apply.", k_events_options, 0,
     0},
    {"check", run_check, "[FILE...]", "Parse each FILE and report its first error, writing nothing else",
     "Exit code 1 when any FILE failed. Merge keys are applied and duplicate keys are errors by default.",
     k_check_options, k_reading_flags, 0},
    {"get", run_get, "PATH [FILE...]", "Print the node at PATH of every document of each FILE",
     "PATH: '.' is the root; .name is a key; [N] is item N (from 0) of a sequence; a key holding\n"
     "'.', '[', ']' or '\"' is quoted: .\"a.b\" or [\"a.b\"] (\\\" and \\\\ inside the quotes).\n"
     "Aliases on the way are followed. A missing node ends with exit code 1.\n"
     "The node is written as YAML (block style), as JSON with --json, or, for a scalar, as its text\n"
     "with --raw. Merge keys are applied and duplicate keys are errors by default.",
     k_get_options, k_reading_flags, 1},
    {"yaml", run_yaml, "[FILE...]", "Write the documents of each FILE as YAML again",
     "Merge keys (<<) are kept as written unless --merge is given; duplicate keys are errors.",
     k_yaml_options, ZARNEL_PARSE_UNIQUE_KEYS, 0},
    {"json", run_json, "[FILE...]", "Write the documents of each FILE as JSON, one JSON text per document",
     "Aliases are written as their targets' values. Merge keys are applied and duplicate keys are\n"
     "errors by default.",
     k_json_options, k_reading_flags, 0},
    {"cbor", run_cbor, "[FILE...]", "Write the documents of each FILE as a CBOR sequence, one item per document",
     "Scalars become integers, floats, true, false and null by their tags; other scalars text strings,\n"
     "!!binary ones byte strings. Aliases, tags other than !!binary or CBOR tag numbers, and keys\n"
     "repeated in a mapping cannot be written. Standard output must not be a terminal.",
     k_cbor_options, k_reading_flags, 0},
    {"from-cbor", run_from_cbor, "[FILE...]", "Write the CBOR items of each FILE as YAML documents, or as JSON",
     "FILE holds one CBOR item or a sequence of them. Arrays and maps are written in flow style; byte\n"
     "strings as !!binary base64 text; CBOR tags as tags of their numbers.",
     k_from_cbor_options, 0, 0},
};
// Worked out from the array, so a new entry is counted without a change here.
const std::size_t k_tool_command_count = sizeof k_tool_commands / sizeof k_tool_commands[0];
