// Writing out whatever parses. The first byte chooses the YAML options: bit 0
// canonical, bit 1 a start marker before every document, bits 2-7 a line
// width (0: the default); the input's length chooses the layout flags (bit 0
// block style, bit 1 scalars folded at the width), so that the seeds keep
// their meaning; bit 2 sorts the keys of the JSON written. The YAML written must parse back to the same tree
// and then be written again byte for byte; the caller-buffer and streaming
// writers must give the same bytes; the JSON written must be one valid JSON
// text per document, unless aliases make it impossible or too large. Every
// collection of both trees must agree with its counts. No output may grow
// faster than the input, but for what aliases add.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "event_checks.h"
#include "vozarezaz.h"

namespace {

constexpr int k_json_depth_limit = 255;  // deepest nesting zrn_json_document accepts

struct text_view {
  const char *data;
  size_t len;

  bool operator==(const text_view &other) const {
    return len == other.len && (len == 0 || std::memcmp(data, other.data, len) == 0);
  }
};

text_view value_of(const zarnel_node *node) {
  text_view v{nullptr, 0};
  v.data = zarnel_node_value(node, &v.len);
  return v;
}

text_view tag_of(const zarnel_node *node) {
  text_view v{nullptr, 0};
  v.data = zarnel_node_tag(node, &v.len);
  return v;
}

text_view anchor_of(const zarnel_node *node) {
  text_view v{nullptr, 0};
  v.data = zarnel_node_anchor(node, &v.len);
  return v;
}

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// Canonical output rewrites scalars by their resolved type, so only the value
// they stand for has to survive.
bool same_canonical_scalar(const zarnel_node *a, const zarnel_node *b) {
  if (tag_of(a).len != 0) return value_of(a) == value_of(b);
  switch (zarnel_node_tag_id(a)) {
    case ZARNEL_TAG_INT: {
      int64_t x = 0, y = 0;
      if (zarnel_node_int(a, &x) != ZARNEL_OK) return value_of(a) == value_of(b);
      return zarnel_node_int(b, &y) == ZARNEL_OK && x == y;
    }
    case ZARNEL_TAG_FLOAT: {
      double x = 0, y = 0;
      if (zarnel_node_float(a, &x) != ZARNEL_OK) return value_of(a) == value_of(b);
      return zarnel_node_float(b, &y) == ZARNEL_OK && (x == y || (x != x && y != y));
    }
    case ZARNEL_TAG_BOOL: {
      int x = 0, y = 0;
      return zarnel_node_bool(a, &x) == ZARNEL_OK && zarnel_node_bool(b, &y) == ZARNEL_OK && x == y;
    }
    case ZARNEL_TAG_NULL:
      return true;
    default:
      return value_of(a) == value_of(b);
  }
}

// Compares a tree with its re-read copy, node by node in document order.
class tree_comparer {
 public:
  explicit tree_comparer(bool canonical) : canonical_(canonical) {}

  void compare(const zarnel_node *a, const zarnel_node *b) {
    require(a != nullptr && b != nullptr);
    check_children(a);
    check_children(b);
    const int kind = zarnel_node_kind(a);
    require(kind == zarnel_node_kind(b));
    require(zarnel_node_tag_id(a) == zarnel_node_tag_id(b));
    require(tag_of(a) == tag_of(b));
    // Canonical output renumbers anchors; elsewhere names are kept.
    if (canonical_)
      require((anchor_of(a).len == 0) == (anchor_of(b).len == 0));
    else
      require(anchor_of(a) == anchor_of(b));
    twin_[zarnel_node_id(a)] = zarnel_node_id(b);
    switch (kind) {
      case ZARNEL_NODE_SCALAR:
        require(canonical_ ? same_canonical_scalar(a, b) : value_of(a) == value_of(b));
        break;
      case ZARNEL_NODE_ALIAS: {
        // Both aliases must refer to the same node of the tree: its twin.
        const auto twin = twin_.find(zarnel_node_id(zarnel_node_alias_target(a)));
        require(twin != twin_.end() && twin->second == zarnel_node_id(zarnel_node_alias_target(b)));
        break;
      }
      case ZARNEL_NODE_SEQUENCE: {
        const size_t n = zarnel_node_seq_count(a);
        require(n == zarnel_node_seq_count(b));
        for (size_t i = 0; i < n; ++i) compare(zarnel_node_seq_at(a, i), zarnel_node_seq_at(b, i));
        break;
      }
      case ZARNEL_NODE_MAPPING: {
        const size_t n = zarnel_node_map_count(a);
        require(n == zarnel_node_map_count(b));
        for (size_t i = 0; i < n; ++i) {
          zarnel_node *ka = nullptr, *va = nullptr, *kb = nullptr, *vb = nullptr;
          require(zarnel_node_map_at(a, i, &ka, &va) == 0 && zarnel_node_map_at(b, i, &kb, &vb) == 0);
          compare(ka, kb);
          compare(va, vb);
        }
        break;
      }
      default:
        __builtin_trap();
    }
  }

 private:
  bool canonical_;
  std::unordered_map<uint32_t, uint32_t> twin_;  // node id in the first tree -> in the second
};

// Nesting of a document written as JSON, where aliases stand for their
// targets: the deepest chain of collections, or -1 when an alias refers to a
// node that contains it (no finite JSON text exists then).
class json_shape {
 public:
  int depth(const zarnel_node *node) {
    const uint32_t id = zarnel_node_id(node);
    const auto known = depth_.find(id);
    if (known != depth_.end()) return known->second;
    depth_[id] = -1;  // in progress: meeting it again is a cycle
    int deepest = 0;
    switch (zarnel_node_kind(node)) {
      case ZARNEL_NODE_ALIAS:
        has_alias_ = true;
        deepest = depth(zarnel_node_alias_target(node));
        break;
      case ZARNEL_NODE_SEQUENCE:
        deepest = 1;
        for (size_t i = 0, n = zarnel_node_seq_count(node); i < n && deepest > 0; ++i)
          deepest = deeper(deepest, depth(zarnel_node_seq_at(node, i)));
        break;
      case ZARNEL_NODE_MAPPING:
        deepest = 1;
        for (size_t i = 0, n = zarnel_node_map_count(node); i < n && deepest > 0; ++i) {
          zarnel_node *key = nullptr, *value = nullptr;
          require(zarnel_node_map_at(node, i, &key, &value) == 0);
          deepest = deeper(deeper(deepest, depth(key)), depth(value));
        }
        break;
      default:
        break;
    }
    depth_[id] = deepest;
    return deepest;
  }

  bool has_alias() const { return has_alias_; }

 private:
  // The depth of a collection so far, given one more child's depth.
  static int deeper(int so_far, int child) {
    if (so_far < 0 || child < 0) return -1;
    return child + 1 > so_far ? child + 1 : so_far;
  }

  std::unordered_map<uint32_t, int> depth_;
  bool has_alias_ = false;
};

}  // namespace
namespace {

struct owned_text {
  char *data = nullptr;
  size_t len = 0;

  owned_text() = default;
  owned_text(const owned_text &) = delete;
  owned_text &operator=(const owned_text &) = delete;
  ~owned_text() { zarnel_free(data); }
};

struct parsed {
  zarnel_document *doc = nullptr;

  parsed() = default;
  parsed(const parsed &) = delete;
  parsed &operator=(const parsed &) = delete;
  ~parsed() { zarnel_document_free(doc); }
};

int collect(void *user, const char *bytes, size_t len) {
  static_cast<std::string *>(user)->append(bytes, len);
  return 0;
}

int stop_at_once(void *user, const char *, size_t) {
  ++*static_cast<int *>(user);
  return 1;
}

// The other writers must give exactly the text of zarnel_serialize_ex.
void check_other_writers(zarnel_document *doc, const zarnel_emit_options &options, const owned_text &yaml) {
  require(zarnel_serialize_into_ex(doc, &options, nullptr, 0) == yaml.len);
  std::string buffer(yaml.len + 1, '\xff');
  // One byte short of the zero: the length comes back, nothing is stored.
  require(zarnel_serialize_into_ex(doc, &options, buffer.data(), yaml.len) == yaml.len);
  require(buffer.find_first_not_of('\xff') == std::string::npos);
  require(zarnel_serialize_into_ex(doc, &options, buffer.data(), buffer.size()) == yaml.len);
  require(std::memcmp(buffer.data(), yaml.data, yaml.len) == 0 && buffer[yaml.len] == '\0');

  std::string streamed;
  require(zarnel_serialize_stream(doc, &options, collect, &streamed) == yaml.len);
  require(streamed.size() == yaml.len && std::memcmp(streamed.data(), yaml.data, yaml.len) == 0);
  int calls = 0;
  require(zarnel_serialize_stream(doc, &options, stop_at_once, &calls) == 0);
  require(calls == 1);
}

// Bytes any output may take per input byte, aliases aside: a node is
// written once, normalized or escaped (twice inside a collection key), and
// a wrapped flow line adds fewer blanks than the width.
constexpr size_t k_bytes_per_input_byte = 32;
// A small alias budget keeps blow-ups quick to refuse.
constexpr uint64_t k_fuzz_alias_budget = uint64_t{1} << 20;

size_t output_bound(size_t input_len, size_t width) {
  return (k_bytes_per_input_byte + width) * input_len + 64;
}

// One JSON text per document, each on its own line (the last line break is optional).
void check_json(zarnel_document *doc, int compact, size_t input_len) {
  json_shape shape;
  const size_t documents = zarnel_document_count(doc);
  std::vector<int> depths(documents);
  bool cyclic = false;
  for (size_t d = 0; d < documents; ++d) {
    depths[d] = shape.depth(zarnel_document_root(doc, d));
    cyclic = cyclic || depths[d] < 0;
  }
  owned_text json;
  zarnel_emit_options options{};
  options.size = sizeof options;
  options.alias_budget = k_fuzz_alias_budget;
  options.flags = input_len & 4 ? ZARNEL_EMIT_SORT_KEYS : 0u;
  json.data = zarnel_serialize_json_opts(doc, &options, &json.len, compact);
  if (json.data == nullptr) {
    // Only aliases can make JSON output fail: by a cycle or by its size.
    require(shape.has_alias());
    return;
  }
  require(!cyclic);
  require(json.len <= output_bound(input_len, 0) + (shape.has_alias() ? k_fuzz_alias_budget : 0));
  size_t line_start = 0;
  size_t d = 0;
  while (line_start < json.len) {
    const char *end =
        static_cast<const char *>(std::memchr(json.data + line_start, '\n', json.len - line_start));
    const size_t line_end = end != nullptr ? static_cast<size_t>(end - json.data) : json.len;
    require(d < documents);
    if (depths[d] <= k_json_depth_limit)
      require(zrn_json_document(json.data + line_start, line_end - line_start, nullptr) == 1);
    ++d;
    line_start = line_end + 1;
  }
  require(d == documents);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  zarnel_emit_options options{};
  options.size = sizeof options;
  options.canonical = data[0] & 1u;
  options.explicit_start = (data[0] >> 1) & 1u;
  options.width = data[0] >> 2;
  options.flags = (size & 1 ? ZARNEL_EMIT_BLOCK : 0u) | (size & 2 ? ZARNEL_EMIT_WRAP_SCALARS : 0u);

  parsed first;
  int status = -1;
  first.doc = zarnel_parse(reinterpret_cast<const char *>(data + 1), size - 1, &status);
  if (first.doc == nullptr) return 0;

  owned_text yaml;
  yaml.data = zarnel_serialize_ex(first.doc, &options, &yaml.len);
  require(yaml.data != nullptr && std::strlen(yaml.data) == yaml.len);
  // A line takes the indentation of its depth (nested block collections and
  // explicit keys, and every line of a flow collection in block style),
  // which the nesting limit bounds.
  const size_t indent = 2 * 1000 + 2;
  require(yaml.len <= output_bound(size, (options.width > 0 ? static_cast<size_t>(options.width) : 80) + indent));
  check_other_writers(first.doc, options, yaml);

  parsed second;
  second.doc = zarnel_parse(yaml.data, yaml.len, &status);
  require(second.doc != nullptr && status == ZARNEL_OK);
  const size_t documents = zarnel_document_count(first.doc);
  require(zarnel_document_count(second.doc) == documents);
  tree_comparer comparer(options.canonical != 0);
  for (size_t d = 0; d < documents; ++d)
    comparer.compare(zarnel_document_root(first.doc, d), zarnel_document_root(second.doc, d));

  owned_text again;
  again.data = zarnel_serialize_ex(second.doc, &options, &again.len);
  require(again.data != nullptr && again.len == yaml.len &&
          std::memcmp(again.data, yaml.data, yaml.len) == 0);

  check_json(first.doc, 0, size);
  check_json(first.doc, 1, size);
  return 0;
}
