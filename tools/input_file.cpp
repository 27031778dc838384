/*
 * Reads a whole file or standard input into a string, with "-" choosing the latter. Both go
 * through the same loop, and failures are returned as text, not printed.
 */
#include "input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool is_stdin(const char *path) {
  return std::strcmp(path, "-") == 0;
}

// Reads in chunks rather than by size so that pipes and devices work too.
bool read_stream(std::FILE *in, std::string &text) {
  char chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, in);
    text.append(chunk, got);
    // A short count means end of input or an error, which only ferror tells apart. Exactly 65536
    // bytes take a second pass that reads 0.
    if (got < sizeof chunk) return std::ferror(in) == 0;
  }
}

}  // namespace

bool read_input(const char *path, std::string &text, std::string &error) {
  text.clear();
  if (is_stdin(path)) {
    if (read_stream(stdin, text)) return true;
    error = std::strerror(errno);
    return false;
  }
  std::FILE *in = std::fopen(path, "rb");
  if (in == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const bool ok = read_stream(in, text);
  // The message is taken before fclose, which may change errno.
  if (!ok) error = std::strerror(errno);
  std::fclose(in);
  return ok;
}

const char *input_display_name(const char *path) {
  return is_stdin(path) ? "<stdin>" : path;
}
