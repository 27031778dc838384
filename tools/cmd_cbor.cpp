// vozarezaz cbor [OPTIONS] [FILE...]: the documents of each file as a CBOR
// sequence, one item per document, on standard output.
#include <unistd.h>

#include <cstdio>

#include <vozarezaz.h>

#include "document_input.h"
#include "error_report.h"
#include "input_file.h"
#include "tool.h"

namespace {

// Encodes the whole file in memory before writing, so a file that fails to load or encode puts
// nothing on standard output. Each false return comes after its reason has been printed.
bool write_cbor(const char *path, const tool_settings &settings) {
  loaded_document input;
  if (!load_document(path, settings, input)) return false;
  if (input.doc == nullptr) return true;  // no documents, no items
  const char *name = input_display_name(path);
  // The encoder has its own flag set, so the emitter's sort bit is translated, not passed through.
  const unsigned flags = settings.emit.flags & ZARNEL_EMIT_SORT_KEYS ? ZARNEL_CBOR_SORT_KEYS : 0;
  size_t len = 0;
  uint8_t *bytes = zarnel_cbor_encode_sequence(&input.doc, 1, flags, &len);
  if (bytes == nullptr) {
    std::fprintf(stderr, "vozarezaz: %s: cannot write as CBOR: %s\n", name, last_error_text());
    return false;
  }
  const bool written = std::fwrite(bytes, 1, len, stdout) == len;
  zarnel_free(bytes);
  // fwrite may only fill stdio's buffer; the flush makes a full disk or closed pipe show up while
  // this file's name is still at hand.
  if (!written || std::fflush(stdout) != 0) {
    report_failure(name, "cannot write the CBOR to standard output");
    return false;
  }
  return true;
}

}  // namespace

int run_cbor(const tool_settings &settings, const std::vector<const char *> &files) {
  if (isatty(STDOUT_FILENO)) {
    std::fprintf(stderr,
                 "vozarezaz: cbor: standard output is a terminal, which binary output would garble;\n"
                 "redirect it to a file or a pipe, for example: vozarezaz cbor FILE > FILE.cbor\n");
    return TOOL_EXIT_FAILED;
  }
  return for_each_input(files, 0, [&](const char *path) { return write_cbor(path, settings); });
}
