// Whole-file input for the subcommands.
#ifndef VOZAREZAZ_TOOLS_INPUT_FILE_H
#define VOZAREZAZ_TOOLS_INPUT_FILE_H

#include <string>

// Reads all of path ("-": standard input) into text. On failure returns false
// with a reason (the system's message) in error.
bool read_input(const char *path, std::string &text, std::string &error);

// How messages name the input: the path, or "<stdin>" for "-".
const char *input_display_name(const char *path);

#endif
