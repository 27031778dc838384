/*
 * Turns a parsed YAML document into the list of value tokens its Marshal data should load as.
 * marshal_expect hands root nodes to one describer, whose node method recurses through sequences
 * and mappings and passes leaves to scalar, with the lines gathered in one shared result. The walk
 * must follow document order, because an alias counts as expressible only if its anchor has
 * already been recorded. A construct that cannot be expressed clears the flag without stopping the
 * walk.
 */
#include "marshal_expect.h"

#include "support/hex_text.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

namespace {

struct describer {
  bool compat11;
  marshal_expectation out;
  std::set<uint32_t> anchored;  // ids of anchored nodes already described

  void line(const std::string &s) { out.lines += s + "\n"; }

  static std::string_view text_of(const zarnel_node *n) {
    size_t len = 0;
    const char *t = zarnel_node_value(n, &len);
    return t ? std::string_view(t, len) : std::string_view();
  }

  static bool plain(const zarnel_node *n) {
    return zarnel_node_style(n) == ZARNEL_STYLE_PLAIN;
  }

  static bool tagged(const zarnel_node *n) {
    size_t len = 0;
    return zarnel_node_tag(n, &len) && len;
  }

  // Decimal digits of a plain integer too long for 64 bits, sign kept and
  // separators dropped; empty when the text is no such integer.
  static std::string long_integer(std::string_view t) {
    std::string digits;
    size_t i = 0;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
      if (t[0] == '-') digits += '-';
      i = 1;
    }
    if (i == t.size() || t[i] == '0') return "";
    size_t count = 0;
    for (; i < t.size(); ++i) {
      const char c = t[i];
      if (c >= '0' && c <= '9') {
        digits += c;
        ++count;
        continue;
      }
      const bool between = (c == '_' || c == ',') && i + 1 < t.size() && t[i + 1] >= '0' && t[i + 1] <= '9' &&
                           t[i - 1] >= '0' && t[i - 1] <= '9';
      if (!between) return "";
    }
    // The sign and separators are not counted: -1,234,567,890,123,456,789,012 has 22 digits and
    // gives -1234567890123456789012, while 1300 digits give empty and scalar falls back to text.
    return count >= 19 && count <= 1299 ? digits : "";
  }

  void text_value(const zarnel_node *n, std::string_view t) {
    // A symbol needs a character other than a colon after the first one, so :sym qualifies, but a
    // lone : and ::double stay strings.
    if (plain(n) && !tagged(n) && t.size() >= 2 && t[0] == ':' && t[1] != ':')
      line("sym " + hex_of_bytes(t.substr(1)));
    else
      line("str " + hex_of_bytes(t));
  }

  void number_float(double d) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(std::bit_cast<uint64_t>(d)));
    line(std::string("float ") + buf);
  }

  // A double from a long decimal text the readers refuse.
  static bool long_float(std::string_view t, double *d) {
    const std::string s(t);
    char *end = nullptr;
    *d = std::strtod(s.c_str(), &end);
    // strtod also takes hex, nan and infinity spellings, which the letter check turns away; unread
    // trailing text is refused too.
    return !s.empty() && end == s.c_str() + s.size() && s.find_first_of("xXnN") == std::string::npos;
  }

  void scalar(const zarnel_node *n) {
    const std::string_view t = text_of(n);
    switch (zarnel_node_tag_id(n)) {
      case ZARNEL_TAG_NULL:
        return line("nil");
      case ZARNEL_TAG_BOOL: {
        int b = 0;
        // A one-letter boolean such as y is described as a string, so this must come before the
        // boolean is read.
        if (t.size() == 1) return line("str " + hex_of_bytes(t));
        zarnel_node_bool(n, &b);
        return line(b ? "true" : "false");
      }
      case ZARNEL_TAG_INT: {
        int64_t i = 0;
        if (zarnel_node_int(n, &i) == ZARNEL_OK) return line("int " + std::to_string(i));
        const std::string digits = plain(n) ? long_integer(t) : "";
        if (!digits.empty()) return line("int " + digits);
        return text_value(n, t);
      }
      case ZARNEL_TAG_FLOAT: {
        double d = 0;
        // long_float overwrites d, so it runs only after the node reader has failed.
        if (zarnel_node_float(n, &d) != ZARNEL_OK && !long_float(t, &d)) return text_value(n, t);
        // Under compat11 a float needs a point or a colon: 1e3 becomes a string, 1.0e+3 stays a
        // float.
        if (compat11 && t.find_first_of(".:") == std::string_view::npos) return line("str " + hex_of_bytes(t));
        return number_float(d);
      }
      case ZARNEL_TAG_TIMESTAMP:
      case ZARNEL_TAG_BINARY:
        // The nil line holds the value's place, so the count of an enclosing arr or hash still
        // matches.
        out.expressible = false;
        return line("nil");
      default:
        return text_value(n, t);
    }
  }

  void node(const zarnel_node *n) {
    const uint32_t id = zarnel_node_id(n);
    if (zarnel_node_kind(n) == ZARNEL_NODE_ALIAS) {
      const uint32_t target = zarnel_node_id(zarnel_node_alias_target(n));
      if (!anchored.count(target)) out.expressible = false;
      return line("alias " + std::to_string(target));
    }
    size_t anchor_len = 0;
    if (zarnel_node_anchor(n, &anchor_len) && anchor_len) {
      // Recorded before the children are walked, so &r [*r] finds its own anchor; the alias branch
      // returns without descending, which ends the cycle.
      anchored.insert(id);
      line("anchor " + std::to_string(id));
    }
    switch (zarnel_node_kind(n)) {
      case ZARNEL_NODE_SEQUENCE: {
        const size_t count = zarnel_node_seq_count(n);
        line("arr " + std::to_string(count));
        for (size_t i = 0; i < count; ++i) node(zarnel_node_seq_at(n, i));
        return;
      }
      case ZARNEL_NODE_MAPPING: {
        const size_t count = zarnel_node_map_count(n);
        line("hash " + std::to_string(count));
        for (size_t i = 0; i < count; ++i) {
          zarnel_node *key = nullptr;
          zarnel_node *value = nullptr;
          zarnel_node_map_at(n, i, &key, &value);
          const std::string_view kt = text_of(key);
          // Plain style matters here: a quoted '<<' without the merge tag is an ordinary key.
          if (zarnel_node_kind(key) == ZARNEL_NODE_SCALAR &&
              (zarnel_node_tag_id(key) == ZARNEL_TAG_MERGE || (plain(key) && !tagged(key) && kt == "<<")))
            out.expressible = false;
          node(key);
          node(value);
        }
        return;
      }
      default:
        return scalar(n);
    }
  }
};

}  // namespace

marshal_expectation marshal_expect(zarnel_document *doc, bool compat11, bool first_only) {
  describer d{compat11, {}, {}};
  const size_t count = zarnel_document_count(doc);
  if (first_only) {
    if (count == 0)
      d.line("nil");
    else
      d.node(zarnel_document_root(doc, 0));
    return d.out;
  }
  d.line("arr " + std::to_string(count));
  for (size_t i = 0; i < count; ++i) d.node(zarnel_document_root(doc, i));
  return d.out;
}
