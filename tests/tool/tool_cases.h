// Cases of the command-line tool kept as text: arguments, standard input and
// the expected output, messages and exit code.
#ifndef VOZAREZAZ_TESTS_TOOL_TOOL_CASES_H
#define VOZAREZAZ_TESTS_TOOL_TOOL_CASES_H

#include <filesystem>
#include <string>
#include <vector>

// How a section's text is held against what the tool wrote.
enum class text_match {
  exact,     // the output is the text
  contains,  // every line of the text appears in the output
  lacks,     // no line of the text appears in the output
};

struct expected_text {
  bool given = false;  // a missing section means: nothing written
  text_match match = text_match::exact;
  std::string text;
};

struct tool_case {
  std::string name;  // file stem and title, as a test name
  std::string title;
  std::string source;  // file:line of the case's header, for messages
  std::vector<std::string> args;
  std::vector<std::string> env;  // NAME=VALUE, set in the tool's environment
  bool stderr_tty = false;       // the tool's standard error is a terminal
  bool stdout_tty = false;       // its standard output is
  int exit_code = 0;
  std::string stdin_text;
  expected_text out;
  expected_text err;
};

// Every case of the *.cases files under dir, in the order of the files' names.
// A file holds cases one after another:
//   === title
//   args: get '."a.b"' config.yaml    (blank-separated, '...' quotes)
//   exit: 1
//   env: NO_COLOR=1                    (any number; optional)
//   tty: stderr                        (or stdout; optional)
//   >>> stdin                          (then the text; "noeol" drops its last line break)
//   <<< stdout                         (or stderr; "contains" or "lacks" checks lines, not the whole)
// Binary stdin and stdout are given as hex digits (blanks and breaks between
// them ignored) with the mode "hex".
// A section runs to the next line starting "=== ", ">>> " or "<<< ".
std::vector<tool_case> load_tool_cases(const std::filesystem::path &dir);

#endif
