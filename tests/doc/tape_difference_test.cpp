// Proof by difference: a text parsed in tape mode, its nodes built from the
// tape on first use, gives exactly the documents and failures of the direct
// parse, over the YAML test suite, generated documents and mutated texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "store_support.h"
#include "tape_difference.h"

namespace fs = std::filesystem;

namespace {

// The first entry is also used alone by the dense texts, so it should keep its place and its
// default depth limit.
constexpr zarnel_parse_options k_schemas[] = {
    {ZARNEL_SCHEMA_CORE12, 0, 0},
    {ZARNEL_SCHEMA_COMPAT11, 0, 0},
    {ZARNEL_SCHEMA_AUTO, 0, 0},
    {ZARNEL_SCHEMA_CORE12, 3, 0},  // a nesting limit the texts reach
};

std::vector<std::string> suite_texts() {
  std::vector<std::pair<std::string, std::string>> found;
  std::error_code ec;
  // With an error code passed in, a missing folder yields an empty list instead of an exception;
  // the callers decide what that means.
  for (const auto &entry : fs::recursive_directory_iterator(suite_root(), ec)) {
    if (!entry.is_directory() || !fs::exists(entry.path() / "in.yaml")) continue;
    std::ifstream in(entry.path() / "in.yaml", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    found.emplace_back(entry.path().string(), s.str());
  }
  // Directory order is unspecified. Sorting by path keeps the index in a failure message, and the
  // random edits drawn for each text, tied to the same file.
  std::sort(found.begin(), found.end());
  std::vector<std::string> texts;
  for (auto &f : found) texts.push_back(std::move(f.second));
  return texts;
}

void expect_same_in_both_modes(const std::string &text, const std::string &what) {
  for (const zarnel_parse_options &options : k_schemas) {
    const std::string difference = tape_mode_difference(text, options);
    EXPECT_EQ(difference, "") << what << " (schema " << options.schema << ", depth limit " << options.max_depth
                              << "):\n"
                              << text;
  }
}

TEST(tape_difference, suite_texts_give_the_same_documents_and_failures) {
  const std::vector<std::string> texts = suite_texts();
  if (texts.empty()) GTEST_SKIP() << "the YAML test suite is not at " << suite_root();
  for (size_t i = 0; i < texts.size(); ++i) expect_same_in_both_modes(texts[i], "suite text " + std::to_string(i));
}

// Random documents from pieces that reach every record kind: block pairs
// and items, anchors and aliases, tags, quoted and block scalars, flow
// collections the flow builder takes whole and ones it leaves to the engine.
class generator {
 public:
  // A seed fixes the sequence of draws, so the seed in a failure message leads back to its text.
  // Texts need not be valid, because the tests ask only that both modes agree, also on failures.
  explicit generator(unsigned seed) : rng_(seed) {}

  std::string document() {
    // Anchors belong to one document, so numbering restarts and aliases name only anchors of the
    // document being written.
    anchors_ = 0;
    std::string out;
    if (pick(4) == 0) out += "%YAML 1.1\n---\n";
    if (pick(3) == 0) out += "--- ";
    out += pick(2) ? block_mapping(0, 0) : block_sequence(0, 0);
    if (pick(3) == 0) out += "...\n";
    return out;
  }

 private:
  // Draws from 0 to n - 1, both included. n must be at least 1, since 0 would wrap around.
  unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }

  std::string scalar() {
    static const char *const plain[] = {"a", "word", "12", "-3", "0o17", "017", "1.5", "1e3", ".inf", "true",
                                        "yes", "off", "null", "~", "2001-12-14", "a b c", "x:y", "<<"};
    static const char *const quoted[] = {"\"q\"", "\"esc\\tape\\n\"", "'single'", "'it''s'", "\"\"", "\"\\u00e9\""};
    switch (pick(10)) {
      case 0:
      case 1:
        return quoted[pick(sizeof quoted / sizeof *quoted)];
      case 2:
        // With two anchors so far this gives *a0 or *a1. With none there is nothing to refer to,
        // and the case falls through to define one.
        if (anchors_) return "*a" + std::to_string(pick(anchors_));
        [[fallthrough]];
      case 3:
        return "&a" + std::to_string(anchors_++) + " " + plain[pick(sizeof plain / sizeof *plain)];
      case 4:
        return (pick(2) ? "!!str " : "!local ") + std::string(plain[pick(sizeof plain / sizeof *plain)]);
      default:
        return plain[pick(sizeof plain / sizeof *plain)];
    }
  }

  std::string flow(int depth) {
    // Past depth 2 only an empty collection is possible, which ends the recursion: starting from
    // flow(0), the innermost collection is at most the fourth level.
    switch (depth > 2 ? 0 : pick(6)) {
      case 0:
        return pick(2) ? "[]" : "{}";
      case 1:
        return "[1, \"two\", true, null, " + flow(depth + 1) + "]";
      case 2:
        return "{\"k\": " + flow(depth + 1) + ", \"n\": -2.5e3}";
      case 3:
        return "[" + scalar() + ", " + scalar() + "]";  // anchors and plain words: the engine's walk
      case 4:
        return "{a: " + scalar() + ", b: [x, y]}";
      default:
        return "[\"esc\\\"aped\", {\"k\": [1,\n  2]}]";
    }
  }

  // Writes what follows a key's colon, up to and including a line break. Nested lines are indented
  // by two more than the key. Past depth 3 only the first three cases remain, none of which nests
  // a block.
  std::string value(int depth, int indent) {
    const std::string pad(indent + 2, ' ');
    switch (depth > 3 ? pick(3) : pick(9)) {
      case 0:
        return " " + scalar() + "\n";
      case 1:
        return " " + flow(0) + "\n";
      case 2:
        return "\n";  // an empty value
      case 3:
        return " |\n" + pad + "line one\n" + pad + " line two\n";
      case 4:
        return " >-\n" + pad + "folded\n" + pad + "text\n\n";
      case 5:
        return " plain\n" + pad + "continued\n";
      case 6:
        // The anchor or tag stays on the key's line and applies to the mapping that starts on the
        // next one.
        return (pick(2) ? " &a" + std::to_string(anchors_++) : std::string(" !!map")) + "\n" +
               block_mapping(depth + 1, indent + 2);
      case 7:
        return "\n" + block_sequence(depth + 1, indent + 2);
      default:
        return "\n" + block_mapping(depth + 1, indent + 2);
    }
  }

  std::string key() {
    static const char *const keys[] = {"k", "key", "a b", "\"quoted\"", "'single'", "1", "true", "<<", "? x"};
    const std::string k = keys[pick(sizeof keys / sizeof *keys)];
    // The explicit key ends its own line and brings no colon, which tells block_mapping to write
    // one.
    return k == "? x" ? "? x\n" : k + ":";
  }

  std::string block_mapping(int depth, int indent) {
    std::string out;
    const std::string pad(indent, ' ');
    // Runs one to four times, so a block mapping is never empty. Keys come from a short list and
    // may repeat within a mapping.
    for (unsigned n = 1 + pick(4); n--;) {
      std::string k = key();
      if (k == "? x\n")
        out += pad + k + pad + ":" + value(depth, indent);
      else
        out += pad + k + value(depth, indent);
      if (pick(6) == 0) out += pad + "# a comment\n";
    }
    return out;
  }

  std::string block_sequence(int depth, int indent) {
    std::string out;
    const std::string pad(indent, ' ');
    for (unsigned n = 1 + pick(4); n--;) {
      // Past depth 3 only scalar items are written, so mutual recursion with block_mapping ends.
      switch (depth > 3 ? 0 : pick(5)) {
        case 0:
          out += pad + "- " + scalar() + "\n";
          break;
        case 1:
          out += pad + "- " + flow(0) + "\n";
          break;
        case 2:
          out += pad + "-\n" + block_mapping(depth + 1, indent + 2);
          break;
        case 3:
          out += pad + "- " + key() + " " + scalar() + "\n";
          break;
        default:
          out += pad + "-\n" + block_sequence(depth + 1, indent + 2);
      }
    }
    return out;
  }

  std::mt19937 rng_;
  unsigned anchors_ = 0;
};

TEST(tape_difference, generated_documents_give_the_same_documents_and_failures) {
  for (unsigned seed = 0; seed < 400; ++seed) {
    generator g(seed);
    std::string text = g.document();
    // Every third text gets a second document from the same generator, which continues its random
    // sequence but starts its anchors afresh.
    if (seed % 3 == 0) text += "---\n" + g.document();
    expect_same_in_both_modes(text, "generated text " + std::to_string(seed));
  }
}

// Texts one edit away from valid ones: most fail, at places all over the
// grammar, and must fail the same way in both modes.
TEST(tape_difference, mutated_texts_give_the_same_documents_and_failures) {
  // A missing suite does not skip this test; the generated texts are still mutated.
  std::vector<std::string> texts = suite_texts();
  for (unsigned seed = 0; seed < 100; ++seed) texts.push_back(generator(seed).document());
  static const char k_bytes[] = ":-[]{},&*!|>#'\"?\n \t%@`\\";
  std::mt19937 rng(7);
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string &text = texts[i];
    // An empty text has no position to edit, and size() - 1 would wrap around.
    if (text.empty()) continue;
    // Six edits per text, two each of erase, insert and replace. The byte is drawn for an erase
    // too, though unused there.
    for (int m = 0; m < 6; ++m) {
      std::string mutant = text;
      const size_t at = std::uniform_int_distribution<size_t>(0, text.size() - 1)(rng);
      // The upper bound is inclusive and the array ends in a terminating zero, so the last usable
      // index is its size minus 2.
      const char byte = k_bytes[std::uniform_int_distribution<size_t>(0, sizeof k_bytes - 2)(rng)];
      switch (m % 3) {
        case 0:
          mutant.erase(at, 1);
          break;
        case 1:
          mutant.insert(at, 1, byte);
          break;
        default:
          mutant[at] = byte;
      }
      expect_same_in_both_modes(mutant, "text " + std::to_string(i) + ", edit " + std::to_string(m));
    }
  }
}

// Texts that record more words than the tape's first size: it grows.
TEST(tape_difference, dense_texts_grow_the_tape) {
  // Three ways to record much from few bytes: 5000 pairs with empty key and value at two bytes
  // each, 900 sequences open at once, and 9000 short items that are collections themselves.
  std::string flow_pairs = "[";
  for (int i = 0; i < 5000; ++i) flow_pairs += ":,";
  flow_pairs += "]";
  std::string nested;
  for (int i = 0; i < 900; ++i) nested += "[";
  for (int i = 0; i < 900; ++i) nested += "]";
  std::string seq_ends;
  for (int i = 0; i < 3000; ++i) seq_ends += "- []\n- !t {}\n- - a\n";
  for (const std::string &text : {flow_pairs, nested, seq_ends}) {
    const std::string difference = tape_mode_difference(text, k_schemas[0]);
    // Only the first 40 characters are printed, since these texts run to thousands of bytes.
    EXPECT_EQ(difference, "") << text.substr(0, 40);
  }
}

}  // namespace
