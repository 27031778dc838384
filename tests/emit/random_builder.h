// Random builds and edits through the public interface, and the round-trip
// law they must keep: a document written in each mode reads back as the
// same graph and is written again byte for byte. Shared by the emitter tests
// and the edit fuzz target.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "emit_support.h"
#include "tree_compare.h"

// Written in each mode, read back, compared as graphs, and written again.
inline std::string round_trip_fault(zarnel_document *doc) {
  const zarnel_emit_options modes[] = {emit_options(false), emit_options(true), emit_options(false, true)};
  for (const zarnel_emit_options &mode : modes) {
    const std::string text = to_yaml(doc, &mode);
    if (zarnel_document_count(doc) == 0) {
      if (!text.empty()) return "text for an empty stream: " + text;
      continue;
    }
    parsed_doc back = parse_yaml(text);
    if (!back) return "does not read back: " + text;
    const tree_match how = mode.canonical ? tree_match::canonical : tree_match::exact;
    if (std::string d = graph_difference(doc, back.get(), how); !d.empty()) return d + " in\n" + text;
    if (to_yaml(back.get(), &mode) != text) return "written again differently:\n" + text + "\n" + to_yaml(back.get(), &mode);
  }
  return {};
}

// Builds and edits a document by choices drawn from next (any callable
// giving uint32_t), checks every call's status, and gives the first fault
// of the calls or of the round trip, or "".
template <class Next>
class random_builder {
 public:
  explicit random_builder(Next next) : next_(next) {}

  std::string run() {
    doc_.reset(zarnel_document_new());
    nodes_.clear();
    containers_.clear();
    // Most runs grow one document from a root made first; the rest start bare.
    if (pick(4)) {
      zarnel_node *root = pick(2) ? zarnel_node_new_mapping(doc_.get()) : zarnel_node_new_sequence(doc_.get());
      if (zarnel_document_set_root(doc_.get(), root) != ZARNEL_OK) return "set_root of a new collection";
      nodes_.push_back(root);
      containers_.push_back(root);
    }
    const int steps = 5 + pick(100);
    for (int i = 0; i < steps; ++i)
      if (std::string f = step(); !f.empty()) return f;
    return round_trip_fault(doc_.get());
  }

 private:
  Next next_;
  doc_ptr doc_;
  std::vector<zarnel_node *> nodes_;
  std::vector<zarnel_node *> containers_;
  bool ill_formed_ = false;  // of the last text()

  int pick(int n) { return static_cast<int>(next_() % static_cast<uint32_t>(n)); }
  // Mostly a collection, so that links are mostly made.
  zarnel_node *container() {
    if (containers_.empty() || !pick(4)) return any();
    return containers_[static_cast<size_t>(pick(static_cast<int>(containers_.size())))];
  }
  zarnel_node *any() { return nodes_.empty() ? nullptr : nodes_[static_cast<size_t>(pick(static_cast<int>(nodes_.size())))]; }

  std::string text() {
    static const char *const pieces[] = {"a", "b", "1", "0x1F", "true", "~", " ", ":", "- ", "#", "\n", "\t", "'",
                                         "\"", "&", "*", "!", ",", "[", "{", "}", "\x01", "\x7f", "\xc2\x85",
                                         "\xe2\x80\xa8", "\xef\xbb\xbf", "\xc3\xa9", "\xff", "\xc3", "\r", "---"};
    std::string s;
    ill_formed_ = false;
    for (int n = pick(4); n > 0; --n) {
      const char *p = pieces[pick(sizeof pieces / sizeof *pieces)];
      // Every piece is whole UTF-8 but these two, and none starts with a continuation byte.
      ill_formed_ |= !std::strcmp(p, "\xff") || !std::strcmp(p, "\xc3");
      s += p;
    }
    return s;
  }
  static bool has(const std::string &s, const char *bytes) { return s.find_first_of(bytes) != std::string::npos; }

  std::string check(const char *what, int st, std::initializer_list<int> allowed) {
    for (int a : allowed)
      if (st == a) return {};
    return std::string(what) + " returned " + std::to_string(st);
  }

  std::string step() {
    zarnel_document *d = doc_.get();
    switch (pick(16)) {
      case 0:
      case 1: {
        const std::string t = text();
        zarnel_node *n = zarnel_node_new_scalar(d, t.data(), t.size(), 1 + pick(5));
        // Only texts that are not UTF-8 are refused.
        if ((n == nullptr) != ill_formed_) return "new_scalar of '" + t + "'";
        if (n) nodes_.push_back(n);
        return {};
      }
      case 2:
        nodes_.push_back(pick(2) ? zarnel_node_new_mapping(d) : zarnel_node_new_sequence(d));
        containers_.push_back(nodes_.back());
        return {};
      case 3:
      case 4: {
        zarnel_node *t = any();
        if (!t) return {};
        const std::string name = pick(3) ? std::string(1, static_cast<char>('a' + pick(3))) : text();
        zarnel_node *a = zarnel_node_new_alias(d, t, name.data(), name.size());
        if (!a) return "new_alias";
        nodes_.push_back(a);
        return {};
      }
      case 5: {
        zarnel_node *n = any();
        if (!n) return {};
        const std::string name = pick(2) ? std::string(1, static_cast<char>('a' + pick(3))) : text();
        const int st = zarnel_node_set_anchor(n, name.data(), name.size());
        if (has(name, " \t\n\r,[]{}\x01\x7f\xff") && st != ZARNEL_ERR_ARGUMENT) return "set_anchor '" + name + "' accepted";
        return check("set_anchor", st, {ZARNEL_OK, ZARNEL_ERR_ARGUMENT});
      }
      case 6: {
        zarnel_node *n = any();
        if (!n) return {};
        const std::string tag = (pick(2) ? "!" : "tag:x,1:") + text();
        const int st = zarnel_node_set_tag(n, tag.data(), tag.size());
        if (ill_formed_ && st != ZARNEL_ERR_ENCODING) return "set_tag of ill-formed UTF-8";
        return check("set_tag", st, {ZARNEL_OK, ZARNEL_ERR_ARGUMENT, ZARNEL_ERR_ENCODING});
      }
      case 7:
      case 8: {
        zarnel_node *m = container(), *v = any();
        if (!m || !v) return {};
        const std::string k = text();
        if (ill_formed_ && m && zarnel_node_kind(m) == ZARNEL_NODE_MAPPING &&
            zarnel_node_map_add(m, k.data(), k.size(), v) != ZARNEL_ERR_ENCODING)
          return "map_add of an ill-formed key";
        const int st = pick(2) ? zarnel_node_map_add(m, k.data(), k.size(), v) : zarnel_node_map_set(m, k.data(), k.size(), v);
        return check("map_add/set", st, {ZARNEL_OK, ZARNEL_ERR_ARGUMENT, ZARNEL_ERR_PARSE, ZARNEL_ERR_ENCODING});
      }
      case 9: {
        zarnel_node *m = container(), *k = any(), *v = any();
        if (!m) return {};
        return check("map_add_node", zarnel_node_map_add_node(m, k, v), {ZARNEL_OK, ZARNEL_ERR_ARGUMENT, ZARNEL_ERR_PARSE});
      }
      case 10: {
        zarnel_node *m = container();
        if (!m) return {};
        const std::string k = text();
        return check("map_del", zarnel_node_map_del(m, k.data(), k.size()), {ZARNEL_OK, ZARNEL_ERR_ARGUMENT});
      }
      case 11:
      case 12:
        return check("seq_add", zarnel_node_seq_add(container(), any()), {ZARNEL_OK, ZARNEL_ERR_ARGUMENT});
      case 13:
        return check("seq_set", zarnel_node_seq_set(container(), static_cast<size_t>(pick(3)), any()), {ZARNEL_OK, ZARNEL_ERR_ARGUMENT});
      case 14:
        return check("seq_del", zarnel_node_seq_del(container(), static_cast<size_t>(pick(3))), {ZARNEL_OK, ZARNEL_ERR_ARGUMENT});
      default: {
        if (zarnel_document_count(d) >= 3) return {};
        return check("set_root", zarnel_document_set_root(d, any()), {ZARNEL_OK, ZARNEL_ERR_ARGUMENT});
      }
    }
  }
};
