// The line of an input that an error points at, and a caret line under it.
#ifndef VOZAREZAZ_TOOLS_SOURCE_EXCERPT_H
#define VOZAREZAZ_TOOLS_SOURCE_EXCERPT_H

#include <string>
#include <string_view>

struct source_excerpt {
  std::string line;   // the input's line, cut around the column when long
  std::string caret;  // blanks (tabs under tabs) and '^' under the column
};

// The excerpt for a position (1-based line, 1-based byte column, as the
// library reports them) of a UTF-8 input; false when there is nothing to
// show: column 0, a line past the end or empty, a column past the line's end,
// or a line that is not well-formed UTF-8 (such as an input in UTF-16).
bool make_source_excerpt(std::string_view text, unsigned line, unsigned column, source_excerpt &out);

#endif
