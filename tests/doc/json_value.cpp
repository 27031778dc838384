/*
 * Builds the same json_value tree from two sources so that they can be compared: JSON text through
 * json_reader, and a parsed node tree through node_to_json, which hands scalars to scalar_to_json.
 * Both fill a fresh json_value in place and recurse into its items and members. Failure comes back
 * as false, and the output then keeps whatever was filled before it. json_equal compares two
 * finished trees and json_describe renders one as text.
 */
#include "json_value.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Recursive descent over one shared position, i_: value picks a method from the next character,
// and array and object call value again for what they contain. The text is held by reference, so
// it must outlive the reader.
class json_reader {
 public:
  explicit json_reader(const std::string &text) : s_(text) {}

  bool at_end() {
    skip_ws();
    return i_ == s_.size();
  }

  bool value(json_value *out) {
    skip_ws();
    // The top-level loop has already ruled out the end of text, but a nested call can still meet
    // it, as after the bracket in "[".
    if (i_ >= s_.size()) return false;
    char c = s_[i_];
    if (c == '{') return object(out);
    if (c == '[') return array(out);
    if (c == '"') {
      out->kind = json_value::string_v;
      return string(&out->text);
    }
    if (word("true")) return out->kind = json_value::bool_v, out->boolean = true, true;
    if (word("false")) return out->kind = json_value::bool_v, out->boolean = false, true;
    if (word("null")) return out->kind = json_value::null_v, true;
    // Whatever is left must be a number. This is also where a trailing comma fails: in "[1,]" the
    // bracket arrives here and strtod consumes nothing.
    return number(out);
  }

 private:
  void skip_ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  // Moves the position only on a match, so value can try one word after another from the same
  // place. Near the end compare looks at the shorter tail, so "tru" is simply unequal to "true".
  bool word(const char *w) {
    std::string_view v(w);
    if (s_.compare(i_, v.size(), v) != 0) return false;
    i_ += v.size();
    return true;
  }
  bool number(json_value *out) {
    // strtod needs a terminated buffer, which c_str provides, and its end pointer tells how far to
    // move i_.
    const char *start = s_.c_str() + i_;
    char *end = nullptr;
    out->number = std::strtod(start, &end);
    if (end == start) return false;
    out->kind = json_value::number_v;
    i_ += static_cast<size_t>(end - start);
    return true;
  }
  // Appends the code point as one to four bytes, the lead byte carrying the top bits and the
  // others six bits apiece. For example, 0xE9 becomes 0xC3 0xA9.
  static void put_utf8(std::string *out, unsigned cp) {
    if (cp < 0x80) {
      *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      *out += static_cast<char>(0xC0 | (cp >> 6));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out += static_cast<char>(0xE0 | (cp >> 12));
      *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | (cp >> 18));
      *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  bool hex4(unsigned *cp) {
    if (i_ + 4 > s_.size()) return false;
    *cp = static_cast<unsigned>(std::stoul(s_.substr(i_, 4), nullptr, 16));
    i_ += 4;
    return true;
  }
  // Expects i_ on the opening quote and leaves it just past the closing one. Characters are
  // appended to out, which the callers pass in empty.
  bool string(std::string *out) {
    ++i_;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (i_ >= s_.size()) return false;
      char e = s_[i_++];
      switch (e) {
        case 'n':
          *out += '\n';
          break;
        case 't':
          *out += '\t';
          break;
        case 'r':
          *out += '\r';
          break;
        case 'b':
          *out += '\b';
          break;
        case 'f':
          *out += '\f';
          break;
        case 'u': {
          unsigned cp;
          if (!hex4(&cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(i_, 2, "\\u") == 0) {
            i_ += 2;
            unsigned low;
            if (!hex4(&low)) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          put_utf8(out, cp);
          break;
        }
        // A quote, backslash or slash after the backslash stands for itself.
        default:
          *out += e;
          break;
      }
    }
    // The loop also stops when the text runs out, which means the closing quote was missing.
    if (i_ >= s_.size()) return false;
    ++i_;
    return true;
  }
  bool array(json_value *out) {
    out->kind = json_value::array_v;
    ++i_;
    skip_ws();
    // The empty array is handled before the loop, because the loop demands a value first.
    if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
    for (;;) {
      out->items.emplace_back();
      // The pointer to the new element stays valid during the call: nested reads grow the
      // element's own vectors, not this one.
      if (!value(&out->items.back())) return false;
      skip_ws();
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
      return false;
    }
  }
  bool object(json_value *out) {
    out->kind = json_value::object_v;
    ++i_;
    skip_ws();
    if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
    for (;;) {
      skip_ws();
      std::string key;
      // The quote is checked first because string skips one character without looking at it. This
      // check also rejects a comma followed by a closing brace.
      if (i_ >= s_.size() || s_[i_] != '"' || !string(&key)) return false;
      skip_ws();
      if (i_ >= s_.size() || s_[i_++] != ':') return false;
      json_value v;
      if (!value(&v)) return false;
      // Members keep their order in the text, and repeated keys are kept as separate members.
      out->members.emplace_back(std::move(key), std::move(v));
      skip_ws();
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
      return false;
    }
  }

  const std::string &s_;
  size_t i_ = 0;
};

std::string node_text(const zarnel_node *node) {
  size_t len = 0;
  const char *p = zarnel_node_value(node, &len);
  // Built from pointer and length, so zero bytes inside the value survive; a null value gives an
  // empty string.
  return p ? std::string(p, len) : std::string();
}

bool scalar_to_json(const zarnel_node *node, json_value *out) {
  switch (zarnel_node_tag_id(node)) {
    case ZARNEL_TAG_NULL:
      out->kind = json_value::null_v;
      return true;
    case ZARNEL_TAG_BOOL: {
      int b = 0;
      if (zarnel_node_bool(node, &b) != ZARNEL_OK) return false;
      out->kind = json_value::bool_v;
      out->boolean = b != 0;
      return true;
    }
    case ZARNEL_TAG_INT: {
      int64_t v = 0;
      out->kind = json_value::number_v;
      if (zarnel_node_int(node, &v) != ZARNEL_OK) return false;
      // Integers beyond 2^53 may round here, as 9007199254740993 does to 9007199254740992. The
      // reader also stores numbers as doubles, so the two sides still meet.
      out->number = static_cast<double>(v);
      return true;
    }
    case ZARNEL_TAG_FLOAT:
      out->kind = json_value::number_v;
      // Infinities and NaN cannot be written in JSON, so such a node fails the conversion.
      return zarnel_node_float(node, &out->number) == ZARNEL_OK && std::isfinite(out->number);
    default:
      out->kind = json_value::string_v;
      out->text = node_text(node);
      return true;
  }
}

}  // namespace

// Values need no separator beyond optional whitespace, and empty or blank text succeeds with
// nothing added.
bool json_read_stream(const std::string &text, std::vector<json_value> *out) {
  json_reader r(text);
  while (!r.at_end()) {
    out->emplace_back();
    if (!r.value(&out->back())) return false;
  }
  return true;
}

bool json_equal(const json_value &a, const json_value &b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case json_value::null_v:
      return true;
    case json_value::bool_v:
      return a.boolean == b.boolean;
    case json_value::number_v:
      return a.number == b.number;
    case json_value::string_v:
      return a.text == b.text;
    case json_value::array_v:
      // The four-iterator form also compares lengths, so an array never equals a longer one that
      // begins with the same items.
      return std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), json_equal);
    case json_value::object_v: {
      // Members are unordered: compare them sorted by key.
      auto sorted = [](std::vector<json_member> m) {
        // Stability keeps repeated keys in their original order, so {"a":1,"a":2} differs from
        // {"a":2,"a":1}.
        std::stable_sort(m.begin(), m.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
        return m;
      };
      const auto x = sorted(a.members), y = sorted(b.members);
      return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto &p, const auto &q) {
        return p.first == q.first && json_equal(p.second, q.second);
      });
    }
  }
  return false;
}

std::string json_describe(const json_value &v) {
  std::ostringstream out;
  switch (v.kind) {
    case json_value::null_v:
      out << "null";
      break;
    case json_value::bool_v:
      out << (v.boolean ? "true" : "false");
      break;
    case json_value::number_v:
      // The stream's default precision is six significant digits, so unequal numbers can look
      // alike: 0.1234567 and 0.1234568 both print as 0.123457.
      out << v.number;
      break;
    case json_value::string_v:
      out << '"' << v.text << '"';
      break;
    case json_value::array_v:
      out << '[';
      for (size_t i = 0; i < v.items.size(); ++i) out << (i ? ", " : "") << json_describe(v.items[i]);
      out << ']';
      break;
    case json_value::object_v:
      out << '{';
      for (size_t i = 0; i < v.members.size(); ++i)
        out << (i ? ", " : "") << '"' << v.members[i].first << "\": " << json_describe(v.members[i].second);
      out << '}';
      break;
  }
  return out.str();
}

bool node_to_json(const zarnel_node *node, json_value *out) {
  switch (zarnel_node_kind(node)) {
    case ZARNEL_NODE_ALIAS:
      return node_to_json(zarnel_node_alias_target(node), out);
    case ZARNEL_NODE_SEQUENCE:
      out->kind = json_value::array_v;
      for (size_t i = 0, n = zarnel_node_seq_count(node); i < n; ++i) {
        out->items.emplace_back();
        if (!node_to_json(zarnel_node_seq_at(node, i), &out->items.back())) return false;
      }
      return true;
    case ZARNEL_NODE_MAPPING:
      out->kind = json_value::object_v;
      for (size_t i = 0, n = zarnel_node_map_count(node); i < n; ++i) {
        zarnel_node *key = nullptr, *value = nullptr;
        if (zarnel_node_map_at(node, i, &key, &value) != 0) return false;
        // A key may be an alias to a scalar. It is resolved here because the check below and
        // node_text need the scalar itself.
        if (zarnel_node_kind(key) == ZARNEL_NODE_ALIAS) key = zarnel_node_alias_target(key);
        if (zarnel_node_kind(key) != ZARNEL_NODE_SCALAR) return false;
        json_value v;
        if (!node_to_json(value, &v)) return false;
        // The key is stored as its text whatever its tag, since JSON keys are strings: an integer
        // key 1 becomes "1".
        out->members.emplace_back(node_text(key), std::move(v));
      }
      return true;
    default:
      return scalar_to_json(node, out);
  }
}
