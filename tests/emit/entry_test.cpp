// The entry points: where the text goes must not change the text.
#include <gtest/gtest.h>

#include "emit_support.h"

namespace {

// Sends documents through the serializer's three outputs, a returned text, a caller's buffer and a
// callback, and expects the same bytes from each. The returned text, taken through to_yaml, is the
// reference for the other two. For the callback, collect gathers the pieces in a collector, which
// also counts the calls and can ask for a stop. Refused and stopped calls are covered too: they
// give a null text or a size of 0.
TEST(EntryPoints, RefuseANullDocument) {
  size_t len = 5;
  EXPECT_EQ(zarnel_serialize(nullptr, &len), nullptr);
  EXPECT_EQ(zarnel_serialize_json(nullptr, &len), nullptr);
  EXPECT_EQ(zarnel_serialize_json_ex(nullptr, &len, 1), nullptr);
  // A refused call leaves the length as it was, so the caller must look at the returned pointer
  // before using it.
  EXPECT_EQ(len, 5u);
  char buffer[8];
  EXPECT_EQ(zarnel_serialize_into(nullptr, buffer, sizeof buffer), 0u);
  EXPECT_EQ(zarnel_serialize_stream(
                nullptr, nullptr, [](void *, const char *, size_t) { return 0; }, nullptr),
            0u);
  parsed_doc doc = parse_yaml("a");
  EXPECT_EQ(zarnel_serialize_stream(doc.get(), nullptr, nullptr, nullptr), 0u);
}

TEST(EntryPoints, EmptyStreamGivesAnEmptyText) {
  doc_ptr doc(zarnel_document_new());
  for (bool json : {false, true}) {
    // The 9 makes sure that the 0 is really stored. An empty stream is no failure: the text is not
    // null, ends in a zero byte and still has to be freed.
    size_t len = 9;
    char *text = json ? zarnel_serialize_json(doc.get(), &len) : zarnel_serialize(doc.get(), &len);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(text[0], '\0');
    zarnel_free(text);
  }
}

TEST(EntryPoints, ShortOptionsRecordsAreIgnored) {
  parsed_doc doc = parse_yaml("- a\n");
  zarnel_emit_options short_record = emit_options(true, true);
  // 8 is less than the size of the record, so canonical and explicit_start, both set here, must
  // have no effect.
  short_record.size = 8;
  EXPECT_EQ(to_yaml(doc.get(), &short_record), "- a\n");
}

TEST(EntryPoints, CallerBufferGetsTheTextOnlyWhenItFits) {
  parsed_doc doc = parse_yaml("a: [1, 2]\nb: c\n");
  const std::string full = to_yaml(doc.get());
  std::string buffer(full.size() + 1, '#');
  // A null buffer of size 0 asks for the length alone. The result leaves out the final zero byte,
  // so a buffer needs one byte more, and a result not below the capacity means that nothing was
  // stored.
  EXPECT_EQ(zarnel_serialize_into(doc.get(), nullptr, 0), full.size());
  EXPECT_EQ(zarnel_serialize_into(doc.get(), buffer.data(), full.size()), full.size());
  EXPECT_EQ(buffer, std::string(full.size() + 1, '#')) << "nothing is stored when one byte is missing";
  EXPECT_EQ(zarnel_serialize_into(doc.get(), buffer.data(), buffer.size()), full.size());
  EXPECT_EQ(buffer, full + '\0');
}

struct collector {
  std::string text;
  size_t calls = 0;
  size_t stop_at = 0;  // stop on this call (0: never)
  size_t largest = 0;
};

int collect(void *user, const char *bytes, size_t len) {
  auto *c = static_cast<collector *>(user);
  ++c->calls;
  // The call is counted before this test, but its bytes are not kept, so calls includes the one
  // that asked to stop.
  if (c->stop_at && c->calls == c->stop_at) return 1;
  c->text.append(bytes, len);
  if (len > c->largest) c->largest = len;
  return 0;
}

// A document of many pairs and one scalar longer than the stream buffer.
std::string big_input() {
  std::string text;
  for (int i = 0; i < 20000; ++i)
    text += "key" + std::to_string(i) + ": [value, " + std::to_string(i) + "]\n";
  text += "long: " + std::string(300000, 'x') + "\n";
  return text;
}

TEST(EntryPoints, StreamAndBufferGiveTheSameBytes) {
  const std::string inputs[] = {"a", "- x\n- {k: v}\n", big_input()};
  const zarnel_emit_options modes[] = {emit_options(false), emit_options(true), emit_options(false, true)};
  for (const std::string &input : inputs) {
    parsed_doc doc = parse_yaml(input);
    ASSERT_TRUE(doc);
    for (const zarnel_emit_options &options : modes) {
      const std::string full = to_yaml(doc.get(), &options);
      collector c;
      EXPECT_EQ(zarnel_serialize_stream(doc.get(), &options, collect, &c), full.size());
      EXPECT_EQ(c.text, full);
      // The scalar of 300000 bytes is longer than this limit, so it has to arrive in several
      // pieces.
      EXPECT_LE(c.largest, 131072u);
      std::string buffer(full.size() + 1, '\0');
      EXPECT_EQ(zarnel_serialize_into_ex(doc.get(), &options, buffer.data(), buffer.size()), full.size());
      EXPECT_EQ(buffer, full + '\0');
    }
  }
}

TEST(EntryPoints, StreamStopsForGoodWhenTheCallbackAsks) {
  parsed_doc doc = parse_yaml(big_input());
  // Stopping at the fifth call needs a text of at least five pieces; big_input is about 778 KB,
  // which is nearly six times the largest piece.
  for (size_t stop_at : {1u, 2u, 5u}) {
    collector c;
    c.stop_at = stop_at;
    EXPECT_EQ(zarnel_serialize_stream(doc.get(), nullptr, collect, &c), 0u);
    EXPECT_EQ(c.calls, stop_at) << "the callback is not called after it asked to stop";
  }
}

}  // namespace
