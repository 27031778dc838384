// Comments kept on arbitrary text: keeping them changes neither the parse's
// outcome nor the document, and on ASCII text every comment the engine
// reads is kept once, each place holding the lines its grammar allows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/engine_comments.h"
#include "vozarezaz.h"

namespace {

std::string serialized(zarnel_document *doc) {
  size_t len = 0;
  char *out = zarnel_serialize(doc, &len);
  std::string text = out ? std::string(out, len) : "(failed)";
  zarnel_free(out);
  return text;
}

// A place's text: a line comment is one line from '#'; the others whole
// lines, each empty or from '#'.
void check_place(int place, const char *text, size_t len, std::vector<std::string> *lines) {
  if (!len) __builtin_trap();
  if (place == ZARNEL_COMMENT_LINE) {
    if (text[0] != '#' || std::string(text, len).find('\n') != std::string::npos) __builtin_trap();
    lines->emplace_back(text, len);
    return;
  }
  if (text[len - 1] != '\n') __builtin_trap();
  for (size_t i = 0; i < len;) {
    const size_t end = std::string(text, len).find('\n', i);
    if (end > i) {
      if (text[i] != '#') __builtin_trap();
      lines->emplace_back(text + i, end - i);
    }
    i = end + 1;
  }
}

void kept(zarnel_node *n, std::vector<std::string> *lines, int depth) {
  if (!n || depth > 1100) __builtin_trap();
  for (int place = ZARNEL_COMMENT_HEAD; place <= ZARNEL_COMMENT_DOCUMENT_END; ++place) {
    size_t len = 0;
    const char *c = zarnel_node_comment(n, place, &len);
    if (c) check_place(place, c, len, lines);
  }
  const int kind = zarnel_node_kind(n);
  if (kind != ZARNEL_NODE_SEQUENCE && kind != ZARNEL_NODE_MAPPING) return;
  std::vector<zarnel_node *> kids(zarnel_node_children(n, nullptr, 0));
  zarnel_node_children(n, kids.data(), kids.size());
  for (zarnel_node *k : kids) kept(k, lines, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *text = reinterpret_cast<const char *>(data);
  zarnel_parse_options with{};
  with.flags = ZARNEL_PARSE_COMMENTS;
  int plain_status = 0, kept_status = 0;
  zarnel_document *plain = zarnel_parse(text, size, &plain_status);
  zarnel_document *doc = zarnel_parse_ex(text, size, &with, &kept_status);
  if (plain_status != kept_status || (plain == nullptr) != (doc == nullptr)) __builtin_trap();
  if (doc) {
    if (serialized(plain) != serialized(doc)) __builtin_trap();
    std::vector<std::string> lines;
    for (size_t i = 0; i < zarnel_document_count(doc); ++i) kept(zarnel_document_root(doc, i), &lines, 0);
    const bool ascii = std::all_of(data, data + size, [](uint8_t c) { return c && c < 0x80; });
    if (ascii) {
      std::vector<std::string> expected = engine_comments(text, size);
      std::sort(expected.begin(), expected.end());
      std::sort(lines.begin(), lines.end());
      if (expected != lines) __builtin_trap();
    }
  }
  zarnel_document_free(plain);
  zarnel_document_free(doc);
  return 0;
}
