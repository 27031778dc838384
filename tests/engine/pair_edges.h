// Lines at the edges of the quick line paths ("key: value", "- value", and
// either opening a collection below a key): what ends the value, where the
// key and the value may start, blanks, breaks, lengths, and the states of
// the open collection that keep a line from them.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> pair_edge_texts() {
  const std::string key_1024(1024, 'k');
  std::vector<std::string> texts = {
      "k: v",                                      // no break at the end of the text
      "k: v   ",                                   // trailing blanks, then the end
      "k  : v  \nl:\tw\t\n",                       // blanks around the key and the value, tabs
      "k: v\r\nl: w\r\n",                          // CRLF
      "k: v\rl: w\r",                              // CR alone
      "k: v\n\nl: w\n",                            // a blank line next
      "k: v\n  \n  more\nl: w\n",                  // a blank line inside a continuation
      "k: v\n# note\nl: w\n",                      // a comment line next
      "k: v\n  # note\nl: w\n",                    // an indented comment next
      "k: v\n  more\n  lines\nl: w\n",             // continued over deeper lines
      "k: v\n\tx\n",                               // a tab-led line next
      "k: v\n---\nl: w\n...\n",                    // document markers next
      "k: v #c\nl: w # d\nm: x #c\n  more\n",      // comments after the value, one before a deeper line
      "a:\n  k: v\n  l: w\nb: x\n",                // deeper, then back out
      "- k: v\n  l: w\n- m: x\n",                  // mappings in sequence entries
      "k: -7\nl: ?x\nm: -\n",                      // '-' and '?' lead values only before a non-blank
      "k: - x\n",                                  // an entry cannot be a value on the key's line
      "k: v: w\n",                                 // a second ': ' on the line
      "k: a:b\nl: x#y\n",                          // marks that do not end a plain scalar
      "k: 123456789012345678901234\n",             // the longest value looked through
      "k: 1234567890123456789012345\n",            // one byte longer
      "k: &a v\nl: *a\nm: !t v\nn: 'q'\n",         // properties, aliases, tags, quotes
      "&a\nk: v\n",                                // properties pending from the line before
      "? a\n: b\nk: v\n",                          // after an explicit key
      "k: v\n l: w\n",                             // a deeper key under a plain value
      "--- k: v\nl: w\n",                          // on the marker line, then under it
      "k: v\n  l: w\n",                            // a continuation that looks like a pair
      "k: \xC3\xA9t\xC3\xA9\n\xC3\xA9: v\n",       // multi-byte keys and values
      "-k: v\n.k: w\n",                            // keys the quick path leaves to the general one
      key_1024 + ": v\n",                          // the longest simple key
      key_1024 + "k: v\n",                         // one byte too long
      "k: " + std::string(300, 'w') + "\nl: w\n",  // a long value, then the next key
      "k: registry.example.org/app:1.4.0\nl: a:b:c d\n",  // long values with ':' inside
      "k: " + std::string(40, 'w') + " #c\nl: " + std::string(40, 'w') + ": x\n",  // long: comment, key
      "k: " + std::string(40, 'w') + "\n  " + std::string(40, 'w') + "\nl: x",     // long, continued
      "k: \"q 1\"\nl: 'it''s'\nm: \"a\\tb\" #c\nn: \"x\": y\n",    // quoted values, a quoted value as key
      "k: \"two\n  lines\"\nl: 'one\n\n  more'\n",                 // quoted values over lines
      "k: |\n  text\nl: >-\n  folded\nm: [a, b]\nn: {c: d}\n",     // block scalars and flow values
      "k: !t v\nl: %x\nm: @x\nn: `x\no: ,x\np: :x\nq: :\n",        // values no plain scalar may lead
      "k:\n  a: 1\n  b: 2\nl:\n    c: 3\n    d: 4\n  e: 5\n",      // nested maps, back to a column between
      "k:\n  - 1\n  - two words\n  -\n  - - x\n  - y: z\nl: w\n",  // items: plain, empty, nested, pairs
      "k:\n- 1\n- 2\nl:\n  - 3\n",                                 // items at the key's column, then deeper
      "- a\n- b #c\n- *x\n- &y z\n- [1]\n- \"q\"\n- 'r'\n",        // items of every value kind
      "- a\n  b\n- c\n\n- d\n# x\n- e\n",                   // items continued, then blank and comment lines
      "- a\n- x\n - y\nk:\n  - x\n   - y\n",                // a deeper dash under a plain item
      "- x\n-y\n",                                          // a dash without a blank is no item
      "k:\n  # c\n\n  a: 1\nl:\n\t- x\n",                   // comment and blank lines before the first line
      "k: &a\n  b: 1\nl: !t\n  - 2\n",                      // properties before a collection opens
      "k:\n  a:\n    b:\n      - c\n      - d\n  e: f\n",   // openings nested in openings
      "k:\n  a: 1\n   b: 2\n",                              // a line deeper than the new mapping
      "k:\n  a: 1\n b: 2\n",                                // a line between two columns
      "--- k:\n  a: 1\n",                                   // a key on the marker line, opening below
      "k:\n  " + key_1024 + "k: v\n",                       // a key too long on the opening line
      "\"k\": v\n\"l\" : w #c\n\"\": x\n\"m\":\n",          // quoted keys: blanks, comment, empty, no value
      "\"a\\tb\": v\n\"\\u00e9\": w\n\"\\q\": x\n",         // quoted keys with escapes, one of them bad
      "\"a:b #c\": v\n\"x\"y: w\n\"z\":w\n",                // marks inside the key, no ':' or blank after it
      "\"k\": \"v\"\n\"l\": 'w' #c\n\"m\": \"x\": y\n",     // quoted keys and values, a value used as a key
      "\"k\": \"v\" w\n",                                   // something after a quoted value
      "\"k\": \"a\n  b\"\n\"l\": \"open\n",                 // a quoted value over lines, one left open
      "\"k\": \"a\nb\"\n",                                  // a quoted value's next line not indented
      "\"k\n\": v\n",                                       // a quoted key over two lines
      "\"k\":\n  \"a\": 1\n  \"b\":\n    - 2\n\"l\": 3\n",  // quoted keys opening collections
      "\"" + key_1024.substr(2) + "\": v\n\"" + key_1024.substr(2) +
          "\" : v\n",                                      // at the key limit, then past it
      "-\n  - 1\n  - 2\n-\n  - - 3\n-\n  k: v\n  l: w\n",  // a dash alone, then deeper items or pairs
      "-\n-\n  -\n-\n- x\n",  // dashes alone followed by equal and shallower lines
      "-\n  # c\n\n  - 1\n-\n  \"k\": v\n-\n  k:\n    - 2\n",  // comment and blank lines first, keys
      "-\n    - 1\n    - 2\n  - 3\n",  // the first deeper line sets the column, a bad one after
      "- x\n-",                        // a dash alone at the end of the text
      "-\n  - -65.6\n  - 43.4\n",      // numbers with a leading '-' under a dash alone
      "- a\n- b\n- *x\n- c\n- 'q'\n- d\n- [e]\n- f\n-\n- g\n",  // plain items, then items of other kinds
      "k: 1\nl: 2\nm: &a x\nn: *a\no: \"q\"\np: 3\nq:\n  - 4\nr: 5\n",  // plain pairs, then other values
      "- a\n- b\n  more\n- c\n  - d\n",                  // a later item continued, one with a dash under it
      "-\n  - a\n  -\n    - b\n  - c\n-\n  - d\n",       // dashes alone among the items that follow
      "-\n  - a\n  - b\n\t- c\n",                        // items, then a tab-led line
      "-\n  : v\n-\n  ? k\n-\n  :x\n-\n  # c\n  - y\n",  // a dash alone, then a deeper ':', '?' or comment
      "k:\n  : v\nl:\n  :x\nm:\n  - 1\n  - 2\nn: 3\n",   // a key alone, then a deeper ':' or items
      "k:\n  a: 1\n  b: 2\n  c:\n    d: 3\n  e: 4\n",    // pairs that follow, one opening a mapping
      "k: 1\nl: 'q'\nm: 2\nn: \"r\"  \no: 3\np: 'a\n  b'\nq: \"s\" #c\nr: 4\n",  // quoted values among plain
      "k:\n  a:\n    - 1\n    - 2\n  b:\n    - 3\nl:\n  - 4\nm: 5\n",  // lines closing one and two levels
      "-\n  -\n    - 1\n  -\n    - 2\n-\n  - 3\n- 4\n",                // dashes alone closing items below
      "k:\n  ? - a\n    - b\n  : v\n  l: w\n",          // back to a mapping that owes an explicit key's value
      "k:\n  - a\n- b\n",                               // back to a mapping at a dash, then nothing open
      "- a:\n    - 1\nb: 2\n",                          // back to a sequence at a key
      "k: &a\n  - 1\nl: 2\n",                           // properties before a collection that then closes
      "k:\n  - |\n    x\n  - y\n  - >\n    z\nl: w\n",  // block scalars ending at a line start
      "k:\n  - a\n    b\n  - \"c\n    d\"\nl: e\n",     // plain and quoted items over lines
      "k:\n  - [a,\n    b]\n  - {c: d}\nl: e\n",        // flow items, one over two lines
      "k:\r\n  - 1\r\n  - 2\r\nl:\r\n  m: 3\r\nn: 4",   // CRLF, and no break at the end
      "k:\n  a: 1\n  b: 2\n  # c\nl: 3\n\nm:\n  - 4\n\tn: 5\n",  // comment, blank, tab after nesting
      "k:\n  a:\n    b: 1\n   c: 2\n",                           // back to a column between two levels
      "--- k:\n    - 1\nl: 2\n",  // a mapping on the marker line, closed by a later key
  };
  // Quoted keys and plain values around each length that a word of eight
  // bytes splits: the quote, an escape or a mark in every lane, and at the
  // end of the text.
  for (size_t n = 0; n <= 17; ++n) {
    const std::string k(n, 'k');
    texts.push_back("\"" + k + "\": v\n\"" + k + "\\t\": w\n\"" + k + "\"x: y\n");
    texts.push_back("a: 0\n\"" + k + "\": v");
    texts.push_back("a: 0\n\"" + k);
    texts.push_back("a: 0\nk: " + k + "\nl: " + k + ":x\nm: " + k + "#x\nn: " + k + " #x\no: " + k + ": x\n");
    texts.push_back("a: 0\nk: " + k + ":x");
    texts.push_back("a: 0\nk: " + k + ":\n");
    texts.push_back("a: 0\nk: " + k + " #\nl: v\n");
    texts.push_back("a: 0\n\"" + k + "\"\": v\n");
  }
  // The first line of a document opens its collection on the general path:
  // each case again after a line that opened it, so the quick one reads it.
  const size_t count = texts.size();
  for (size_t i = 0; i < count; ++i) texts.push_back((texts[i][0] == '-' ? "- 0\n" : "a0: 0\n") + texts[i]);
  return texts;
}
