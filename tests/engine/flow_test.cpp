// The general flow parser: every flow form, held-back single-pair mappings,
// flow collections as block keys, and the errors of flow context.
#include <gtest/gtest.h>

#include <string>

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

// A pair inside a sequence gets a mapping of its own, so [? a : b, ? c] gives two mappings, the
// second with an empty value. In {a:1} no blank follows the ':', so a:1 is the whole key, while in
// {a:[b]} the bracket lets the ':' end key a. After a quoted key or a closed collection the value
// may touch the ':', as in {"a":b}.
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

// Positions count from 1 and name the byte that cannot continue the text: in [a, , ] that is the
// second comma, column 5. An unclosed quote is reported where it opens, but an unclosed bracket
// where the text ends. A key outside braces must end on the line it starts on, so [a,\nb]: c fails
// at its ':' in 2:3.
INSTANTIATE_TEST_SUITE_P(
    Errors, Flow,
    ::testing::Values(flow_case{"[ , a]", "error 1 at 1:3"}, flow_case{"[a, , ]", "error 1 at 1:5"},
                      flow_case{"[- a]", "error 1 at 1:2"}, flow_case{"[-]", "error 1 at 1:2"},
                      flow_case{"[a] [b]", "error 1 at 1:5"}, flow_case{"['a' 'b']", "error 1 at 1:6"},
                      flow_case{"[", "error 1 at 1:2"}, flow_case{"[a}", "error 1 at 1:3"},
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

}  // namespace
