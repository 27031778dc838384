// The general flow parser: every flow form, held-back single-pair mappings,
// flow collections as block keys, and the errors of flow context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_harness.h"

namespace {

// Feeds short YAML texts to parse_body and compares the events it reports, joined by '|', or the
// error code with its line and column. One parameterised test serves both tables, so a case
// expects failure simply by giving an error string. Separate tests cover key length, nesting depth
// and which callback receives the scalars of a single-pair mapping. That last test drives an
// engine directly with a sink of its own, whose counters the callbacks reach through the user
// pointer.
struct flow_case {
  const char *text;
  const char *expected;  // body of events, or "error C at L:C"
};

class Flow : public ::testing::TestWithParam<flow_case> {};

TEST_P(Flow, Events) {
  EXPECT_EQ(parse_body(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Flow,
    ::testing::Values(
        flow_case{"[a, b]", "+SEQ []|=VAL :a|=VAL :b|-SEQ"},
        flow_case{"[a, b, ]", "+SEQ []|=VAL :a|=VAL :b|-SEQ"}, flow_case{"[]", "+SEQ []|-SEQ"},
        flow_case{"{}", "+MAP {}|-MAP"},
        flow_case{"[a: 1, b]", "+SEQ []|+MAP {}|=VAL :a|=VAL :1|-MAP|=VAL :b|-SEQ"},
        flow_case{"[[x]: 1]", "+SEQ []|+MAP {}|+SEQ []|=VAL :x|-SEQ|=VAL :1|-MAP|-SEQ"},
        flow_case{"[a: [b: c]]",
                  "+SEQ []|+MAP {}|=VAL :a|+SEQ []|+MAP {}|=VAL :b|=VAL :c|-MAP|-SEQ|-MAP|-SEQ"},
        flow_case{"{a, b: c}", "+MAP {}|=VAL :a|=VAL :|=VAL :b|=VAL :c|-MAP"},
        flow_case{"{a: [b, c], d: {e: f}}",
                  "+MAP {}|=VAL :a|+SEQ []|=VAL :b|=VAL :c|-SEQ|=VAL :d|+MAP {}|=VAL :e|=VAL :f|-MAP|-MAP"},
        flow_case{"[a b]", "+SEQ []|=VAL :a b|-SEQ"}, flow_case{"[a, b c]", "+SEQ []|=VAL :a|=VAL :b c|-SEQ"},
        flow_case{"[a#b, c:d]", "+SEQ []|=VAL :a#b|=VAL :c:d|-SEQ"},
        flow_case{"{a:1}", "+MAP {}|=VAL :a:1|=VAL :|-MAP"},
        flow_case{"{a:[b]}", "+MAP {}|=VAL :a|+SEQ []|=VAL :b|-SEQ|-MAP"},
        flow_case{"{\"a\":b}", "+MAP {}|=VAL \"a|=VAL :b|-MAP"},
        flow_case{"[\"JSON like\":adjacent]", "+SEQ []|+MAP {}|=VAL \"JSON like|=VAL :adjacent|-MAP|-SEQ"},
        flow_case{"[{JSON: like}:adjacent]",
                  "+SEQ []|+MAP {}|+MAP {}|=VAL :JSON|=VAL :like|-MAP|=VAL :adjacent|-MAP|-SEQ"},
        flow_case{"{ \"foo\" # c\n  :bar }", "+MAP {}|=VAL \"foo|=VAL :bar|-MAP"},
        flow_case{"k: {\n k\n :\n v\n }", "+MAP|=VAL :k|+MAP {}|=VAL :k|=VAL :v|-MAP|-MAP"},
        flow_case{"{ multi\n  line: value}", "+MAP {}|=VAL :multi line|=VAL :value|-MAP"},
        // Blank lines inside a folded plain scalar stay line feeds.
        flow_case{"[a\n\nb]", "+SEQ []|=VAL :a\\nb|-SEQ"}, flow_case{"[a\n b]", "+SEQ []|=VAL :a b|-SEQ"},
        flow_case{"[? a : b, ? c]", "+SEQ []|+MAP {}|=VAL :a|=VAL :b|-MAP|+MAP {}|=VAL :c|=VAL :|-MAP|-SEQ"},
        flow_case{"{? : x, ?}", "+MAP {}|=VAL :|=VAL :x|=VAL :|=VAL :|-MAP"},
        flow_case{"[ : x ]", "+SEQ []|+MAP {}|=VAL :|=VAL :x|-MAP|-SEQ"},
        flow_case{"[&a x, *a, !t , &b]", "+SEQ []|=VAL &a :x|=ALI *a|=VAL <!t> :|=VAL &b :|-SEQ"},
        flow_case{"&s !t [a]", "+SEQ [] &s <!t>|=VAL :a|-SEQ"},
        flow_case{"['a', \"b\\tc\"]", "+SEQ []|=VAL 'a|=VAL \"b\\tc|-SEQ"},
        // Texts longer than their bodies, which first take room of their bodies' length.
        flow_case{"[\"\\L\\P\", \"\\x41\\N\"]",
                  "+SEQ []|=VAL \"\xE2\x80\xA8\xE2\x80\xA9|=VAL \"A\xC2\x85|-SEQ"},
        flow_case{"[a, # note\n b]", "+SEQ []|=VAL :a|=VAL :b|-SEQ"},
        flow_case{"{ matches\n% : 20 }", "+MAP {}|=VAL :matches %|=VAL :20|-MAP"},
        flow_case{"- [\n\t\n foo\n ]", "+SEQ|+SEQ []|=VAL :foo|-SEQ|-SEQ"},
        flow_case{"[\n\ta]", "+SEQ []|=VAL :a|-SEQ"}, flow_case{"\t[1, 2]", "+SEQ []|=VAL :1|=VAL :2|-SEQ"},
        // Flow collections in block context: values and implicit keys.
        flow_case{"k: [a,\n b]", "+MAP|=VAL :k|+SEQ []|=VAL :a|=VAL :b|-SEQ|-MAP"},
        flow_case{"[a]: b", "+MAP|+SEQ []|=VAL :a|-SEQ|=VAL :b|-MAP"},
        flow_case{"[don't]: x", "+MAP|+SEQ []|=VAL :don't|-SEQ|=VAL :x|-MAP"},
        flow_case{"&m\n&k [a]: b", "+MAP &m|+SEQ [] &k|=VAL :a|-SEQ|=VAL :b|-MAP"},
        flow_case{"&m\n[a]", "+SEQ [] &m|=VAL :a|-SEQ"},
        flow_case{"- {a: b}: c\n  d: e",
                  "+SEQ|+MAP|+MAP {}|=VAL :a|=VAL :b|-MAP|=VAL :c|=VAL :d|=VAL :e|-MAP|-SEQ"},
        flow_case{"a: 1\n[b]: 2", "+MAP|=VAL :a|=VAL :1|+SEQ []|=VAL :b|-SEQ|=VAL :2|-MAP"}));

INSTANTIATE_TEST_SUITE_P(
    Errors, Flow,
    ::testing::Values(flow_case{"[ , a]", "error 1 at 1:3"}, flow_case{"[a, , ]", "error 1 at 1:5"},
                      flow_case{"[- a]", "error 1 at 1:2"}, flow_case{"[-]", "error 1 at 1:2"},
                      flow_case{"[a] [b]", "error 1 at 1:5"}, flow_case{"['a' 'b']", "error 1 at 1:6"},
                      flow_case{"[", "error 1 at 1:1"}, flow_case{"[a}", "error 1 at 1:3"},
                      flow_case{"{a]", "error 1 at 1:3"}, flow_case{"[a, |x]", "error 1 at 1:5"},
                      flow_case{"[a\n---\n]", "error 1 at 2:1"}, flow_case{"[ a\n b: c ]", "error 1 at 2:3"},
                      flow_case{"[ \"a\nb\": c ]", "error 1 at 2:3"},
                      flow_case{"k: [a,\nb]", "error 7 at 2:1"}, flow_case{"- [\n\tfoo]", "error 5 at 2:1"},
                      flow_case{"k: [a]: b", "error 1 at 1:7"}, flow_case{"[a,\nb]: c", "error 1 at 2:3"},
                      flow_case{"[a]\n: b", "error 1 at 2:1"}, flow_case{"&a &b [x]", "error 1 at 1:4"},
                      flow_case{"[a]]", "error 1 at 1:4"}, flow_case{"['a", "error 6 at 1:2"}));

// The error points at the start of the key, column 2, not at the ':' that reveals it as one.
// Within braces the same 1025 bytes pass.
TEST(FlowLimits, SinglePairKeysOfSequencesAreLimitedAndMappingKeysAreNot) {
  const std::string key(1025, 'k');
  EXPECT_EQ(parse_body("[" + key + ": v]"), "error 8 at 1:2");
  EXPECT_EQ(parse_body("[\"" + key + "\": v]"), "error 8 at 1:2");
  EXPECT_EQ(parse_body("{" + key + ": v}"), "+MAP {}|=VAL :" + key + "|=VAL :v|-MAP");
  // Dropping two bytes leaves 1023, which a sequence accepts as a single-pair key.
  EXPECT_EQ(parse_body("[" + key.substr(2) + ": v]"),
            "+SEQ []|+MAP {}|=VAL :" + key.substr(2) + "|=VAL :v|-MAP|-SEQ");
}

// Entries around the longest key, 1024 bytes: one that is longer can be no
// key, and its held events go out before it ends. In each text the entry
// lies between « and », and its '@' is filled with items to the length
// tried; in the events '@' stands for the items' events. as_key is the body
// at up to 1024 bytes, too_long the result past them (null: as_key always).
struct boundary_case {
  const char *text;
  const char *head;  // first item of the fill, and its event
  const char *head_event;
  const char *item;  // the items after it, and the event of each
  const char *item_event;
  const char *as_key;
  const char *too_long;
};

// The text with its entry filled to length bytes, and the expected result.
struct filled_case {
  std::string text, expected;
};

filled_case fill(const boundary_case &c, size_t length) {
  std::string text = c.text;
  const size_t open = text.find("\xC2\xAB");
  text.erase(open, 2);
  const size_t close = text.find("\xC2\xBB");
  text.erase(close, 2);
  const size_t at = text.find('@');
  const std::string item = c.item;
  // The head, then ", item" as often as fits, then ", bbb" to the exact length.
  size_t rest = length - (close - open - 1) - std::string(c.head).size();
  std::string items = c.head, events = c.head_event;
  const size_t step = item.size() + 2;
  for (size_t k = (rest - step) / step; k > 0; --k) {
    items += ", " + item;
    events += std::string("|") + c.item_event;
    rest -= step;
  }
  const std::string last(rest - 2, 'b');
  items += ", " + last;
  events += "|=VAL :" + last;
  text.replace(at, 1, items);
  std::string expected = length <= 1024 || !c.too_long ? c.as_key : c.too_long;
  if (size_t e = expected.find('@'); e != std::string::npos) expected.replace(e, 1, events);
  return filled_case{text, expected};
}

TEST(FlowLimits, EntriesAroundTheLongestKeyGiveTheSameEvents) {
  static const boundary_case k_cases[] = {
      // A sequence entry that is a collection, a key or not.
      {"[\xC2\xAB[@]\xC2\xBB: v]", "a", "=VAL :a", "a", "=VAL :a",
       "+SEQ []|+MAP {}|+SEQ []|@|-SEQ|=VAL :v|-MAP|-SEQ", "error 8 at 1:2"},
      {"[\xC2\xAB[@]\xC2\xBB, z]", "a", "=VAL :a", "a", "=VAL :a", "+SEQ []|+SEQ []|@|-SEQ|=VAL :z|-SEQ",
       nullptr},
      // A mapping in a sequence, its entry nested in it.
      {"[\xC2\xAB{k: [@]}\xC2\xBB: v]", "a", "=VAL :a", "a", "=VAL :a",
       "+SEQ []|+MAP {}|+MAP {}|=VAL :k|+SEQ []|@|-SEQ|-MAP|=VAL :v|-MAP|-SEQ", "error 8 at 1:2"},
      {"[\xC2\xAB{k: [@]}\xC2\xBB]", "a", "=VAL :a", "a", "=VAL :a",
       "+SEQ []|+MAP {}|=VAL :k|+SEQ []|@|-SEQ|-MAP|-SEQ", nullptr},
      // An inner entry still short enough to be a key when the outer one is not,
      // after it or across its 1024th byte.
      {"[\xC2\xAB[@, [i]: j]\xC2\xBB]", "a", "=VAL :a", "a", "=VAL :a",
       "+SEQ []|+SEQ []|@|+MAP {}|+SEQ []|=VAL :i|-SEQ|=VAL :j|-MAP|-SEQ|-SEQ", nullptr},
      {"[\xC2\xAB[@, [i, i, i, i, i, i, i]: j]\xC2\xBB]", "a", "=VAL :a", "a", "=VAL :a",
       "+SEQ []|+SEQ []|@|+MAP {}|+SEQ []|=VAL :i|=VAL :i|=VAL :i|=VAL :i|=VAL :i|=VAL :i|=VAL :i|-SEQ|=VAL "
       ":j|-MAP|-SEQ|-SEQ",
       nullptr},
      {"[\xC2\xAB[@, [i]: j]\xC2\xBB: v]", "a", "=VAL :a", "a", "=VAL :a",
       "+SEQ []|+MAP {}|+SEQ []|@|+MAP {}|+SEQ []|=VAL :i|-SEQ|=VAL :j|-MAP|-SEQ|=VAL :v|-MAP|-SEQ",
       "error 8 at 1:2"},
      // At block level, a key or a value.
      {"\xC2\xAB[@]\xC2\xBB: c\n", "a", "=VAL :a", "a", "=VAL :a", "+MAP|+SEQ []|@|-SEQ|=VAL :c|-MAP",
       "error 8 at 1:1"},
      {"\xC2\xAB[@]\xC2\xBB\n", "a", "=VAL :a", "a", "=VAL :a", "+SEQ []|@|-SEQ", nullptr},
      {"- \xC2\xAB{k: [@]}\xC2\xBB: c\n", "a", "=VAL :a", "a", "=VAL :a",
       "+SEQ|+MAP|+MAP {}|=VAL :k|+SEQ []|@|-SEQ|-MAP|=VAL :c|-MAP|-SEQ", "error 8 at 1:3"},
      // Properties: of the entry, of the line before, and of its items.
      {"&m\n\xC2\xAB&k [@]\xC2\xBB: c\n", "a", "=VAL :a", "a", "=VAL :a",
       "+MAP &m|+SEQ [] &k|@|-SEQ|=VAL :c|-MAP", "error 8 at 2:1"},
      {"&m\n\xC2\xAB[@]\xC2\xBB\n", "a", "=VAL :a", "a", "=VAL :a", "+SEQ [] &m|@|-SEQ", nullptr},
      {"!t\n\xC2\xAB&k [@]\xC2\xBB\n", "a", "=VAL :a", "a", "=VAL :a", "+SEQ [] &k <!t>|@|-SEQ", nullptr},
      {"&m\n\xC2\xAB&k [@]\xC2\xBB\n", "a", "=VAL :a", "a", "=VAL :a", "error 1 at 2:1", nullptr},
      {"[\xC2\xAB!t [@]\xC2\xBB: v]", "!u a", "=VAL <!u> :a", "a", "=VAL :a",
       "+SEQ []|+MAP {}|+SEQ [] <!t>|@|-SEQ|=VAL :v|-MAP|-SEQ", "error 8 at 1:2"},
      {"\xC2\xAB[@]\xC2\xBB: c\n", "&y a", "=VAL &y :a", "&y !t a", "=VAL &y <!t> :a",
       "+MAP|+SEQ []|@|-SEQ|=VAL :c|-MAP", "error 8 at 1:1"},
      // Aliases among the items.
      {"[\xC2\xAB[@]\xC2\xBB: v]", "&x a", "=VAL &x :a", "*x", "=ALI *x",
       "+SEQ []|+MAP {}|+SEQ []|@|-SEQ|=VAL :v|-MAP|-SEQ", "error 8 at 1:2"},
      {"\xC2\xAB[@]\xC2\xBB: *x\n", "&x a", "=VAL &x :a", "*x", "=ALI *x", "+MAP|+SEQ []|@|-SEQ|=ALI *x|-MAP",
       "error 8 at 1:1"},
      // Over two lines: never a key, at any length.
      {"[\xC2\xAB[@,\n z]\xC2\xBB: v]", "a", "=VAL :a", "a", "=VAL :a", "error 1 at 2:4", nullptr},
      {"[\xC2\xAB[@,\n z]\xC2\xBB]", "a", "=VAL :a", "a", "=VAL :a", "+SEQ []|+SEQ []|@|=VAL :z|-SEQ|-SEQ",
       nullptr},
      {"\xC2\xAB[@,\n z]\xC2\xBB: c\n", "a", "=VAL :a", "a", "=VAL :a", "error 1 at 2:4", nullptr},
  };
  for (const boundary_case &c : k_cases)
    // The last but one puts the outer entry's 1024th byte inside the inner key.
    for (size_t length : {1023, 1024, 1025, 1026, 1040, 4000}) {
      const filled_case f = fill(c, length);
      EXPECT_EQ(parse_body(f.text), f.expected) << c.text << " at " << length << " bytes";
    }
}

// Found by fuzzing: an entry whose first event comes only past the longest
// key (after a long tag) let its level go with nothing held yet, and moved
// the unmade buffer (undefined, as UndefinedBehaviorSanitizer says).
TEST(FlowLimits, EntryLongBeforeItsFirstEventIsLetGoWithNothingHeld) {
  const std::string tag(1100, 't');
  EXPECT_EQ(parse_body("[!" + tag + " x]"), "+SEQ []|=VAL <!" + tag + "> :x|-SEQ");
  EXPECT_EQ(parse_body("k: [a, !" + tag + " [x]]"),
            "+MAP|=VAL :k|+SEQ []|=VAL :a|+SEQ [] <!" + tag + ">|=VAL :x|-SEQ|-SEQ|-MAP");
}

TEST(FlowLimits, NestingBeyondTheLimitFails) {
  EXPECT_EQ(parse_body("[[[a]]]", 3), "+SEQ []|+SEQ []|+SEQ []|=VAL :a|-SEQ|-SEQ|-SEQ");
  // With a limit of 3 the fourth bracket fails, and its column equals its depth.
  EXPECT_EQ(parse_body("[[[[a]]]]", 3), "error 3 at 1:4");
  // With no limit passed, 1000 levels open and the bracket at column 1001 is refused.
  EXPECT_EQ(parse_body(std::string(5000, '[')), "error 3 at 1:1001");
}

// The parser cannot tell that a is a key until it sees the ':', and the mapping start has to be
// reported before it. Both scalars of the pair are therefore expected through on_event, although
// the sink also offers on_scalar.
TEST(FlowHeldEvents, SinglePairMappingsReachOnlyTheGenericCallback) {
  // A sink that counts scalars handed to on_scalar and everything else.
  struct counts {
    int scalars_fast = 0, events = 0;
  } c;
  zrn_sink sink{};
  sink.user = &c;
  // A lambda without captures converts to a plain function pointer, so the counters have to come
  // in through the user pointer.
  sink.on_event = [](void *u, const zrn_event *) noexcept {
    static_cast<counts *>(u)->events++;
    return 0;
  };
  sink.on_scalar = [](void *u, const zrn_slice *, const zrn_slice *, const zrn_slice *, unsigned, unsigned,
                      unsigned, unsigned, unsigned, unsigned) noexcept {
    static_cast<counts *>(u)->scalars_fast++;
    return 0;
  };
  zrn_engine *e = zrn_engine_create(&zrn_system_allocator);
  const std::string text = "[a: b]";
  ASSERT_EQ(engine_run_impl(e, text.data(), text.size(), &sink, 1, 1), 0);
  // The counters live in the test and not in the engine, so they can still be read after it is
  // destroyed.
  zrn_engine_destroy(e);
  EXPECT_EQ(c.scalars_fast, 0);
  EXPECT_EQ(c.events, 10);  // the stream, document, sequence and mapping with their ends, two scalars
}

// What bounds the memory of a long flow entry: its first events reach the
// sink long before the engine gets to its end, however the entry stands.
TEST(FlowHeldEvents, LongEntriesAreDeliveredBeforeTheirEnd) {
  struct arrival {
    const zrn_engine *engine = nullptr;
    uint64_t first_scalar_at = 0;
  };
  zrn_sink sink{};
  sink.on_event = [](void *u, const zrn_event *ev) noexcept {
    auto *a = static_cast<arrival *>(u);
    if (ev->kind == ZARNEL_EVENT_SCALAR && a->first_scalar_at == 0) a->first_scalar_at = a->engine->cur.pos;
    return 0;
  };
  std::string items = "a";
  while (items.size() < 100000) items += ", a";
  const std::string texts[] = {
      "[" + items + "]\n",           // at block level, where it may be a key
      "- [" + items + "]\n",         // a sequence entry's value
      "[[" + items + "]]\n",         // an entry of a flow sequence, nested
      "&m\n[" + items + "]\n",       // with properties on the line before
      "[{k: [" + items + "]}]\n",    // a mapping in a sequence
      "[[[a], [" + items + "]]]\n",  // after a short entry delivered whole
  };
  for (const std::string &text : texts) {
    arrival a;
    zrn_engine *e = zrn_engine_create(&zrn_system_allocator);
    a.engine = e;
    sink.user = &a;
    ASSERT_EQ(engine_run_impl(e, text.data(), text.size(), &sink, 1, 1), 0) << text.substr(0, 20);
    zrn_engine_destroy(e);
    EXPECT_GT(a.first_scalar_at, 0u);
    EXPECT_LT(a.first_scalar_at, 4096u) << text.substr(0, 20);
  }
}

}  // namespace
