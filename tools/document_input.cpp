#include "document_input.h"

#include "error_report.h"
#include "input_file.h"

bool read_named_input(const char *path, std::string &text) {
  std::string why;
  if (read_input(path, text, why)) return true;
  report_failure(input_display_name(path), why.c_str());
  return false;
}

bool load_document(const char *path, const tool_settings &settings, loaded_document &out) {
  if (!read_named_input(path, out.text)) return false;
  int status = ZARNEL_OK;
  out.doc = zarnel_parse_ex(out.text.data(), out.text.size(), &settings.parse, &status);
  if (out.doc == nullptr && status != ZARNEL_OK) {
    report_parse_error(input_display_name(path), out.text, status);
    return false;
  }
  return true;
}
