// vozarezaz from-cbor [OPTIONS] [FILE...]: CBOR items (one, or a sequence)
// written as YAML documents, or as JSON texts one per line.
#include <cstdio>
#include <string>

#include <vozarezaz.h>

#include "document_input.h"
#include "error_report.h"
#include "input_file.h"
#include "tool.h"

namespace {

// State that write_items lends to the write_item calls of one file. wrote_before is a copy, so
// write_items has to carry its final value back for the next file.
struct item_writer {
  const tool_settings &settings;
  const char *name;
  bool wrote_before;  // a document was written already: YAML needs a --- before the next
  bool failed = false;
};

bool write_text(char *text, size_t len, const char *name) {
  const bool written = std::fwrite(text, 1, len, stdout) == len;
  zarnel_free(text);
  if (written && std::fflush(stdout) == 0) return true;
  report_failure(name, "cannot write to standard output");
  return false;
}

// Runs once per decoded item and owns doc, so each way out frees it. Returning 1 asks the decoder
// to stop, with failed set because the message has already been printed here.
int write_item(void *user, zarnel_document *doc, size_t index) {
  auto *w = static_cast<item_writer *>(user);
  size_t len = 0;
  char *text;
  if (w->settings.format == get_format::json) {
    text = zarnel_serialize_json_opts(doc, &w->settings.emit, &len, w->settings.compact ? 1 : 0);
  } else {
    // Works on a copy, so the --- forced for this item does not leak into the settings shared by
    // all files. With two items, the first follows the settings and the second gets the ---.
    zarnel_emit_options options = w->settings.emit;
    if (w->wrote_before) options.explicit_start = 1;
    text = zarnel_serialize_ex(doc, &options, &len);
  }
  if (text == nullptr) {
    std::fprintf(stderr, "vozarezaz: %s: item %zu: cannot write it: %s\n", w->name, index, last_error_text());
    zarnel_document_free(doc);
    w->failed = true;
    return 1;
  }
  zarnel_document_free(doc);
  // Set before the write is tried, since a failed write may still have put part of the document
  // out.
  w->wrote_before = true;
  if (write_text(text, len, w->name)) return 0;
  w->failed = true;
  return 1;
}

bool write_items(const char *path, const tool_settings &settings, bool &wrote_before) {
  std::string bytes;
  if (!read_named_input(path, bytes)) return false;
  const char *name = input_display_name(path);
  item_writer writer{settings, name, wrote_before};
  int status = ZARNEL_OK;
  zarnel_cbor_decode_sequence(bytes.data(), bytes.size(), 0, write_item, &writer, &status);
  // Copied back before status is looked at: if two items were written and the third is malformed,
  // a following file's first item still needs its ---.
  wrote_before = writer.wrote_before;
  if (status != ZARNEL_OK) {
    std::fprintf(stderr, "vozarezaz: %s: %s\n", name, last_error_text());
    return false;
  }
  return !writer.failed;
}

}  // namespace

int run_from_cbor(const tool_settings &settings, const std::vector<const char *> &files) {
  // Declared outside the lambda so that it outlives each file; reset per file, the last document
  // of one and the first of the next would run together.
  bool wrote_before = false;
  return for_each_input(files, 0, [&](const char *path) { return write_items(path, settings, wrote_before); });
}
