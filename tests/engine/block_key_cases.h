// Lines at the column of an open block mapping. Without a ':' after them on
// their line such a line cannot be a key, and taking it as one shifts every
// later pair by one: each must fail at its first character. With the ':' (or
// as explicit keys, continuations and deeper values) they parse as before.
#pragma once

#include <string>
#include <vector>

struct unkeyed_case {
  std::string text;
  unsigned line, column;  // of the line's node
};

// Node lines that are no key, each with and without a comment after it.
inline std::vector<std::string> unkeyed_nodes() {
  const char *const nodes[] = {
      "\"b\"", "'b'",   "\"b\n c\"", "'b\n\n c'", "[x]",    "[]",    "{x: 1}", "{}", "[x,\n y]", "!t",
      "&a",    "&a !t", "!t \"b\"",  "&a 'b'",    "&a [x]", "!t {}", "*x",     "b",  "&a |\n x", "!t >-\n x",
  };
  std::vector<std::string> out;
  for (const char *node : nodes) {
    out.push_back(node);
    out.push_back(std::string(node) + " # c");
  }
  return out;
}

// node with indent blanks before each of its lines.
inline std::string indented(const std::string &node, const std::string &indent) {
  std::string out = indent;
  for (char c : node) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

inline std::string with_crlf(const std::string &text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

inline std::vector<unkeyed_case> unkeyed_cases() {
  std::vector<unkeyed_case> cases = {
      {"a: 1\n\"b\"\nc: 2\n", 2, 1},
      {"a: h\n!t\nb: c\n", 2, 1},
      {"b: c\n{}\nd: e\n", 2, 1},
  };
  for (const std::string &node : unkeyed_nodes()) {
    const std::string in2 = indented(node, "  "), in4 = indented(node, "    ");
    cases.push_back({"a: &x 1\n" + node + "\nc: 2\n", 2, 1});               // after the first pair
    cases.push_back({"a: &x 1\nb: 2\n" + node + "\nc: 3\nd: 4\n", 3, 1});   // among pairs
    cases.push_back({"a: &x 1\nb: 2\n" + node, 3, 1});                      // last, at the end of the text
    cases.push_back({"a: &x 1\nb:\n" + node + "\nc: 2\n", 3, 1});           // below a key without value
    cases.push_back({"k:\n  a: &x 1\n" + in2 + "\n  c: 2\nl: 3\n", 3, 3});  // in a nested mapping
    cases.push_back({"k:\n  m:\n    a: &x 1\n" + in4 + "\n", 4, 5});        // two levels down
    cases.push_back({"- a: &x 1\n" + in2 + "\n  c: 2\n", 2, 3});            // in a sequence entry's mapping
    cases.push_back({with_crlf("a: &x 1\nb: 2\n" + node + "\nc: 3\n"), 3, 1});  // CRLF
  }
  return cases;
}

// A flow collection at the column of a lone '-' is no value of that entry
// (a value needs more indentation than its dash), nor does it begin another
// entry: such a line fails at its first character.
inline std::vector<unkeyed_case> dash_column_cases() {
  std::vector<unkeyed_case> cases;
  for (const std::string node : {"[x]", "{a: b}", "[]", "!t [x]", "&a {}"}) {
    cases.push_back({"-\n" + node + "\n", 2, 1});
    cases.push_back({"- a\n-\n" + node + "\n- b\n", 3, 1});
    cases.push_back({"k:\n  - a\n  -\n  " + node + "\n", 4, 3});
    cases.push_back({"- - a\n  -\n  " + node + "\n", 3, 3});
  }
  return cases;
}

struct keyed_case {
  std::string text;
  std::string events;  // the document's events, '|'-separated, as parse_body gives them
};

inline std::vector<keyed_case> keyed_cases() {
  return {
      {"\"b\": 1\n'c': 2\n[x]: 3\n{y: 1}: 4\n",
       "+MAP|=VAL \"b|=VAL :1|=VAL 'c|=VAL :2|+SEQ []|=VAL :x|-SEQ|=VAL :3|+MAP {}|=VAL :y|=VAL :1|-MAP|=VAL "
       ":4|-MAP"},
      {"a: &x 1\n&k \"b\": 2\n!t [y]: 3\n*x : 4\n",
       "+MAP|=VAL :a|=VAL &x :1|=VAL &k \"b|=VAL :2|+SEQ [] <!t>|=VAL :y|-SEQ|=VAL :3|=ALI *x|=VAL :4|-MAP"},
      {"? a\n: 1\n? [b]\n: 2\n? \"c\"\nd: 3\n",
       "+MAP|=VAL :a|=VAL :1|+SEQ []|=VAL :b|-SEQ|=VAL :2|=VAL \"c|=VAL :|=VAL :d|=VAL :3|-MAP"},
      {"a: 1\n  more\nb: 2\n", "+MAP|=VAL :a|=VAL :1 more|=VAL :b|=VAL :2|-MAP"},
      {"a:\n  \"b\"\nc:\n  [x]\nd:\n  !t\n  e: 1\nf: # c\n  'g'\n",
       "+MAP|=VAL :a|=VAL \"b|=VAL :c|+SEQ []|=VAL :x|-SEQ|=VAL :d|+MAP <!t>|=VAL :e|=VAL :1|-MAP|=VAL "
       ":f|=VAL "
       "'g|-MAP"},
      {"a:\n|\n x\nb: 1\n", "+MAP|=VAL :a|=VAL |x\\n|=VAL :b|=VAL :1|-MAP"},
      {"a:\n- 1\nb: 2\n", "+MAP|=VAL :a|+SEQ|=VAL :1|-SEQ|=VAL :b|=VAL :2|-MAP"},
      {"- a: 1\n  \"b\": 2\n  [c]: 3\n",
       "+SEQ|+MAP|=VAL :a|=VAL :1|=VAL \"b|=VAL :2|+SEQ []|=VAL :c|-SEQ|=VAL :3|-MAP|-SEQ"},
      {"a: 1\r\n\"b\": 2\r\n{c}: 3\r\n",
       "+MAP|=VAL :a|=VAL :1|=VAL \"b|=VAL :2|+MAP {}|=VAL :c|=VAL :|-MAP|=VAL :3|-MAP"},
      {"&m\nk: v\n", "+MAP &m|=VAL :k|=VAL :v|-MAP"},
      {"k:\n  !t\n  a: 1\n", "+MAP|=VAL :k|+MAP <!t>|=VAL :a|=VAL :1|-MAP|-MAP"},
      {"a: \"q\"\nb: [1]\nc: {d: e}\n",
       "+MAP|=VAL :a|=VAL \"q|=VAL :b|+SEQ []|=VAL :1|-SEQ|=VAL :c|+MAP {}|=VAL :d|=VAL :e|-MAP|-MAP"},
      // A flow collection at the column of a key without value is the next key, not that value.
      {"a:\n[x]: y\n", "+MAP|=VAL :a|=VAL :|+SEQ []|=VAL :x|-SEQ|=VAL :y|-MAP"},
      // Found by fuzzing: a " #" inside the quoted key after properties was taken for a comment.
      {"a:\n&c ' #':\nb:\n!t \"y #\": 1\n",
       "+MAP|=VAL :a|=VAL :|=VAL &c ' #|=VAL :|=VAL :b|=VAL :|=VAL <!t> \"y #|=VAL :1|-MAP"},
  };
}
