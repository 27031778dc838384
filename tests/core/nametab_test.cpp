#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/hash.h"
#include "core/nametab.h"

namespace {

struct Table {
  zrn_nametab t;
  // A failed init is recorded as a test failure but does not stop the test, because a constructor
  // cannot use the ASSERT forms.
  explicit Table(uint32_t slots = ZRN_NAMETAB_INITIAL_SLOTS) {
    EXPECT_EQ(zrn_nametab_init(&t, &zrn_system_allocator, slots), 1);
  }
  ~Table() { zrn_nametab_free(&t); }
  // Long names are kept by reference, as they point into a parsed text: the
  // caller's bytes must outlive the table (string literals or live strings).
  int set(std::string_view s, unsigned id) { return zrn_nametab_set(&t, s.data(), unsigned(s.size()), id); }
  int64_t get(std::string_view s) const { return zrn_nametab_get(&t, s.data(), unsigned(s.size())); }
};

TEST(NameTable, EightByteNamesAreToldApart) {
  Table tab;
  tab.set("anchor01", 1);
  tab.set("anchor02", 2);
  EXPECT_EQ(tab.get("anchor01"), 1);
  EXPECT_EQ(tab.get("anchor02"), 2);
}

TEST(NameTable, NamesSharingAPrefixAreDifferent) {
  Table tab;
  tab.set("abcdefgh", 1);   // 8 bytes, inline
  tab.set("abcdefghi", 2);  // 9 bytes, long
  tab.set("abcdefg", 3);    // 7 bytes
  tab.set("abc", 4);
  tab.set("ab", 5);
  EXPECT_EQ(tab.get("abcdefgh"), 1);
  EXPECT_EQ(tab.get("abcdefghi"), 2);
  EXPECT_EQ(tab.get("abcdefg"), 3);
  EXPECT_EQ(tab.get("abc"), 4);
  EXPECT_EQ(tab.get("ab"), 5);
  EXPECT_EQ(tab.get("a"), -1);
  EXPECT_EQ(tab.get("abcdefghij"), -1);
  // Differs from the stored nine-byte name in its first byte alone, so comparing just the last
  // eight bytes would wrongly find it.
  EXPECT_EQ(tab.get("xbcdefghi"), -1);
}

TEST(NameTable, RedefinitionReplacesTheId) {
  Table tab;
  const std::string short_name = "a", long_name = "a-rather-long-anchor";
  tab.set(short_name, 1);
  tab.set(long_name, 2);
  tab.set(short_name, 7);
  tab.set(long_name, 8);
  EXPECT_EQ(tab.get(short_name), 7);
  EXPECT_EQ(tab.get(long_name), 8);
  // Four calls stored two distinct names, so used is 2. Of these "a" fits inline and one is over
  // eight bytes, hence long_count is 1.
  EXPECT_EQ(tab.t.used, 2u);
  EXPECT_EQ(tab.t.long_count, 1u);
}

TEST(NameTable, GrowsFrom64SlotsAndKeepsEveryNameOfEveryLength) {
  Table tab;
  std::vector<std::string> names;
  for (int i = 0; i < 45; i++) {
    size_t len = 1 + i % 20;  // every length from 1 to 20 bytes
    std::string name = std::to_string(i) + "_";
    // Cuts or pads to the wanted length: index 20 has length 1, so "20_" becomes "2", while index
    // 5 has length 6, so "5_" becomes "5_ffff".
    name.resize(len, char('a' + i % 26));
    name = name.substr(0, len);
    if (name.size() < len) name.append(len - name.size(), 'z');
    names.push_back(name);
  }
  // Names of one or two bytes made from the index can collide; keep unique ones.
  std::map<std::string, unsigned> want;
  for (size_t i = 0; i < names.size(); i++) want[names[i]] = unsigned(i + 1);
  // The names passed are the map's own keys, which stay in place, so the long ones kept by
  // reference remain readable for the lookups below.
  for (const auto &[name, id] : want) ASSERT_EQ(tab.set(name, id), 1);
  EXPECT_GE(want.size(), 40u);
  // The 45 names turn out distinct, and 45 of 64 slots is just over 70 percent, so the table has
  // doubled once.
  EXPECT_EQ(tab.t.slot_count, 128u);
  for (const auto &[name, id] : want) EXPECT_EQ(tab.get(name), id) << name;
}

TEST(NameTable, ClearedTableFindsNothingButKeepsItsSlots) {
  Table tab;
  tab.set("a", 1);
  tab.set("a-long-anchor-name", 2);
  zrn_nametab_clear(&tab.t);
  EXPECT_EQ(tab.get("a"), -1);
  EXPECT_EQ(tab.get("a-long-anchor-name"), -1);
  EXPECT_EQ(tab.t.slot_count, 64u);
  tab.set("b", 3);
  EXPECT_EQ(tab.get("b"), 3);
  zrn_nametab_clear(nullptr);
}

// Emptying touches only the slots it remembers entering: every count around
// what it remembers, with and without a rehash in between, must leave no slot
// filled, in a table sized ahead as a stream sizes it.
TEST(NameTable, ClearingEmptiesEverySlotWhateverWasEnteredSince) {
  struct Case {
    unsigned entries;
    uint32_t slots;  // at the start; 16 grows at the 12th entry, 64 at the 45th
  };
  const Case cases[] = {
      {1, 4096},
      {ZRN_NAMETAB_TRACKED - 1, 4096},
      {ZRN_NAMETAB_TRACKED, 4096},
      {ZRN_NAMETAB_TRACKED + 1, 4096},
      {11, 16},
      {12, 16},
      {20, 16},
      {45, 64},
      {300, 64},
  };
  std::vector<std::string> names;
  for (unsigned i = 0; i < 300; i++) names.push_back((i % 2 ? "long-anchor-name-" : "a") + std::to_string(i));
  for (const Case &c : cases) {
    Table tab(c.slots);
    for (int round = 0; round < 3; round++) {
      for (unsigned i = 0; i < c.entries; i++) ASSERT_EQ(tab.set(names[i], i + 1), 1);
      tab.set(names[0], 7);  // an update enters nothing
      zrn_nametab_clear(&tab.t);
      unsigned filled = 0;
      for (uint32_t i = 0; i < tab.t.slot_count; i++) filled += tab.t.slots[i].slot_tag != 0;
      EXPECT_EQ(filled, 0u) << c.entries << " entries, round " << round;
      for (unsigned i = 0; i < c.entries; i++) EXPECT_EQ(tab.get(names[i]), -1) << names[i];
    }
  }
}

TEST(NameTable, NullAndSlotlessTables) {
  EXPECT_EQ(zrn_nametab_get(nullptr, "a", 1), -1);
  EXPECT_EQ(zrn_nametab_set(nullptr, "a", 1, 1), 0);
  // A zeroed table has no slots to probe: get must report not found and set must report 0 instead
  // of 1.
  zrn_nametab empty{};
  EXPECT_EQ(zrn_nametab_get(&empty, "a", 1), -1);
  EXPECT_EQ(zrn_nametab_set(&empty, "a", 1, 1), 0);
}

TEST(NameTable, AgreesWithAMapUnderRandomUse) {
  Table tab;
  std::map<std::string, unsigned> model;
  std::mt19937 rng(7);
  std::vector<std::string> pool;
  for (int i = 0; i < 3000; i++) {
    std::string s(1 + rng() % 24, 'a');
    for (char &c : s) c = char('a' + rng() % 3);  // small alphabet: many shared prefixes
    pool.push_back(s);
  }
  // The pool is complete before the first set. Adding to the vector later could move its strings,
  // and the table points at the bytes of the long ones.
  for (unsigned id = 1; id <= 20000; id++) {
    const std::string &name = pool[rng() % pool.size()];
    ASSERT_EQ(tab.set(name, id), 1);
    model[name] = id;
  }
  for (const std::string &name : pool) {
    auto it = model.find(name);
    // A pool name that was never drawn has no entry in the model, and the table must not find it
    // either.
    EXPECT_EQ(tab.get(name), it == model.end() ? -1 : int64_t(it->second)) << name;
  }
  EXPECT_EQ(tab.t.used, model.size());
  EXPECT_LE(uint64_t(tab.t.used) * 100, uint64_t(tab.t.slot_count) * 70);
}

TEST(NameTable, PresizingFollowsTheLoadRuleAndIsCapped) {
  struct Case {
    uint64_t ampersands;
    uint32_t slots;
  };
  // A size fits while names * 100 <= slots * 70. For 64 slots the limit is 4480, so 44 names fit
  // and 45 (4500) need 128. For 65536 slots it is 4587520, so 45875 names just fit; the last case
  // asks for far more and stops at the cap.
  const Case cases[] = {
      {0, 64}, {44, 64}, {45, 128}, {100, 256}, {1000, 2048}, {45875, 65536}, {1u << 30, 65536},
  };
  for (const Case &c : cases) {
    Table tab;
    EXPECT_EQ(zrn_nametab_presize(&tab.t, c.ampersands), 1);
    EXPECT_EQ(tab.t.slot_count, c.slots) << c.ampersands;
  }
  Table big(1u << 17);
  zrn_nametab_presize(&big.t, 1u << 20);
  EXPECT_EQ(big.t.slot_count, 1u << 17);  // never shrinks
}

TEST(Hash, ShortKeyHashMatchesTheViewHashForInlineNames) {
  std::mt19937 rng(3);
  for (unsigned n = 1; n <= 8; n++) {
    for (int k = 0; k < 200; k++) {
      // The bytes are arbitrary, zero and high ones included, so packing must neither stop at a
      // zero byte nor spread a sign bit.
      char buf[8];
      for (unsigned i = 0; i < n; i++) buf[i] = char(rng());
      EXPECT_EQ(zrn_short_key_hash(zrn_short_key(buf, n), n), zrn_view_hash(buf, n));
    }
  }
}

TEST(Hash, EveryByteOfShortAndMidLengthNamesTakesPart) {
  // Up to 15 bytes every byte enters; at 16 only the first 8; above, first and last 8.
  for (unsigned n = 1; n <= 24; n++) {
    std::string base(n, 'k');
    uint32_t h = zrn_view_hash(base.data(), n);
    for (unsigned i = 0; i < n; i++) {
      // With n = 20, bytes 0 to 7 and 12 to 19 enter and 8 to 11 do not. With n = 16 the strict n
      // > 16 leaves out bytes 8 to 15.
      bool enters = n < 16 || i < 8 || (n > 16 && i >= n - 8);
      std::string other = base;
      other[i] = 'j';
      uint32_t h2 = zrn_view_hash(other.data(), n);
      if (enters)
        EXPECT_NE(h, h2) << n << " " << i;
      else
        EXPECT_EQ(h, h2) << n << " " << i;
    }
  }
}

}  // namespace
