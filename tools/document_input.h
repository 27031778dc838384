// Input of the subcommands that work on whole documents.
#ifndef VOZAREZAZ_TOOLS_DOCUMENT_INPUT_H
#define VOZAREZAZ_TOOLS_DOCUMENT_INPUT_H

#include <string>

#include <vozarezaz.h>

// A parsed input; doc is null for a stream of no documents. The document may
// point into text, so both live and die together.
struct loaded_document {
  std::string text;
  zarnel_document *doc = nullptr;

  loaded_document() = default;
  loaded_document(const loaded_document &) = delete;
  loaded_document &operator=(const loaded_document &) = delete;
  ~loaded_document() { zarnel_document_free(doc); }
};

// Reads path ("-": standard input) and parses it into out. On failure prints
// why on standard error (with the position of a parse error) and returns false.
bool load_document(const char *path, loaded_document &out);

// Takes arg, which is no option the command knows, as its FILE. Prints why
// and returns false for an unknown option or a second FILE; "-" is a FILE.
bool take_file_argument(const char *command, const char *arg, const char *&path);

// Prints why and returns false when a command got no FILE.
bool have_file_argument(const char *command, const char *path);

// The calling thread's last error message, or a stand-in when it has none.
const char *last_error_text();

// NAME:LINE:COLUMN: error: MESSAGE, or NAME: error: MESSAGE when the failure
// has no position, from the calling thread's last error.
void report_parse_error(const char *name, int status);

#endif
