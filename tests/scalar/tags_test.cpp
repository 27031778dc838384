/*
 * Checks how tags are named and chosen. Ids are mapped to full URIs and back, spellings of the
 * special floats are brought to one form, and the two schema tables are checked for the functions
 * they hold. The last tests cover zrn_tag_settle, which combines an explicit tag, the schema and
 * the plain flag into one final tag, calling the schema's resolver where the text itself must
 * decide.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "scalar/schema.h"
#include "scalar/tags.h"

namespace {

// The order matters: the tests use the index of each entry as its tag id, so a new standard tag
// has to be placed at its own number.
const char *const k_uris[] = {
    "tag:yaml.org,2002:str",   "tag:yaml.org,2002:int",   "tag:yaml.org,2002:float",
    "tag:yaml.org,2002:bool",  "tag:yaml.org,2002:null",  "tag:yaml.org,2002:timestamp",
    "tag:yaml.org,2002:seq",   "tag:yaml.org,2002:map",   "tag:yaml.org,2002:binary",
    "tag:yaml.org,2002:merge", "tag:yaml.org,2002:value",
};

TEST(TagUri, StandardIdsGiveTheirFullUri) {
  for (unsigned id = 0; id < 11; ++id) EXPECT_STREQ(zarnel_tag_uri(id), k_uris[id]) << id;
}

TEST(TagUri, NoneAndLargerIdsGiveNull) {
  // 256 and 267 would alias 0 and 11 if the id were cut to a byte.
  for (unsigned id : {11u, 12u, 255u, 256u, 267u, UINT_MAX}) EXPECT_EQ(zarnel_tag_uri(id), nullptr) << id;
}

TEST(TagFromUri, EachFullUriGivesItsId) {
  for (unsigned id = 0; id < 11; ++id)
    EXPECT_EQ(zrn_tag_from_uri(k_uris[id], std::strlen(k_uris[id])), static_cast<zarnel_tag_id>(id));
}

TEST(TagFromUri, OneByteMoreOrLessFails) {
  for (const char *uri : k_uris) {
    std::string longer = std::string(uri) + "x";
    // The length covers the terminator, so the zero byte becomes part of the text and must spoil
    // the match just like the "x" above.
    std::string with_null(uri, std::strlen(uri) + 1);  // the terminating zero counted in
    EXPECT_EQ(zrn_tag_from_uri(longer.data(), longer.size()), ZARNEL_TAG_NONE) << uri;
    EXPECT_EQ(zrn_tag_from_uri(with_null.data(), with_null.size()), ZARNEL_TAG_NONE) << uri;
    EXPECT_EQ(zrn_tag_from_uri(uri, std::strlen(uri) - 1), ZARNEL_TAG_NONE) << uri;
  }
}

TEST(TagFromUri, OnlyTheGivenLengthIsRead) {
  const char *text = "tag:yaml.org,2002:strx";
  // Dropping the last byte by length alone leaves the exact string URI, though the buffer goes on
  // with "x".
  EXPECT_EQ(zrn_tag_from_uri(text, std::strlen(text) - 1), ZARNEL_TAG_STR);
}

TEST(TagFromUri, OtherTextsAreNone) {
  // "!binary" gives nothing here because this lookup knows full URIs only; the short form is
  // accepted by zrn_tag_settle, under compat11.
  const char *const others[] = {"!!str",
                                "str",
                                "tag:yaml.org,2002:",
                                "tag:yaml.org,2002:stR",
                                "tag:yaml.org,2003:str",
                                "Tag:yaml.org,2002:str",
                                "!binary",
                                "tag:yaml.org,2002:binar",
                                ""};
  for (const char *t : others) EXPECT_EQ(zrn_tag_from_uri(t, std::strlen(t)), ZARNEL_TAG_NONE) << t;
  // 21 is the length of "tag:yaml.org,2002:str", so a null text is refused even when its length
  // would fit a known URI.
  EXPECT_EQ(zrn_tag_from_uri(nullptr, 21), ZARNEL_TAG_NONE);
}

TEST(TagFloatWord, SpellingsGiveTheCanonicalForm) {
  struct Case {
    const char *text, *canonical;
  };
  // The plus sign is dropped and the minus kept, so "+.INF" becomes ".inf" and "-.INF" becomes
  // "-.inf".
  const Case cases[] = {
      {".inf", ".inf"},   {".Inf", ".inf"},  {".INF", ".inf"},   {"+.inf", ".inf"},
      {"+.Inf", ".inf"},  {"+.INF", ".inf"}, {"-.inf", "-.inf"}, {"-.Inf", "-.inf"},
      {"-.INF", "-.inf"}, {".nan", ".nan"},  {".NaN", ".nan"},   {".NAN", ".nan"},
  };
  for (const Case &c : cases)
    EXPECT_STREQ(zrn_tag_float_word(c.text, std::strlen(c.text)), c.canonical) << c.text;
}

TEST(TagFloatWord, OtherTextsGiveNull) {
  const char *const others[] = {".iNf", ".nAn",  "-.nan", "+.nan", "-.NaN", "inf",
                                "nan",  ".inf ", " .inf", "..inf", ".info", ""};
  for (const char *t : others) EXPECT_EQ(zrn_tag_float_word(t, std::strlen(t)), nullptr) << t;
  // Comparing with a std::string compares characters, not addresses.
  EXPECT_EQ(zrn_tag_float_word(".infinity", 4), std::string(".inf"));  // length decides
  EXPECT_EQ(zrn_tag_float_word(nullptr, 4), nullptr);
}

TEST(SchemaTables, HoldTheirResolvers) {
  EXPECT_EQ(k_core12.resolve, &core12);
  EXPECT_EQ(k_core12.number, &core12_number);
  EXPECT_EQ(k_core12.user, nullptr);
  EXPECT_EQ(k_compat11.resolve, &compat11);
  EXPECT_EQ(k_compat11.number, nullptr);
  EXPECT_EQ(k_compat11.user, nullptr);
}

TEST(SchemaTables, CoreNumberMark) {
  // Zero means an integer and any other mark tested, negative included, a float.
  EXPECT_EQ(core12_number(nullptr, 0), ZARNEL_TAG_INT);
  EXPECT_EQ(core12_number(nullptr, 1), ZARNEL_TAG_FLOAT);
  EXPECT_EQ(core12_number(nullptr, -3), ZARNEL_TAG_FLOAT);
}

TEST(TagSettle, ExplicitTagsPlainScalarsAndTheRest) {
  const char *int_uri = "tag:yaml.org,2002:int";
  const char *str_uri = "tag:yaml.org,2002:str";
  struct Case {
    const zrn_schema *schema;
    const char *tag;  // null: no explicit tag
    bool plain;
    const char *text;
    zarnel_tag_id expected;
  };
  // An explicit tag wins before the text is looked at, so "abc" tagged as int stays int. An
  // unknown tag gives none instead of falling back to the resolver. Without a tag, a plain scalar
  // goes to the schema, or is a string if the schema is null, and a scalar that is not plain is a
  // string whatever it holds.
  const Case cases[] = {
      {&k_core12, int_uri, false, "abc", ZARNEL_TAG_INT},
      {&k_compat11, int_uri, true, "abc", ZARNEL_TAG_INT},
      {&k_core12, str_uri, true, "12", ZARNEL_TAG_STR},
      {nullptr, str_uri, true, "12", ZARNEL_TAG_STR},
      {&k_compat11, "!binary", false, "abc", ZARNEL_TAG_BINARY},
      {&k_compat11, "!binary", true, "abc", ZARNEL_TAG_BINARY},
      {&k_core12, "!binary", false, "abc", ZARNEL_TAG_NONE},
      {nullptr, "!binary", false, "abc", ZARNEL_TAG_NONE},
      {&k_compat11, "!binary2", false, "abc", ZARNEL_TAG_NONE},
      {&k_compat11, "!binar", false, "abc", ZARNEL_TAG_NONE},
      {&k_compat11, "!!binary", false, "abc", ZARNEL_TAG_NONE},
      {&k_core12, "!local", true, "12", ZARNEL_TAG_NONE},
      {&k_core12, nullptr, true, "12", ZARNEL_TAG_INT},
      {&k_core12, nullptr, true, "yes", ZARNEL_TAG_STR},
      {&k_compat11, nullptr, true, "yes", ZARNEL_TAG_BOOL},
      {&k_compat11, nullptr, true, "1:30", ZARNEL_TAG_INT},
      {nullptr, nullptr, true, "12", ZARNEL_TAG_STR},
      {&k_core12, nullptr, false, "12", ZARNEL_TAG_STR},
      {&k_compat11, nullptr, false, "", ZARNEL_TAG_STR},
  };
  for (const Case &c : cases) {
    // strlen must not be given a null pointer, so a case without a tag passes length 0.
    size_t tag_len = c.tag ? std::strlen(c.tag) : 0;
    EXPECT_EQ(zrn_tag_settle(c.schema, c.tag, tag_len, c.plain, c.text, std::strlen(c.text)), c.expected)
        << (c.tag ? c.tag : "(no tag)") << " " << c.text;
  }
}

// A schema's user pointer reaches its resolver.
zarnel_tag_id count_calls(void *user, const char *, size_t) noexcept {
  // The caller must supply an int that outlives the schema's use, as the pointer is cast without a
  // check.
  ++*static_cast<int *>(user);
  return ZARNEL_TAG_TIMESTAMP;
}

TEST(TagSettle, CallsTheResolverWithItsUserPointer) {
  int calls = 0;
  const zrn_schema counting = {count_calls, nullptr, &calls};
  EXPECT_EQ(zrn_tag_settle(&counting, nullptr, 0, true, "x", 1), ZARNEL_TAG_TIMESTAMP);
  // A scalar that is not plain becomes a string without asking the resolver, which is why the
  // count below stays at 1 after two calls.
  EXPECT_EQ(zrn_tag_settle(&counting, nullptr, 0, false, "x", 1), ZARNEL_TAG_STR);
  EXPECT_EQ(calls, 1);
}

}  // namespace
