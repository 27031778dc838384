/*
 * Compares two zarnel documents, or two streams of JSON texts, and returns the first difference as
 * a message, or an empty string for none. Both document comparisons drive one recursive walker
 * that descends the two sides in step and gives paired nodes the same visit number, so identity is
 * judged by those numbers and not by node ids. The tree form keeps aliases as nodes and checks
 * their targets after the walk; the graph form looks through them. The JSON functions use
 * RapidJSON as a second reader, and without it they become stubs that report nothing.
 */
#include "tree_compare.h"

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#if VOZAREZAZ_HAVE_RAPIDJSON
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#endif

namespace {

// A null pointer becomes an empty string, so an absent text and an empty one compare equal.
std::string text_of(const char *p, size_t n) {
  return p ? std::string(p, n) : std::string();
}

std::string value_text(const zarnel_node *n) {
  size_t len = 0;
  const char *p = zarnel_node_value(n, &len);
  return text_of(p, len);
}

std::string tag_text(const zarnel_node *n) {
  size_t len = 0;
  const char *p = zarnel_node_tag(n, &len);
  return text_of(p, len);
}

std::string anchor_text(const zarnel_node *n) {
  size_t len = 0;
  const char *p = zarnel_node_anchor(n, &len);
  return text_of(p, len);
}

// Used for messages only, where byte 0xC3 shows as \xc3; the comparisons themselves take the raw
// bytes.
std::string printable(const std::string &s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

// The state of one walk. Both maps are filled in step from one counter, so two nodes count as the
// same one when their ids map to the same number.
struct walker {
  tree_match how;
  std::map<uint32_t, size_t> order_a, order_b;  // node id -> visit number
  size_t visited = 0;
  std::vector<std::pair<const zarnel_node *, const zarnel_node *>> aliases;
  // As graphs: an alias stands for its node, a node seen before must be the
  // same earlier node on both sides, and anchor names are not compared.
  bool graph = false;

  // Follows aliases of aliases. The step limit ends a chain that loops; such a chain, or one that
  // ends in null, gives nullptr, which compare reports as a missing node.
  static const zarnel_node *resolve(const zarnel_node *n) {
    for (size_t steps = 0; n && zarnel_node_kind(n) == ZARNEL_NODE_ALIAS && steps < 1000000; ++steps)
      n = zarnel_node_alias_target(n);
    return n && zarnel_node_kind(n) != ZARNEL_NODE_ALIAS ? n : nullptr;
  }

  // Scalars of a normalizing output: equal when they denote the same value.
  bool same_value(const zarnel_node *a, const zarnel_node *b) {
    // Chosen by a's tag id alone, as compare has already found both ids equal. If either side does
    // not convert, the break leads to comparing the texts.
    switch (zarnel_node_tag_id(a)) {
      case ZARNEL_TAG_INT: {
        int64_t x, y;
        if (zarnel_node_int(a, &x) == ZARNEL_OK && zarnel_node_int(b, &y) == ZARNEL_OK) return x == y;
        break;
      }
      case ZARNEL_TAG_FLOAT: {
        double x, y;
        // NaN is unequal to itself, so two NaNs need their own test to match.
        if (zarnel_node_float(a, &x) == ZARNEL_OK && zarnel_node_float(b, &y) == ZARNEL_OK)
          return x == y || (std::isnan(x) && std::isnan(y));
        break;
      }
      case ZARNEL_TAG_BOOL: {
        int x, y;
        if (zarnel_node_bool(a, &x) == ZARNEL_OK && zarnel_node_bool(b, &y) == ZARNEL_OK) return x == y;
        break;
      }
      case ZARNEL_TAG_NULL:
        return zarnel_node_tag_id(b) == ZARNEL_TAG_NULL;
      default:
        break;
    }
    return value_text(a) == value_text(b);
  }

  std::string compare(const zarnel_node *pa, const zarnel_node *pb, const std::string &path) {
    const zarnel_node *a = graph ? resolve(pa) : pa, *b = graph ? resolve(pb) : pb;
    if (!a || !b) return path + ": missing node";
    if (graph) {
      const auto fa = order_a.find(zarnel_node_id(a)), fb = order_b.find(zarnel_node_id(b));
      // Once either node has been seen, the pair is settled without descending. If b was visit 3
      // and a is new, the sharing differs; if both were visit 3, that pair is already compared or
      // in progress. This is also what ends the recursion on a cyclic graph.
      if (fa != order_a.end() || fb != order_b.end()) {
        if (fa != order_a.end() && fb != order_b.end() && fa->second == fb->second) return {};
        return path + ": refers to another node";
      }
    }
    // Numbered before the children, so that a child leading back to this node finds it in the
    // maps.
    order_a[zarnel_node_id(a)] = visited;
    order_b[zarnel_node_id(b)] = visited;
    ++visited;
    const int kind = zarnel_node_kind(a);
    if (kind != zarnel_node_kind(b))
      return path + ": kind " + std::to_string(kind) + " vs " + std::to_string(zarnel_node_kind(b));
    if (tag_text(a) != tag_text(b)) return path + ": tag '" + tag_text(a) + "' vs '" + tag_text(b) + "'";
    // Outside exact mode anchors may be renamed: 'a' against 'b' passes, 'a' against none does
    // not.
    const bool anchors_differ = how == tree_match::exact ? anchor_text(a) != anchor_text(b)
                                                         : anchor_text(a).empty() != anchor_text(b).empty();
    if (anchors_differ && !graph) return path + ": anchor '" + anchor_text(a) + "' vs '" + anchor_text(b) + "'";
    // Reached only in the tree form, since resolve leaves no alias in a graph. The target may not
    // have a number yet, so its check waits for check_aliases.
    if (kind == ZARNEL_NODE_ALIAS) {
      aliases.emplace_back(a, b);
      return {};
    }
    if (zarnel_node_tag_id(a) != zarnel_node_tag_id(b))
      return path + ": tag id " + std::to_string(zarnel_node_tag_id(a)) + " vs " +
             std::to_string(zarnel_node_tag_id(b)) + " of '" + printable(value_text(a)) + "'";
    if (kind == ZARNEL_NODE_SCALAR) {
      const bool same = how == tree_match::exact ? value_text(a) == value_text(b) : same_value(a, b);
      if (!same)
        return path + ": text '" + printable(value_text(a)) + "' vs '" + printable(value_text(b)) + "'";
      return {};
    }
    // The first call only asks for the count. Both vectors are sized from a's count, so b's must
    // agree before they are filled.
    const size_t count = zarnel_node_children(a, nullptr, 0);
    if (count != zarnel_node_children(b, nullptr, 0))
      return path + ": " + std::to_string(count) + " vs " +
             std::to_string(zarnel_node_children(b, nullptr, 0)) + " children";
    std::vector<zarnel_node *> ca(count), cb(count);
    zarnel_node_children(a, ca.data(), count);
    zarnel_node_children(b, cb.data(), count);
    for (size_t i = 0; i < count; ++i) {
      std::string d = compare(ca[i], cb[i], path + "/" + std::to_string(i));
      if (!d.empty()) return d;
    }
    return {};
  }

  // Call after the last compare. A target the walk did not reach has no number and counts as a
  // mismatch.
  std::string check_aliases() {
    for (const auto &[a, b] : aliases) {
      const zarnel_node *ta = zarnel_node_alias_target(a), *tb = zarnel_node_alias_target(b);
      if (!ta || !tb) return "alias without a target";
      const auto fa = order_a.find(zarnel_node_id(ta)), fb = order_b.find(zarnel_node_id(tb));
      if (fa == order_a.end() || fb == order_b.end() || fa->second != fb->second)
        return "alias '" + value_text(a) + "' refers to another node";
    }
    return {};
  }
};

}  // namespace

std::string tree_difference(zarnel_document *a, zarnel_document *b, tree_match how) {
  const size_t n = zarnel_document_count(a);
  if (n != zarnel_document_count(b))
    return std::to_string(n) + " vs " + std::to_string(zarnel_document_count(b)) + " documents";
  // One walker serves the whole stream: numbers run on from root to root, and aliases are checked
  // once at the end.
  walker w{how, {}, {}, 0, {}};
  for (size_t i = 0; i < n; ++i) {
    std::string d =
        w.compare(zarnel_document_root(a, i), zarnel_document_root(b, i), "doc" + std::to_string(i));
    if (!d.empty()) return d;
  }
  return w.check_aliases();
}

std::string graph_difference(zarnel_document *a, zarnel_document *b, tree_match how) {
  const size_t n = zarnel_document_count(a);
  if (n != zarnel_document_count(b))
    return std::to_string(n) + " vs " + std::to_string(zarnel_document_count(b)) + " documents";
  // With a walker shared between documents, a node used in two of them on one side only would be
  // reported as a reference to another node. No check_aliases follows, because a graph walk
  // collects no aliases.
  for (size_t i = 0; i < n; ++i) {
    // Anchors do not reach across documents.
    walker w{how, {}, {}, 0, {}, true};
    std::string d = w.compare(zarnel_document_root(a, i), zarnel_document_root(b, i), "doc" + std::to_string(i));
    if (!d.empty()) return d;
  }
  return {};
}

#if VOZAREZAZ_HAVE_RAPIDJSON

namespace {

bool json_equal(const rapidjson::Value &a, const rapidjson::Value &b) {
  // Compared as doubles, so 1 equals 1.0. This must come before the switch, whose default would
  // call any two numbers equal.
  if (a.IsNumber() && b.IsNumber()) return a.GetDouble() == b.GetDouble();
  if (a.GetType() != b.GetType()) return false;
  switch (a.GetType()) {
    case rapidjson::kStringType:
      return a.GetStringLength() == b.GetStringLength() &&
             std::string(a.GetString(), a.GetStringLength()) ==
                 std::string(b.GetString(), b.GetStringLength());
    case rapidjson::kArrayType:
      if (a.Size() != b.Size()) return false;
      for (rapidjson::SizeType i = 0; i < a.Size(); ++i)
        if (!json_equal(a[i], b[i])) return false;
      return true;
    case rapidjson::kObjectType: {
      // Members by name: JSON objects are unordered.
      if (a.MemberCount() != b.MemberCount()) return false;
      // With distinct names, equal counts and a match for each member of a also rule out extra
      // members in b.
      for (auto ia = a.MemberBegin(); ia != a.MemberEnd(); ++ia) {
        auto ib = b.FindMember(ia->name);
        if (ib == b.MemberEnd() || !json_equal(ia->value, ib->value)) return false;
      }
      return true;
    }
    default:
      return true;  // null, true, false: the type says it all
  }
}

// Every JSON text of the stream, one after another.
bool read_all(const std::string &text, std::vector<std::unique_ptr<rapidjson::Document>> *out,
              std::string *why) {
  size_t pos = 0;
  for (;;) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos == text.size()) return true;
    out->push_back(std::make_unique<rapidjson::Document>());
    rapidjson::Document &d = *out->back();
    // The flag stops the parser after one value instead of refusing what follows it. For
    // "[1]\n[2]\n" the first pass consumes 3 bytes, the loop skips the line break to 4, and the
    // second pass ends at 7.
    rapidjson::StringStream in(text.c_str() + pos);
    d.ParseStream<rapidjson::kParseStopWhenDoneFlag>(in);
    if (d.HasParseError()) {
      *why = std::string("JSON error at ") + std::to_string(pos + d.GetErrorOffset()) + ": " +
             rapidjson::GetParseError_En(d.GetParseError());
      return false;
    }
    pos += in.Tell();
  }
}

}  // namespace

bool has_json_peer() {
  return true;
}

// Texts are paired by their order in the stream; spacing, member order and the spelling of numbers
// do not count.
std::string json_difference(const std::string &got, const std::string &want) {
  std::vector<std::unique_ptr<rapidjson::Document>> a, b;
  std::string why;
  if (!read_all(got, &a, &why)) return "output: " + why;
  if (!read_all(want, &b, &why)) return "expected: " + why;
  if (a.size() != b.size())
    return std::to_string(a.size()) + " vs " + std::to_string(b.size()) + " JSON texts";
  for (size_t i = 0; i < a.size(); ++i)
    if (!json_equal(*a[i], *b[i])) return "JSON text " + std::to_string(i) + " differs";
  return {};
}

namespace {

// Each line must be one whole JSON text: an empty line, or anything but whitespace after the
// value, is a rejection.
template <unsigned parse_flags>
std::string peer_rejects(const std::string &json_lines) {
  std::istringstream in(json_lines);
  for (std::string line; std::getline(in, line);) {
    rapidjson::Document d;
    d.Parse<parse_flags>(line.c_str(), line.size());
    // The peer refuses numbers past a double's range even when asked to keep
    // numbers as text: that is its limit, not the grammar's.
    if ((parse_flags & rapidjson::kParseNumbersAsStringsFlag) && d.GetParseError() == rapidjson::kParseErrorNumberTooBig)
      continue;
    if (d.HasParseError())
      return "peer rejects '" + printable(line) + "': " + rapidjson::GetParseError_En(d.GetParseError());
  }
  return {};
}

}  // namespace

// Numbers are converted here, so 1e400 is rejected as too big for a double, while
// json_peer_grammar_rejects lets it pass.
std::string json_peer_rejects(const std::string &json_lines) {
  return peer_rejects<rapidjson::kParseDefaultFlags>(json_lines);
}

std::string json_peer_grammar_rejects(const std::string &json_lines) {
  return peer_rejects<rapidjson::kParseNumbersAsStringsFlag>(json_lines);
}

#else

// Without the peer the functions below return the same empty string as a successful check, so only
// this result tells a caller that nothing was compared.
bool has_json_peer() {
  return false;
}
std::string json_difference(const std::string &, const std::string &) {
  return {};
}
std::string json_peer_rejects(const std::string &) {
  return {};
}
std::string json_peer_grammar_rejects(const std::string &) {
  return {};
}

#endif
