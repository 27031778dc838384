// A document's YAML or JSON output as a string, "(failed)" when there is none.
#pragma once

#include <string>

#include <vozarezaz.h>

inline std::string serialized(zarnel_document *doc, bool json) {
  size_t len = 0;
  char *out = json ? zarnel_serialize_json(doc, &len) : zarnel_serialize(doc, &len);
  std::string text = out ? std::string(out, len) : "(failed)";
  zarnel_free(out);
  return text;
}
