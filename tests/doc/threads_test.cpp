// Many threads query, look up keys in and iterate one document at once while
// others parse; every answer must equal the single-threaded one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <vozarezaz.h>

#include "doc/parse.h"

namespace {

// Each of the 200 entries has a name and a list of four numbers; key3 holds 30 to 33. Values
// differ between entries, so an answer taken from the wrong entry shows up in the text.
std::string make_text() {
  std::string text;
  for (int i = 0; i < 200; ++i) {
    text += "key" + std::to_string(i) + ":\n";
    text += "  name: item " + std::to_string(i) + "\n  list:\n";
    for (int j = 0; j < 4; ++j) text += "    - " + std::to_string(i * 10 + j) + "\n";
  }
  return text;
}

// A node without a value gives an empty string, so a failed lookup appears as a difference from
// the expected text.
std::string value_of(const zarnel_node *node) {
  size_t len = 0;
  const char *p = zarnel_node_value(node, &len);
  return p ? std::string(p, len) : "";
}

// Everything a reader can see of the document, in one string.
std::string read_all(zarnel_document *doc, unsigned seed) {
  std::string out;
  zarnel_node *root = zarnel_document_root(doc, 0);
  const size_t pairs = zarnel_node_map_count(root);
  for (size_t n = 0; n < pairs; ++n) {
    // 7 and 200 share no factor, so each key is visited once: seed 3 goes 3, 10, 17 and so on to
    // 199, then 6. A pair count divisible by 7 would repeat some keys and miss others.
    const size_t i = (n * 7 + seed) % pairs;  // threads walk in different orders
    const std::string key = "key" + std::to_string(i);
    zarnel_node *entry = zarnel_node_map_get(root, key.data(), key.size());
    out += key + "=" + value_of(zarnel_node_map_get(entry, "name", 4)) + ";";
    zarnel_node *list = zarnel_node_map_get(entry, "list", 4);
    for (size_t j = 0; j < zarnel_node_seq_count(list); ++j) {
      int64_t v = 0;
      zarnel_node_int(zarnel_node_seq_at(list, j), &v);
      out += std::to_string(v) + ",";
    }
    zarnel_node *children[8];
    out += std::to_string(zarnel_node_children(entry, children, 8));
    zarnel_node *k = nullptr;
    // Fetches the key by position as well, so each line joins a lookup by name with one by index.
    // The value is not wanted, hence the null.
    zarnel_node_map_at(root, i, &k, nullptr);
    out += value_of(k) + "\n";
  }
  return out;
}

// Brings the differing walk orders into one order for comparison. Text after the last newline
// would be dropped; read_all ends each line with one.
std::string sorted_lines(const std::string &s) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(s.substr(start, nl - start));
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto &l : lines) out += l + "\n";
  return out;
}

TEST(threads, shared_document_and_parallel_parses) {
  const std::string text = make_text();
  zarnel_document *doc = zarnel_parse(text.data(), text.size(), nullptr);
  ASSERT_NE(doc, nullptr);
  const std::string expected = sorted_lines(read_all(doc, 0));
  // The workers only count mismatches, and the assertion is made on the main thread after they
  // have finished.
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 8; ++t) {
    // The seed t is captured by value because the loop changes it while threads run. The other
    // captures are references to locals that live until the join.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round)
        if (sorted_lines(read_all(doc, t + static_cast<unsigned>(round))) != expected) ++mismatches;
    });
  }
  for (unsigned t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 5; ++round) {
        zarnel_document *own = zarnel_parse(text.data(), text.size(), nullptr);
        if (!own || sorted_lines(read_all(own, 3)) != expected) ++mismatches;
        zarnel_document_free(own);
      }
    });
  }
  // The readers use doc until they end, so it may be freed only after the join.
  for (auto &th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
  zarnel_document_free(doc);
}

// Threads asking at once for handles of nodes nobody asked for before, also
// of nodes added by editing beyond what the handle directory covered: every
// thread must get the same handle for a node.
TEST(threads, one_handle_per_node_across_threads) {
  const std::string text = make_text();
  zarnel_document *doc = zarnel_parse(text.data(), text.size(), nullptr);
  ASSERT_NE(doc, nullptr);
  zarnel_node *root = zarnel_document_root(doc, 0);
  const size_t parsed_pairs = zarnel_node_map_count(root);
  for (int i = 0; i < 3000; ++i) {
    const std::string key = "added" + std::to_string(i);
    ASSERT_EQ(zarnel_node_map_add(root, key.data(), key.size(),
                                  zarnel_node_new_scalar(doc, key.data(), key.size(), ZARNEL_STYLE_PLAIN)),
              ZARNEL_OK);
  }
  const size_t pairs = zarnel_node_map_count(root);
  ASSERT_EQ(pairs, parsed_pairs + 3000);
  constexpr unsigned k_threads = 8;
  std::vector<std::vector<zarnel_node *>> seen(k_threads, std::vector<zarnel_node *>(2 * pairs));
  std::vector<std::thread> threads;
  std::atomic<unsigned> waiting{k_threads};
  for (unsigned t = 0; t < k_threads; ++t) {
    threads.emplace_back([&, t] {
      // All start together, so that they meet on handles not made yet.
      waiting.fetch_sub(1);
      while (waiting.load() != 0) std::this_thread::yield();
      for (size_t n = 0; n < pairs; ++n) {
        const size_t i = t % 2 ? pairs - 1 - n : (n * 7 + t) % pairs;  // from both ends, in different orders
        zarnel_node *k = nullptr, *v = nullptr;
        if (zarnel_node_map_at(root, i, &k, &v) != 0) continue;
        seen[t][2 * i] = k;
        seen[t][2 * i + 1] = v;
      }
    });
  }
  for (auto &th : threads) th.join();
  for (unsigned t = 1; t < k_threads; ++t) EXPECT_EQ(seen[t], seen[0]) << "thread " << t;
  std::set<zarnel_node *> distinct(seen[0].begin(), seen[0].end());
  EXPECT_EQ(distinct.size(), 2 * pairs);
  EXPECT_EQ(distinct.count(nullptr), 0u);
  EXPECT_EQ(value_of(seen[0][2 * pairs - 1]), "added2999");
  zarnel_document_free(doc);
}

// A document whose nodes wait for the first query, asked for them by many
// threads at once: the store is built once (every thread gets the same root
// handle, which a second store would not give) and every answer is the
// direct one.
template <class Make>
void expect_store_built_once(const std::string &text, Make make) {
  zarnel_document *direct = zarnel_parse(text.data(), text.size(), nullptr);
  ASSERT_NE(direct, nullptr);
  const std::string expected = sorted_lines(read_all(direct, 0));
  zarnel_document_free(direct);
  for (int round = 0; round < 4; ++round) {
    zarnel_document *doc = make();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->dom, nullptr);
    constexpr unsigned k_threads = 8;
    std::vector<zarnel_node *> roots(k_threads);
    std::vector<size_t> counts(k_threads);
    std::atomic<int> mismatches{0};
    std::atomic<unsigned> waiting{k_threads};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < k_threads; ++t) {
      threads.emplace_back([&, t] {
        waiting.fetch_sub(1);
        while (waiting.load() != 0) std::this_thread::yield();
        // Half ask for the count first, half for the root.
        if (t % 2) counts[t] = zarnel_document_count(doc);
        roots[t] = zarnel_document_root(doc, 0);
        if (!(t % 2)) counts[t] = zarnel_document_count(doc);
        if (sorted_lines(read_all(doc, t)) != expected) ++mismatches;
      });
    }
    for (auto &th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
    for (unsigned t = 0; t < k_threads; ++t) {
      EXPECT_NE(roots[t], nullptr);
      EXPECT_EQ(roots[t], roots[0]) << "thread " << t;
      EXPECT_EQ(counts[t], 1u) << "thread " << t;
    }
    EXPECT_EQ(doc->tape, nullptr);
    EXPECT_EQ(doc->json_tape, nullptr);
    zarnel_document_free(doc);
  }
}

TEST(threads, lazy_document_builds_its_store_once) {
  const std::string text = make_text();
  expect_store_built_once(text, [&] {
    return zrn_parse_impl(&zrn_system_allocator, text.data(), text.size(), nullptr, false, nullptr,
                          zrn_parse_mode::tape);
  });
}

// The same document as strict JSON, read through its JSON tape.
TEST(threads, json_document_builds_its_store_once) {
  std::string text = "{";
  for (int i = 0; i < 200; ++i) {
    text += (i ? ",\n\"key" : "\"key") + std::to_string(i) + "\": {\"name\": \"item " + std::to_string(i) +
            "\", \"list\": [";
    for (int j = 0; j < 4; ++j) text += (j ? ", " : "") + std::to_string(i * 10 + j);
    text += "]}";
  }
  text += "}";
  expect_store_built_once(text, [&] { return zarnel_parse_json(text.data(), text.size(), nullptr); });
}

}  // namespace
