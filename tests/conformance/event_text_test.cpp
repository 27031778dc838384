// The event notation where the suite's own files do not reach: escapes of
// every control byte, empty nodes, unknown kinds and styles.
#include <gtest/gtest.h>

#include <string>

#include "event_text.h"

namespace {

// The event points into value and copies nothing, so the string must outlive its use; a temporary
// passed inside one full expression does. An empty value becomes a null pointer with length 0,
// which puts the null case under test as well.
zarnel_event scalar(const std::string &value, int style) {
  zarnel_event e{};
  e.kind = ZARNEL_EVENT_SCALAR;
  e.style = style;
  e.value = value.empty() ? nullptr : value.data();
  e.value_len = value.size();
  return e;
}

std::string line_of(const zarnel_event &e) {
  std::string out;
  event_text_append(out, e);
  return out;
}

TEST(EventText, EscapesBackslashAndControlBytes) {
  struct row {
    std::string value;
    const char *line;
  };
  // The explicit length matters where the text holds a NUL: without the 3, "x\0y" would end after
  // the x.
  const row rows[] = {
      {std::string("a\\b"), "=VAL \"a\\\\b"},
      {std::string("\n\t\r\b", 4), "=VAL \"\\n\\t\\r\\b"},
      {std::string("x\0y", 3), "=VAL \"x\\0y"},
      {std::string("\x01\x1f\x7f", 3), "=VAL \"\\x01\\x1f\\x7f"},
      {std::string("\xe2\x98\xba \xc2\x85"), "=VAL \"\xe2\x98\xba \xc2\x85"},  // UTF-8 stays as it is
  };
  for (const row &r : rows) EXPECT_EQ(line_of(scalar(r.value, ZARNEL_STYLE_DOUBLE_QUOTED)), r.line);
}

TEST(EventText, StyleSigils) {
  // The index is the style number. Styles 0 and 1 share the plain mark ':', and 6 stands for an
  // unknown style, shown as '?'.
  const char *lines[] = {"=VAL :", "=VAL :", "=VAL '", "=VAL \"", "=VAL |", "=VAL >", "=VAL ?"};
  for (int style = 0; style <= 6; ++style)
    EXPECT_EQ(line_of(scalar("", style)), lines[style]) << "style " << style;
}

TEST(EventText, PropertiesFollowTheFlowMark) {
  const std::string anchor = "a1", tag = "tag:yaml.org,2002:map";
  zarnel_event e{};
  e.kind = ZARNEL_EVENT_MAPPING_START;
  e.flow = 1;
  e.anchor = anchor.data();
  e.anchor_len = anchor.size();
  e.tag = tag.data();
  e.tag_len = tag.size();
  EXPECT_EQ(line_of(e), "+MAP {} &a1 <tag:yaml.org,2002:map>");
  // The same event is used again with its anchor and tag still set, so only the kind and the flow
  // mark change in the expected line.
  e.kind = ZARNEL_EVENT_SEQUENCE_START;
  e.flow = 0;
  EXPECT_EQ(line_of(e), "+SEQ &a1 <tag:yaml.org,2002:map>");
}

TEST(EventText, DocumentMarkersAndAliases) {
  zarnel_event e{};
  e.kind = ZARNEL_EVENT_DOCUMENT_START;
  EXPECT_EQ(line_of(e), "+DOC");
  e.explicit_ = 1;
  EXPECT_EQ(line_of(e), "+DOC ---");
  // explicit_ is still 1 from the step before, which is why the end marker carries "...".
  e.kind = ZARNEL_EVENT_DOCUMENT_END;
  EXPECT_EQ(line_of(e), "-DOC ...");
  const std::string name = "anchor";
  zarnel_event alias{};
  alias.kind = ZARNEL_EVENT_ALIAS;
  // An alias carries its name in value, not in anchor.
  alias.value = name.data();
  alias.value_len = name.size();
  EXPECT_EQ(line_of(alias), "=ALI *anchor");
}

TEST(EventText, UnknownKindIsVisible) {
  zarnel_event e{};
  for (int kind : {0, 11, -3}) {
    e.kind = kind;
    EXPECT_EQ(line_of(e), "?EVENT " + std::to_string(kind));
  }
}

}  // namespace
