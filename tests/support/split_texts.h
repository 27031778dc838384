// Texts that mislead a splitter looking for document starts in a fed text:
// quotes that belong to plain scalars, tags, comments or block scalars, flow
// collections open over '---' lines, directives, and quotes after the
// marker lines. The fixed ones are small faults seen before; the random ones
// are built from the same fragments.
#pragma once

#include <random>
#include <string>
#include <vector>

inline const std::vector<std::string> &misleading_split_texts() {
  static const std::vector<std::string> texts = {
      // A quote inside a plain scalar taken as opening a quoted one.
      "x \": \"\n---\n\"",
      "x \": \"\n---\nb\n",
      "- a\"b\n---\n'c\n",
      // A quote inside a tag or an anchor.
      "!a\"b ': x\n---\n\"\n",
      "&a\"b c\n--- \"d\n",
      // A quote inside a comment, a block scalar or a key.
      "a: 1 # \"\n---\n\"b\"\n",
      "k: |\n  \"\n---\n\"x\"\n",
      "k: >\n  ' ---\n--- 'y'\n",
      "\"k\": '\n---\n'\n",
      // Flow collections open over a marker line.
      "[a, \"b\n---\n\"]\n",
      "{a: [\n---\n]}\n",
      "[a,\n--- x]\n",
      // Quoted scalars over a marker line, and directives before one.
      "'a\n--- b'\n",
      "\"a\\\"\n---\n\"\n",
      "...\n%TAG !e! tag:e:\n--- !e!x \"y\n",
      "...\n\xC2\x85%TAG !e! tag:e:\n--- !e!x y\n",
  };
  return texts;
}

// A text of random fragments from the kinds above, with '---' lines and
// quotes between them; the same for the same seed.
inline std::string random_split_text(unsigned seed) {
  static const char *const k_fragments[] = {
      "x \": \"\n", "a: b\"c\n", "!t\"x y\n", "&a\"b c\n", "# it's\n",  "k: 1 # \"\n", "- 'q\n", "\"\n",
      "'\n",        "[a, \"b\n", "{k: [\n",   "]\n",       "}\n",       "|\n  \"\n",   "> '\n",  "---\n",
      "--- \"\n",   "--- '\n",   "--- |\n",   "...\n",     "%TAG !e! t:\n", "a:\n  b\n", "\"k\": v\n",
      "\r\n",       "---\r\n"};
  constexpr unsigned k_count = sizeof k_fragments / sizeof *k_fragments;
  std::mt19937 rng(seed);
  std::string out;
  const unsigned n = 2 + static_cast<unsigned>(rng() % 8);
  for (unsigned i = 0; i < n; ++i) out += k_fragments[rng() % k_count];
  return out;
}
