// Small helpers of the emitter tests: documents that free themselves, and
// the serializer's output as strings.
#pragma once

#include <memory>
#include <string>

#include <vozarezaz.h>

struct doc_deleter {
  void operator()(zarnel_document *d) const { zarnel_document_free(d); }
};
using doc_ptr = std::unique_ptr<zarnel_document, doc_deleter>;

// A parsed document with the text it refers to, which must outlive it.
struct parsed_doc {
  std::unique_ptr<std::string> text;
  doc_ptr doc;  // destroyed before the text
  zarnel_document *get() const { return doc.get(); }
  explicit operator bool() const { return doc != nullptr; }
};

inline parsed_doc parse_yaml(const std::string &text, bool compat11 = false) {
  parsed_doc p{std::make_unique<std::string>(text), nullptr};
  zarnel_parse_options options{compat11 ? 1u : 0u, 0, 0};
  int status = 0;
  p.doc.reset(zarnel_parse_ex(p.text->data(), p.text->size(), &options, &status));
  return p;
}

inline zarnel_emit_options emit_options(bool canonical, bool explicit_start = false, int width = 0) {
  return zarnel_emit_options{sizeof(zarnel_emit_options), canonical ? 1u : 0u, width,
                             explicit_start ? 1u : 0u, 0, 0, 0};
}

// The text, or "(null)" when serializing failed.
inline std::string owned_text(char *text, size_t len) {
  if (!text) return "(null)";
  std::string s(text, len);
  zarnel_free(text);
  return s;
}

inline std::string to_yaml(zarnel_document *doc, const zarnel_emit_options *options = nullptr) {
  size_t len = 0;
  char *text = zarnel_serialize_ex(doc, options, &len);
  return owned_text(text, len);
}

inline std::string to_json(zarnel_document *doc, bool compact = false) {
  size_t len = 0;
  char *text = zarnel_serialize_json_ex(doc, &len, compact ? 1 : 0);
  return owned_text(text, len);
}
