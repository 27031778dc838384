// Input of the commands: the files named on the command line, read whole.
#ifndef VOZAREZAZ_TOOLS_DOCUMENT_INPUT_H
#define VOZAREZAZ_TOOLS_DOCUMENT_INPUT_H

#include <cstddef>
#include <string>
#include <vector>

#include <vozarezaz.h>

#include "options.h"
#include "tool.h"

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

// Reads path ("-": standard input) into text; on failure prints why and
// returns false.
bool read_named_input(const char *path, std::string &text);

// Reads path and parses it with the settings' parse options into out. On
// failure prints why on standard error (a parse error with its position and
// the line it points at) and returns false.
bool load_document(const char *path, const tool_settings &settings, loaded_document &out);

// The same, but a text that is strict JSON is read by the JSON reader when the
// parse options are the defaults (the YAML reader refuses some strict JSON,
// such as keys over 1024 bytes or DEL in strings, and reads U+2028 and
// U+2029 inside strings as line breaks).
bool load_document_json_first(const char *path, const tool_settings &settings, loaded_document &out);

// Runs one(path) on paths[first, end) in turn, each file whatever became of
// the one before; TOOL_EXIT_FAILED when one(path) was false for any.
template <class Handler>
int for_each_input(const std::vector<const char *> &paths, std::size_t first, Handler one) {
  bool failed = false;
  for (std::size_t i = first; i < paths.size(); ++i)
    if (!one(paths[i])) failed = true;
  return failed ? TOOL_EXIT_FAILED : TOOL_EXIT_OK;
}

#endif
