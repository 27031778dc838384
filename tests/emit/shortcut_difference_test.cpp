// The emitter's shortcuts against its general paths: every text of the YAML
// test suite, generated documents and edited documents, written with the
// shortcuts and with the general paths alone, in each mode and through each
// entry point, must give the same bytes. Then the one-look predicates the
// shortcuts stand on, against the full ones they replace.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../engine/suite_texts.h"
#include "emit/emit.h"
#include "emit_support.h"
#include "json/json_scan.h"
#include "text/kernels.h"

namespace {

std::string general_text(zarnel_document *doc, const zarnel_emit_options *options, bool json, bool compact) {
  size_t len = 0;
  char *text = zrn_serialize_general(doc, options, json, compact, &len);
  return owned_text(text, len);
}

int append(void *user, const char *bytes, size_t len) {
  static_cast<std::string *>(user)->append(bytes, len);
  return 0;
}

// The first mode and entry point in which the two disagree, or "".
std::string shortcut_difference(zarnel_document *doc) {
  const zarnel_emit_options modes[] = {emit_options(false), emit_options(true), emit_options(false, true),
                                       emit_options(false, false, 12)};
  for (const zarnel_emit_options &mode : modes) {
    const std::string general = general_text(doc, &mode, false, false);
    if (const std::string fast = to_yaml(doc, &mode); fast != general)
      return "serialize_ex, canonical " + std::to_string(mode.canonical) + ":\n" + fast + "\nagainst\n" + general;
    std::string fixed(general.size() + 1, '\0');
    if (zarnel_serialize_into_ex(doc, &mode, fixed.data(), fixed.size()) != general.size() ||
        fixed.compare(0, general.size(), general) != 0)
      return "serialize_into_ex";
    std::string streamed;
    if (zarnel_serialize_stream(doc, &mode, append, &streamed) != general.size() || streamed != general)
      return "serialize_stream";
  }
  for (const bool compact : {false, true})
    if (to_json(doc, compact) != general_text(doc, nullptr, true, compact))
      return compact ? "compact JSON" : "JSON";
  return {};
}

TEST(ShortcutDifference, SuiteTextsGiveTheSameBytes) {
  const std::vector<std::string> texts = suite_texts();
  if (texts.empty()) GTEST_SKIP() << "the YAML test suite is not there";
  size_t written = 0;
  for (const std::string &text : texts) {
    parsed_doc doc = parse_yaml(text);
    if (!doc) continue;
    ++written;
    const std::string d = shortcut_difference(doc.get());
    EXPECT_TRUE(d.empty()) << d << " for\n" << text;
  }
  EXPECT_GT(written, texts.size() / 2);
}

// Empty texts stand for no bytes of the store, so a look must not read past
// them (found by fuzz_emit; the sanitizer build sees the read).
TEST(ShortcutDifference, EmptyQuotedTextsAreWrittenAlike) {
  parsed_doc doc = parse_yaml("- \"\"\n- ''\n- \"\": \"\"\n");
  ASSERT_TRUE(doc);
  EXPECT_EQ(to_yaml(doc.get()), "- \"\"\n- ''\n- \"\": \"\"\n");
  EXPECT_EQ(to_json(doc.get(), true), "[\"\",\"\",{\"\":\"\"}]\n");
  EXPECT_EQ(shortcut_difference(doc.get()), "");
}

// Scalars of every kind the shortcuts look at: plain texts that are and are
// not plain-safe, quoted texts with escapes and Unicode, numbers JSON copies
// or must rewrite, texts around the 32-byte look and the reservation limits.
const char *const k_scalars[] = {
    "a", "word", "two words", "a: b", "a:b", "-x", "- x", "-", "?", "? x", "#x", "a #b", "a#b", "---", "...",
    "--- x", "x ", " x", "'q'", "\"dq\\tab\"", "\"\\x01\\x7f\\u0085\\u2028\\ufeff\"", "\"caf\xc3\xa9\"",
    "\xe3\x81\x82\xe3\x81\x84", "\"\xe2\x80\x99 \xef\xbc\x81\"", "12", "-12", "0", "-0", "007", "+5",
    "123456789012345678", "1234567890123456789", "0x1F", "1.5", "-0.25e-3", "1e400", "1E5", ".5", "1.",
    ".inf", "true", "null", "~", "''", "\"\"", "abcdefghijklmnopqrstuvwxyz012345", "abcdefghijklmnopqrstuvwxyz0123456",
    "abcdefghijklmnopqrstuvwxyz01234:", "abcdefghijklmnopqrstuvwxyz0123 #", "|\n  lit\n  block\n"};

std::string random_yaml(std::mt19937 &rng) {
  const auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  const auto scalar = [&] { return std::string(k_scalars[pick(std::size(k_scalars))]); };
  std::string out;
  const auto block_scalar = [&](const std::string &s) { return s[0] == '|' ? s : s + "\n"; };
  for (size_t i = 0, n = 1 + pick(12); i < n; ++i) {
    switch (pick(5)) {
      case 0:
        out += "k" + std::to_string(i) + ": " + block_scalar(scalar());
        break;
      case 1:
        out += "\"q" + std::to_string(i) + "\": " + block_scalar(scalar());
        break;
      case 2:
        out += "s" + std::to_string(i) + ":\n- " + block_scalar(scalar()) + "- " + block_scalar(scalar());
        break;
      case 3:
        out += "f" + std::to_string(i) + ": [" + scalar() + ", {x: " + scalar() + "}]\n";
        break;
      default:
        out += "m" + std::to_string(i) + ":\n  " + std::string(pick(2) ? "a" : "\"b\"") + ": " +
               block_scalar(scalar()) + "  long" + std::string(40, 'x') + ": " + std::string(pick(300), 'y') + "\n";
        break;
    }
  }
  return out;
}

TEST(ShortcutDifference, GeneratedDocumentsGiveTheSameBytes) {
  std::mt19937 rng(7);
  for (int round = 0; round < 600; ++round) {
    const std::string text = random_yaml(rng);
    parsed_doc doc = parse_yaml(text);
    if (!doc) continue;
    const std::string d = shortcut_difference(doc.get());
    ASSERT_TRUE(d.empty()) << d << " for\n" << text;
  }
}

// Texts set through the interface live in the store's arena and are not
// known to be plain-safe; long ones pass the reservation. (Texts that are
// no UTF-8 are refused by the interface.)
TEST(ShortcutDifference, EditedDocumentsGiveTheSameBytes) {
  const std::string texts[] = {"plain", "a: b", "tab\there", std::string("nul\0x", 5), "\xff\xfe",
                               "\xc3", "caf\xc3\xa9", "\xe2\x80\xa8", "---", std::string(5000, 'z'),
                               std::string(3000, '"'), "ends with space ", "12", "1.50"};
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    parsed_doc doc = parse_yaml("top: 1\nlist:\n- a\n- \"b\"\nmap: {x: 1}\n");
    ASSERT_TRUE(doc);
    zarnel_node *root = zarnel_document_root(doc.get(), 0);
    zarnel_node *list = zarnel_node_map_get(root, "list", 4);
    ASSERT_NE(list, nullptr);
    for (int edit = 0; edit < 6; ++edit) {
      const std::string &t = texts[rng() % std::size(texts)];
      const int style = static_cast<int>(rng() % 4);
      zarnel_node *value = zarnel_node_new_scalar(doc.get(), t.data(), t.size(), style);
      if (!value) continue;
      if (rng() % 2) {
        const std::string &key = texts[rng() % std::size(texts)];
        zarnel_node_map_set(root, key.data(), key.size(), value);
      } else {
        zarnel_node_seq_add(list, value);
      }
    }
    const std::string d = shortcut_difference(doc.get());
    ASSERT_TRUE(d.empty()) << d << " in round " << round << ":\n" << to_yaml(doc.get());
  }
}

// The one look agrees with the full scan on every text it judges.
TEST(ShortcutPredicates, PlainInOneLookMatchesTheFullScan) {
  const char alphabet[] = {'a', 'b', '-', '?', ':', '#', ' ', '\t', '.', '\'', '"', '!', '&', '{', ',', '\x7f', '\x01'};
  std::mt19937 rng(3);
  char buf[64];
  for (int round = 0; round < 200000; ++round) {
    const size_t len = 1 + rng() % ZRN_PLAIN_SHORT_MAX;
    for (size_t i = 0; i < sizeof buf; ++i) buf[i] = alphabet[rng() % sizeof alphabet];
    ASSERT_EQ(zrn_style_plain_safe_short(buf, len), zrn_style_plain_safe(buf, len) != 0)
        << std::string(buf, len);
  }
  // Beyond the look's reach, and texts with high bytes, are left to the full scan.
  EXPECT_FALSE(zrn_style_plain_safe_short("abcdefghijklmnopqrstuvwxyz0123456789", 33));
  EXPECT_FALSE(zrn_style_plain_safe_short("caf\xc3\xa9 ......................................", 5));
}

// The literal texts' vector pass finds the facts the full scan finds, all
// but ':' and '#' beside blanks in a text with breaks, which a literal
// block does not ask about; it declines every other text.
TEST(ShortcutPredicates, LiteralFactsMatchTheFullScan) {
  const char alphabet[] = {'a', ' ', '\n', '\t', ':', '#', ',', '{', ']', '\r', '\x01', '\x7f', '\xc3', '\xa9'};
  std::mt19937 rng(5);
  char buf[96];
  for (int round = 0; round < 200000; ++round) {
    const size_t len = rng() % sizeof buf;
    // Rare odd bytes, so that most texts are ones the pass takes.
    const size_t kinds = rng() % 4 == 0 ? sizeof alphabet : 9;
    for (size_t i = 0; i < len; ++i) buf[i] = alphabet[rng() % kinds];
    const uint32_t full = zrn_text_facts(buf, len);
    bool printable = true, marks = false;
    for (size_t i = 0; i < len; ++i) {
      const auto c = static_cast<unsigned char>(buf[i]);
      printable &= (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t';
      marks |= c == ':' || c == '#';
    }
    const bool taken = printable && ((full & ZRN_TF_LF) || !marks);
    uint32_t facts = 0;
    ASSERT_EQ(zrn_block_text_facts(buf, len, &facts), taken) << testing::PrintToString(std::string(buf, len));
    if (taken) {
      ASSERT_EQ(facts, full & ~(ZRN_TF_COLON | ZRN_TF_COMMENT)) << testing::PrintToString(std::string(buf, len));
    }
  }
}

// The quoted texts copied as they stand are the ones the escape loops would
// copy: nothing the run finder stops at, and no high byte.
TEST(ShortcutPredicates, CleanQuotedTextsInOneLook) {
  const char alphabet[] = {'a', ' ', '"', '\\', '\t', '\x01', '\x1f', '\x7f', '\xc3', '\xa9', '\'', '#'};
  std::mt19937 rng(9);
  char buf[64];
  for (int round = 0; round < 100000; ++round) {
    const size_t len = rng() % (ZRN_PLAIN_SHORT_MAX + 1);
    for (size_t i = 0; i < sizeof buf; ++i) buf[i] = alphabet[rng() % sizeof alphabet];
    bool high = false;
    for (size_t i = 0; i < len; ++i) high |= static_cast<unsigned char>(buf[i]) >= 0x80;
    for (int json = 0; json < 2; ++json) {
      const bool copied = !high && zrn_text_escape_find_scalar(buf, len, json) < 0;
      ASSERT_EQ(json ? zrn_json_clean_short(buf, len) : zrn_dq_clean_short(buf, len), copied)
          << "json " << json << ": " << std::string(buf, len);
    }
  }
}

// The number texts JSON copies are the ones reading and writing back gives
// unchanged: floats as the JSON scanner shapes them, integers as their digits.
TEST(ShortcutPredicates, NumberTextsThatStandAsTheyAre) {
  const char alphabet[] = {'0', '1', '9', '-', '+', '.', 'e', 'E', 'x', ' '};
  std::mt19937 rng(5);
  for (int round = 0; round < 200000; ++round) {
    std::string t;
    for (size_t i = 0, n = rng() % 9; i < n; ++i) t += alphabet[rng() % sizeof alphabet];
    size_t pos = 0;
    uint32_t is_float = 0;
    const bool shaped = !t.empty() && zrn_json_number_shape(t.data(), t.size(), &pos, &is_float) && pos == t.size();
    ASSERT_EQ(em_json_float_text(t.data(), t.size()), shaped && is_float != 0) << t;
    int64_t v = 0;
    const bool same = zrn_num_i64(t.data(), t.size(), &v) == 0 && std::to_string(v) == t;
    if (em_decimal_int_text(t.data(), t.size())) {
      EXPECT_TRUE(same) << t;
    }
  }
  const struct {
    const char *text;
    bool canonical;
  } ints[] = {{"0", true},     {"-0", false}, {"007", false}, {"+5", false},
              {"-123", true},  {"", false},   {"-", false},   {"123456789012345678", true},
              {"1234567890123456789", false}};
  for (const auto &c : ints) EXPECT_EQ(em_decimal_int_text(c.text, std::strlen(c.text)), c.canonical) << c.text;
}

}  // namespace
