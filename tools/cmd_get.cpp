// vozarezaz get [OPTIONS] PATH [FILE...]: the node at PATH of every document,
// as YAML, as JSON or as a scalar's bare text.
#include <cstdio>
#include <memory>
#include <string>

#include <vozarezaz.h>

#include "document_input.h"
#include "error_report.h"
#include "input_file.h"
#include "node_copy.h"
#include "node_path.h"
#include "tool.h"

namespace {

struct document_deleter {
  void operator()(zarnel_document *doc) const { zarnel_document_free(doc); }
};
using document_ptr = std::unique_ptr<zarnel_document, document_deleter>;

// Collects the nodes found; YAML and JSON are written once at the end, where
// the emitter separates the documents.
struct get_run {
  const tool_settings &settings;
  const char *path_text;
  // A reference to run_get's local vector, so a get_run must not outlive that call.
  const std::vector<path_step> &steps;
  // Starts with no documents and gains one per match for YAML and JSON. With --raw it stays empty,
  // because write_raw prints straight away.
  document_ptr found;
};

bool write_raw(const char *name, const zarnel_node *node) {
  if (zarnel_node_kind(node) != ZARNEL_NODE_SCALAR) {
    report_failure(name, "--raw writes scalars only, and the node at the path is a collection");
    return false;
  }
  size_t len = 0;
  const char *text = zarnel_node_value(node, &len);
  // An empty scalar skips fwrite, so its text pointer is not used, but still gives a blank line:
  // one line break ends each node's text.
  if ((len != 0 && std::fwrite(text, 1, len, stdout) != len) || std::fputc('\n', stdout) == EOF) {
    report_failure(name, "cannot write to standard output");
    return false;
  }
  return true;
}

// Handles one document; index counts from 0 but messages count from 1, so index 1 of 3 is reported
// as "in document 2". With a single document the position is left out.
bool get_from_document(get_run &run, const char *name, zarnel_document *doc, size_t index, size_t count) {
  std::string why;
  const zarnel_node *node = find_node(zarnel_document_root(doc, index), run.steps, why);
  if (node == nullptr) {
    const std::string where = count > 1 ? " in document " + std::to_string(index + 1) : "";
    const std::string message = "path not found" + where + ": " + run.path_text + " (" + why + ")";
    report_failure(name, message.c_str());
    return false;
  }
  if (run.settings.format == get_format::raw) return write_raw(name, node);
  // The node belongs to the file's document, which get_from_file holds only while it runs. The
  // copy lives in found until write_found has serialized it.
  if (copy_node_as_root(run.found.get(), node) == ZARNEL_OK) return true;
  std::fprintf(stderr, "vozarezaz: %s: cannot copy the node at %s: %s\n", name, run.path_text,
               last_error_text());
  return false;
}

bool get_from_file(get_run &run, const char *path) {
  loaded_document input;
  if (!load_document(path, run.settings, input)) return false;
  const char *name = input_display_name(path);
  const size_t count = zarnel_document_count(input.doc);
  // An input without documents counts as a miss, whereas the cbor, json and yaml commands accept
  // it and write nothing.
  if (count == 0) {
    const std::string message = std::string("path not found: ") + run.path_text + " (no documents)";
    report_failure(name, message.c_str());
    return false;
  }
  bool all_found = true;
  // Goes on after a miss. If only documents 1 and 3 of three hold the path, both are output,
  // document 2 is reported, and the file still counts as failed.
  for (size_t i = 0; i < count; ++i)
    if (!get_from_document(run, name, input.doc, i, count)) all_found = false;
  return all_found;
}

bool write_found(const get_run &run) {
  // Nothing to write is no error here: either --raw has printed already or the misses have been
  // reported file by file.
  if (zarnel_document_count(run.found.get()) == 0) return true;
  size_t len = 0;
  char *text = run.settings.format == get_format::json
                   ? zarnel_serialize_json_ex(run.found.get(), &len, 0)
                   : zarnel_serialize_ex(run.found.get(), &run.settings.emit, &len);
  if (text == nullptr) {
    std::fprintf(stderr, "vozarezaz get: cannot write the nodes found: %s\n", last_error_text());
    return false;
  }
  const bool written = std::fwrite(text, 1, len, stdout) == len;
  zarnel_free(text);
  if (written) return true;
  std::fprintf(stderr, "vozarezaz get: cannot write to standard output\n");
  return false;
}

}  // namespace

int run_get(const tool_settings &settings, const std::vector<const char *> &operands) {
  // operands[0] exists because this command's table entry asks for one leading operand, and
  // read_command_line refuses a shorter list.
  const char *path_text = operands[0];
  std::vector<path_step> steps;
  std::string why;
  // The path is parsed before any input is read, so a malformed one is a usage error and not a
  // failure of some file.
  if (!parse_node_path(path_text, steps, why)) {
    std::fprintf(stderr, "vozarezaz get: '%s' is no path: %s\n", path_text, why.c_str());
    return TOOL_EXIT_USAGE;
  }
  get_run run{settings, path_text, steps, document_ptr(zarnel_document_new())};
  if (run.found == nullptr) {
    std::fprintf(stderr, "vozarezaz get: out of memory\n");
    return TOOL_EXIT_FAILED;
  }
  // The 1 skips the path operand, leaving the files.
  int result = for_each_input(operands, 1, [&](const char *path) { return get_from_file(run, path); });
  // Runs even when some files failed, so the nodes that were found still come out. The flush also
  // covers write_raw, which does not flush itself. result is only ever changed to a failure, never
  // back to success.
  if (!write_found(run) || std::fflush(stdout) != 0) result = TOOL_EXIT_FAILED;
  return result;
}
