// Parsing into a document on arbitrary text. The first byte chooses the
// schema, the nesting limit and the parse flags; the whole tree is then
// walked through the public queries, touching every byte of every text, and
// every scalar key is looked up again by its text; every collection's
// children must agree with its counts, every node parsed with positions has
// one, a merged document is written as YAML that reads back, and a document
// built without flags under the core schema from UTF-8 text that the push
// parser reads alike must hold one node for each node event it delivers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "event_checks.h"
#include "vozarezaz.h"

namespace {

unsigned g_checksum;
bool g_positions;

void touch(const char *p, size_t n) {
  if (n && !p) __builtin_trap();
  for (size_t i = 0; i < n; ++i) g_checksum += static_cast<unsigned char>(p[i]);
}

// Nodes of the tree below node, itself included; an alias counts once.
size_t walk(const zarnel_node *node, int depth) {
  if (!node) __builtin_trap();
  size_t nodes = 1;
  if (depth > 1100) __builtin_trap();  // deeper than any limit allows
  check_children(node);
  unsigned line = 0, column = 0;
  const int marked = zarnel_node_mark(node, &line, &column);
  if (g_positions ? marked != ZARNEL_OK || !line || !column : marked != ZARNEL_ERR_UNSUPPORTED)
    __builtin_trap();
  size_t len = 0;
  touch(zarnel_node_value(node, &len), len);
  touch(zarnel_node_tag(node, &len), len);
  touch(zarnel_node_anchor(node, &len), len);
  int64_t i;
  double f;
  int b;
  g_checksum +=
      static_cast<unsigned>(zarnel_node_int(node, &i) + zarnel_node_float(node, &f) +
                            zarnel_node_bool(node, &b) + zarnel_node_style(node) + zarnel_node_tag_id(node));
  switch (zarnel_node_kind(node)) {
    case ZARNEL_NODE_SEQUENCE:
      for (size_t k = 0, n = zarnel_node_seq_count(node); k < n; ++k)
        nodes += walk(zarnel_node_seq_at(node, k), depth + 1);
      break;
    case ZARNEL_NODE_MAPPING:
      for (size_t k = 0, n = zarnel_node_map_count(node); k < n; ++k) {
        zarnel_node *key = nullptr, *value = nullptr;
        if (zarnel_node_map_at(node, k, &key, &value) != 0) __builtin_trap();
        nodes += walk(key, depth + 1);
        nodes += walk(value, depth + 1);
        if (zarnel_node_kind(key) == ZARNEL_NODE_SCALAR) {
          const char *text = zarnel_node_value(key, &len);
          if (!zarnel_node_map_get(node, text, len)) __builtin_trap();
        }
      }
      break;
    case ZARNEL_NODE_ALIAS:
      // Targets are walked where they stand; an alias must have one.
      if (!zarnel_node_alias_target(node)) __builtin_trap();
      break;
    default:
      break;
  }
  return nodes;
}

// Text that the document parser takes as it stands: no byte-order mark to
// drop and no NUL byte to choose another encoding by.
bool read_alike(const char *text, size_t len) {
  static const char k_bom[] = "\xEF\xBB\xBF";
  if (std::memchr(text, '\0', len)) return false;
  for (size_t i = 0; i + 3 <= len; ++i)
    if (std::memcmp(text + i, k_bom, 3) == 0) return false;
  return !(len >= 2 &&
           (static_cast<unsigned char>(text[0]) == 0xFE || static_cast<unsigned char>(text[0]) == 0xFF));
}

size_t pushed_nodes(const char *text, size_t len) {
  event_checker checker;
  auto take = [](void *user, const zarnel_event *ev) {
    static_cast<event_checker *>(user)->take(ev->kind);
    return 0;
  };
  if (zarnel_push_parse(text, len, take, &checker) != ZARNEL_OK) __builtin_trap();
  checker.finish(true);
  return checker.nodes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const unsigned choice = data[0];
  zarnel_parse_options options{};
  options.schema = (choice & 1) ? ZARNEL_SCHEMA_COMPAT11 : ZARNEL_SCHEMA_CORE12;
  options.max_depth = (choice & 0x80) ? 0 : static_cast<int32_t>(1 + ((choice >> 1) & 0x0F));
  if (choice & 0x20) options.flags |= ZARNEL_PARSE_MERGE_KEYS | ZARNEL_PARSE_POSITIONS;
  if (choice & 0x40) options.flags |= ZARNEL_PARSE_UNIQUE_KEYS;
  g_positions = (options.flags & ZARNEL_PARSE_POSITIONS) != 0;
  int status = -1;
  const char *text = reinterpret_cast<const char *>(data + 1);
  zarnel_document *doc = zarnel_parse_ex(text, size - 1, &options, &status);
  if (doc && status != ZARNEL_OK) __builtin_trap();
  size_t nodes = 0;
  for (size_t d = 0, n = zarnel_document_count(doc); d < n; ++d)
    nodes += walk(zarnel_document_root(doc, d), 0);
  // The compatibility schema lets flow collections span lines that the push parser rejects.
  if (doc && options.schema == ZARNEL_SCHEMA_CORE12 && !options.flags && read_alike(text, size - 1) &&
      pushed_nodes(text, size - 1) != nodes)
    __builtin_trap();
  // A merged document is written and reads back with as many documents.
  if (doc && (options.flags & ZARNEL_PARSE_MERGE_KEYS)) {
    size_t len = 0;
    char *yaml = zarnel_serialize(doc, &len);
    if (!yaml) __builtin_trap();
    zarnel_document *again = zarnel_parse(yaml, len, &status);
    if (!again || zarnel_document_count(again) != zarnel_document_count(doc)) __builtin_trap();
    zarnel_document_free(again);
    zarnel_free(yaml);
  }
  zarnel_document_free(doc);
  return 0;
}
