/*
 * Parses a textual path into steps and walks them through a document. parse_node_path cuts the
 * text with read_dotted and read_bracket, which share one position: each is entered at its '.' or
 * '[' and on success leaves the position just after the step. find_node then checks the node's
 * kind before each step, follows aliases after it, and spells the path walked so far in its
 * messages. Failures put their reason in why.
 */
#include "node_path.h"

#include <cstdint>

namespace {

// Where a key ends unless it is quoted.
bool ends_bare_key(char c) {
  return c == '.' || c == '[';
}

// A quoted key from text[i] (at the opening quote) to after its closing one;
// \" and \\ are the only escapes.
bool read_quoted(std::string_view text, std::size_t &i, std::string &key, std::string &why) {
  for (++i; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      ++i;
      return true;
    }
    // A backslash must be followed by a quote or another backslash, and the size is checked first
    // so that a backslash at the very end is not read past. The skip below then lets the escaped
    // character be added like an ordinary one.
    if (c == '\\') {
      if (i + 1 == text.size() || (text[i + 1] != '"' && text[i + 1] != '\\')) {
        why = "only \\\" and \\\\ may follow a backslash in a quoted key";
        return false;
      }
      ++i;
    }
    key += text[i];
  }
  why = "a quoted key has no closing '\"'";
  return false;
}

// Reads decimal digits and stops at the first other character, which the caller checks. Leading
// zeros are accepted, so 007 is 7.
bool read_index(std::string_view text, std::size_t &i, std::size_t &index, std::string &why) {
  const std::size_t first = i;
  index = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const std::size_t digit = static_cast<std::size_t>(text[i] - '0');
    // Tests before multiplying, since the product would wrap silently. With a 64-bit size_t,
    // 1844674407370955161 may still take the digit 5, which gives SIZE_MAX exactly, but not 6.
    if (index > (SIZE_MAX - digit) / 10) {
      why = "an index is too large";
      return false;
    }
    index = index * 10 + digit;
  }
  if (i == first) {
    why = "'[' needs an index (a whole number) or a quoted key";
    return false;
  }
  return true;
}

// [N] or ["key"], from text[i] at the '['.
bool read_bracket(std::string_view text, std::size_t &i, path_step &step, std::string &why) {
  ++i;
  if (i < text.size() && text[i] == '"') {
    if (!read_quoted(text, i, step.key, why)) return false;
  } else {
    // Set before the number is read; a failed step is dropped by the caller, so the early mark
    // does no harm.
    step.is_index = true;
    if (!read_index(text, i, step.index, why)) return false;
  }
  if (i == text.size() || text[i] != ']') {
    why = "a '[' has no closing ']'";
    return false;
  }
  ++i;
  return true;
}

// .name or ."key", from text[i] at the '.'.
bool read_dotted(std::string_view text, std::size_t &i, path_step &step, std::string &why) {
  ++i;
  if (i < text.size() && text[i] == '"') return read_quoted(text, i, step.key, why);
  const std::size_t first = i;
  while (i < text.size() && !ends_bare_key(text[i])) ++i;
  // Catches a trailing '.' and two dots in a row. An empty key can still be asked for as ."".
  if (i == first) {
    why = "a '.' needs a key after it";
    return false;
  }
  step.key.assign(text.substr(first, i - first));
  return true;
}

const char *kind_name(int kind) {
  switch (kind) {
    case ZARNEL_NODE_SCALAR:
      return "a scalar";
    case ZARNEL_NODE_SEQUENCE:
      return "a sequence";
    case ZARNEL_NODE_MAPPING:
      return "a mapping";
    default:
      return "no node";
  }
}

// The steps so far as a path, quoted where a bare key would read otherwise.
std::string spell(const std::vector<path_step> &steps, std::size_t count) {
  // With no steps taken the path is the root's own, written as parse_node_path accepts it.
  if (count == 0) return ".";
  std::string text;
  for (std::size_t s = 0; s < count; ++s) {
    const path_step &step = steps[s];
    if (step.is_index) {
      text += '[' + std::to_string(step.index) + ']';
      continue;
    }
    // A key such as a.b comes out as ."a.b", because unquoted it would read back as two steps.
    const bool bare = !step.key.empty() && step.key.find_first_of(".[\"") == std::string::npos;
    if (bare) {
      text += '.' + step.key;
      continue;
    }
    text += ".\"";
    for (char c : step.key) {
      if (c == '"' || c == '\\') text += '\\';
      text += c;
    }
    text += '"';
  }
  return text;
}

// Null passes through, so callers can test for it after the call.
zarnel_node *through_aliases(zarnel_node *node) {
  // An alias never refers to another alias, but a bad document must not loop.
  for (int hops = 0; node != nullptr && zarnel_node_kind(node) == ZARNEL_NODE_ALIAS && hops < 2; ++hops)
    node = zarnel_node_alias_target(node);
  return node;
}

}  // namespace

bool parse_node_path(std::string_view text, std::vector<path_step> &steps, std::string &why) {
  steps.clear();
  if (text == ".") return true;
  if (text.empty() || (text[0] != '.' && text[0] != '[')) {
    why = "a path starts with '.' or '['";
    return false;
  }
  for (std::size_t i = 0; i < text.size();) {
    path_step step;
    if (text[i] == '.' && i + 1 < text.size() && text[i + 1] == '[') ++i;  // .[0] reads as [0]
    const bool read = text[i] == '[' ? read_bracket(text, i, step, why) : read_dotted(text, i, step, why);
    if (!read) return false;
    // A bare key stops at '.', '[' or the end, so this can fail just after a quoted key or a
    // bracket, as in ."a"b.
    if (i < text.size() && text[i] != '.' && text[i] != '[') {
      why = "a quoted key or ']' must be followed by '.', '[' or the end";
      return false;
    }
    steps.push_back(std::move(step));
  }
  return true;
}

zarnel_node *find_node(zarnel_node *root, const std::vector<path_step> &steps, std::string &why) {
  zarnel_node *node = through_aliases(root);
  for (std::size_t s = 0; s < steps.size() && node != nullptr; ++s) {
    const path_step &step = steps[s];
    const int kind = zarnel_node_kind(node);
    const int wanted = step.is_index ? ZARNEL_NODE_SEQUENCE : ZARNEL_NODE_MAPPING;
    if (kind != wanted) {
      // The first s steps led to this node. For .a.b with a sequence under a, s is 1 and the
      // message reads ".a is a sequence, not a mapping".
      why = spell(steps, s) + " is " + kind_name(kind) + ", not " + kind_name(wanted);
      return nullptr;
    }
    if (step.is_index) {
      const std::size_t count = zarnel_node_seq_count(node);
      if (step.index >= count) {
        why = "index " + std::to_string(step.index) + " past the " + std::to_string(count) + " items of " +
              spell(steps, s);
        return nullptr;
      }
      node = zarnel_node_seq_at(node, step.index);
    } else {
      node = zarnel_node_map_get(node, step.key.data(), step.key.size());
      if (node == nullptr) {
        why = "no key '" + step.key + "'";
        // At the root the message stays short, as there is no path worth naming.
        if (s > 0) why += " in " + spell(steps, s);
        return nullptr;
      }
    }
    node = through_aliases(node);
  }
  // Wrong kinds, bad indexes and absent keys have returned above with their own reasons; a null
  // that gets here came from the root, an item lookup or an alias target.
  if (node == nullptr) why = "out of memory";
  return node;
}
