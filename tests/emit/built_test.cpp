// Scalars built through the interface, whose styles the parser never chose:
// the emitter must still write text that reads back the same.
#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

#include "emit_support.h"

namespace {

// A document whose root is one scalar.
doc_ptr scalar_doc(const std::string &text, int style) {
  doc_ptr doc(zarnel_document_new());
  zarnel_node *n = zarnel_node_new_scalar(doc.get(), text.data(), text.size(), style);
  // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which a function returning a
  // doc_ptr cannot do.
  EXPECT_EQ(zarnel_document_set_root(doc.get(), n), ZARNEL_OK);
  return doc;
}

// The style is only a request. The yaml text shows what the emitter makes of it, so a row can ask
// for plain and expect quotes.
struct style_case {
  std::string text;
  int style;
  std::string yaml;  // the block output
  std::string json;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of style_case.
void PrintTo(const style_case &c, std::ostream *out) {
  *out << testing::PrintToString(c.text) << " style " << c.style;
}

class BuiltScalar : public testing::TestWithParam<style_case> {};

// Compares exact texts and parses nothing, so a new row needs a YAML text known to read back as
// its input.
TEST_P(BuiltScalar, IsWrittenInAStyleThatReadsBack) {
  const style_case &c = GetParam();
  doc_ptr doc = scalar_doc(c.text, c.style);
  EXPECT_EQ(to_yaml(doc.get()), c.yaml);
  EXPECT_EQ(to_json(doc.get()), c.json);
}

// A plain text that would read as syntax gets single quotes, and one with a tab or control
// character gets double quotes and escapes. Asking for a quoted or block style marks "123" and
// "null" as strings, so they are quoted when the block form is dropped. Literal headers follow the
// final breaks: none gives "|-", one gives "|", more give "|+". " a\nb\n" needs "|2", since its
// first line has a blank of its own: two columns of indent plus that blank make three.
INSTANTIATE_TEST_SUITE_P(
    Styles, BuiltScalar,
    testing::Values(
        style_case{"a: b", ZARNEL_STYLE_PLAIN, "'a: b'\n", "\"a: b\"\n"},
        style_case{"- x", ZARNEL_STYLE_PLAIN, "'- x'\n", "\"- x\"\n"},
        style_case{"-", ZARNEL_STYLE_PLAIN, "'-'\n", "\"-\"\n"},
        style_case{"a\tb", ZARNEL_STYLE_PLAIN, "\"a\\tb\"\n", "\"a\\tb\"\n"},
        style_case{"a:b", ZARNEL_STYLE_PLAIN, "a:b\n", "\"a:b\"\n"},
        style_case{"-x", ZARNEL_STYLE_PLAIN, "-x\n", "\"-x\"\n"},
        style_case{" lead", ZARNEL_STYLE_PLAIN, "' lead'\n", "\" lead\"\n"},
        style_case{"# not a comment", ZARNEL_STYLE_PLAIN, "'# not a comment'\n", "\"# not a comment\"\n"},
        style_case{"a #b", ZARNEL_STYLE_PLAIN, "'a #b'\n", "\"a #b\"\n"},
        style_case{"", ZARNEL_STYLE_PLAIN, "---\n", "null\n"},
        style_case{"", ZARNEL_STYLE_DOUBLE_QUOTED, "\"\"\n", "\"\"\n"},
        style_case{"123", ZARNEL_STYLE_PLAIN, "123\n", "123\n"},
        style_case{"123", ZARNEL_STYLE_SINGLE_QUOTED, "'123'\n", "\"123\"\n"},
        style_case{"123", ZARNEL_STYLE_LITERAL, "'123'\n", "\"123\"\n"},
        style_case{"null", ZARNEL_STYLE_FOLDED, "'null'\n", "\"null\"\n"},
        style_case{"word", ZARNEL_STYLE_LITERAL, "word\n", "\"word\"\n"},
        style_case{"a\r\nb", ZARNEL_STYLE_LITERAL, "\"a\\r\\nb\"\n", "\"a\\r\\nb\"\n"},
        style_case{"a\nb\n", ZARNEL_STYLE_LITERAL, "|\n  a\n  b\n", "\"a\\nb\\n\"\n"},
        style_case{"a\nb", ZARNEL_STYLE_LITERAL, "|-\n  a\n  b\n", "\"a\\nb\"\n"},
        style_case{"a\n\n", ZARNEL_STYLE_LITERAL, "|+\n  a\n\n", "\"a\\n\\n\"\n"},
        style_case{" a\nb\n", ZARNEL_STYLE_LITERAL, "|2\n   a\n  b\n", "\" a\\nb\\n\"\n"},
        style_case{"\n\n", ZARNEL_STYLE_LITERAL, "\"\\n\\n\"\n", "\"\\n\\n\"\n"},
        style_case{"it's", ZARNEL_STYLE_SINGLE_QUOTED, "'it''s'\n", "\"it's\"\n"},
        style_case{"a\nb", ZARNEL_STYLE_SINGLE_QUOTED, "\"a\\nb\"\n", "\"a\\nb\"\n"},
        style_case{"\x01\x1b\xe2\x80\xa8", ZARNEL_STYLE_PLAIN, "\"\\x01\\e\\L\"\n",
                   "\"\\u0001\\u001b\xe2\x80\xa8\"\n"},
        // bytes that are no UTF-8: one escape per byte
        style_case{"a\xc2\x80", ZARNEL_STYLE_PLAIN, "\"a\\x80\"\n", "\"a\xc2\x80\"\n"},
        style_case{"\xc2\x85\xc2\x9f\xef\xbb\xbf\xef\xbf\xbe", ZARNEL_STYLE_SINGLE_QUOTED,
                   "\"\\N\\x9f\\uFEFF\\uFFFE\"\n", "\"\xc2\x85\xc2\x9f\xef\xbb\xbf\xef\xbf\xbe\"\n"},
        style_case{"--- a", ZARNEL_STYLE_PLAIN, "'--- a'\n", "\"--- a\"\n"},
        style_case{"...", ZARNEL_STYLE_PLAIN, "'...'\n", "\"...\"\n"}));

// A key of 1024 characters still fits the "key: value" form, and longer ones need "? ". The length
// that counts is the written one: 300 control bytes at four characters each make 1200. A literal
// key is quoted instead, which keeps it on one line.
TEST(BuiltKeys, LongAndBlockKeysUseTheExplicitForm) {
  struct key_case {
    std::string key;
    int style;
    std::string yaml;
  };
  const std::string long_key(1100, 'k');
  const std::string quoted_long(300, '\x01');  // fits raw, not once escaped
  std::string escaped;
  for (int i = 0; i < 300; ++i) escaped += "\\x01";
  const key_case cases[] = {
      {"k", ZARNEL_STYLE_PLAIN, "k: v\n"},
      {std::string(1024, 'k'), ZARNEL_STYLE_PLAIN, std::string(1024, 'k') + ": v\n"},
      {long_key, ZARNEL_STYLE_PLAIN, "? " + long_key + "\n: v\n"},
      {quoted_long, ZARNEL_STYLE_DOUBLE_QUOTED, "? \"" + escaped + "\"\n: v\n"},
      {"a\nb\n", ZARNEL_STYLE_LITERAL, "\"a\\nb\\n\": v\n"},
  };
  for (const key_case &c : cases) {
    doc_ptr doc(zarnel_document_new());
    zarnel_node *map = zarnel_node_new_mapping(doc.get());
    zarnel_node *key = zarnel_node_new_scalar(doc.get(), c.key.data(), c.key.size(), c.style);
    zarnel_node *value = zarnel_node_new_scalar(doc.get(), "v", 1, ZARNEL_STYLE_PLAIN);
    ASSERT_EQ(zarnel_node_map_add_node(map, key, value), ZARNEL_OK);
    ASSERT_EQ(zarnel_document_set_root(doc.get(), map), ZARNEL_OK);
    const std::string yaml = to_yaml(doc.get());
    EXPECT_EQ(yaml, c.yaml);
    parsed_doc back = parse_yaml(yaml);
    ASSERT_TRUE(back) << zarnel_last_error(nullptr, nullptr);
  }
}

// The spelling in the output is left open; only the tag read back counts. "!a!b" and "!!twice"
// look like handle shorthands, and the blank and '>' in another would end a tag written raw.
TEST(BuiltTags, EveryTagReadsBackAsTheSameText) {
  const std::string tags[] = {
      "!",        "!local", "!a!b", "!x,y", "!!twice", "tag:example,2000:my_type", "tag:x,1:sp ace>#%{}",
      "!\xc3\xa9"};
  for (const std::string &tag : tags) {
    doc_ptr doc = scalar_doc("x", ZARNEL_STYLE_PLAIN);
    zarnel_node *root = zarnel_document_root(doc.get(), 0);
    ASSERT_EQ(zarnel_node_set_tag(root, tag.data(), tag.size()), ZARNEL_OK);
    const std::string yaml = to_yaml(doc.get());
    parsed_doc back = parse_yaml(yaml);
    ASSERT_TRUE(back) << yaml << zarnel_last_error(nullptr, nullptr);
    size_t len = 0;
    const char *t = zarnel_node_tag(zarnel_document_root(back.get(), 0), &len);
    // A missing tag may come back as null, which std::string must not be given; it then compares
    // as empty and fails.
    EXPECT_EQ(std::string(t ? t : "", len), tag) << yaml;
  }
}

TEST(FloatOutput, DoesNotDependOnTheLocale) {
  // Copied at once, because a later setlocale may overwrite the string this pointer refers to.
  const char *previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
#ifdef VOZAREZAZ_TEST_LOCPATH
  setenv("LOCPATH", VOZAREZAZ_TEST_LOCPATH, 1);
#endif
  // The second locale is tried only if the first fails. When both fail the locale is unchanged, so
  // skipping needs no restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  // JSON copies texts that already are JSON numbers and writes the others anew.
  parsed_doc doc = parse_yaml("[1.5, 2.25e-7, +0.5, .25e-7]");
  const zarnel_emit_options canonical = emit_options(true);
  const std::string json = to_json(doc.get()), yaml = to_yaml(doc.get(), &canonical);
  // The locale belongs to the whole process, so it is put back before the checks, once both texts
  // are made.
  std::setlocale(LC_NUMERIC, saved.c_str());
  // "+0.5" and ".25e-7" are no JSON numbers and are rewritten, while 2.25e-7 is copied. Canonical
  // YAML rewrites that one too, as 2.25e-07.
  EXPECT_EQ(json, "[1.5, 2.25e-7, 0.5, 2.5e-08]\n");
  EXPECT_EQ(yaml, "---\n[1.5, 2.25e-07, 0.5, 2.5e-08]\n");
}

}  // namespace
