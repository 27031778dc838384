// A document parsed from a text for the query tests, freed with the object.
#pragma once

#include <cstring>
#include <string>

#include "vozarezaz.h"

class parsed {
 public:
  explicit parsed(const std::string &text, uint32_t schema = ZARNEL_SCHEMA_CORE12, uint32_t flags = 0)
      : text_(text) {
    zarnel_parse_options options{schema, 0, flags};
    doc_ = zarnel_parse_ex(text_.data(), text_.size(), &options, &status_);
  }
  ~parsed() { zarnel_document_free(doc_); }
  parsed(const parsed &) = delete;
  parsed &operator=(const parsed &) = delete;
  zarnel_node *root() const { return zarnel_document_root(doc_, 0); }
  zarnel_node *get(const char *key) const { return zarnel_node_map_get(root(), key, std::strlen(key)); }
  zarnel_document *doc() const { return doc_; }

 private:
  std::string text_;
  int status_ = -1;
  zarnel_document *doc_ = nullptr;
};

// A scalar's text or an alias's name; "(null)" for other nodes.
inline std::string value_of(const zarnel_node *node) {
  size_t len = 0;
  const char *p = zarnel_node_value(node, &len);
  return p ? std::string(p, len) : "(null)";
}
