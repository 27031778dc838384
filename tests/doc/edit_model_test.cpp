// Random edits of a mapping and a sequence checked step by step against a
// plain model: lookups, duplicates, deletions, re-adding, order, and output.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include <vozarezaz.h>

#include "support/serialized.h"

namespace {

using pairs = std::vector<std::pair<std::string, std::string>>;

std::string text_of(const zarnel_node *node) {
  size_t len = 0;
  const char *p = zarnel_node_value(node, &len);
  return p ? std::string(p, len) : "(none)";
}

zarnel_node *scalar(zarnel_document *doc, const std::string &text) {
  return zarnel_node_new_scalar(doc, text.data(), text.size(), ZARNEL_STYLE_PLAIN);
}

pairs::iterator find(pairs &model, const std::string &key) {
  for (auto it = model.begin(); it != model.end(); ++it)
    if (it->first == key) return it;
  return model.end();
}

std::string json_of(zarnel_document *doc) {
  return serialized(doc, true);
}

// The JSON of a fresh document holding {map: model pairs, seq: model items};
// JSON, since the parsed documents' flow styles would differ in YAML.
std::string model_json(const pairs &map, const std::vector<std::string> &seq) {
  zarnel_document *doc = zarnel_document_new();
  zarnel_node *root = zarnel_node_new_mapping(doc), *m = zarnel_node_new_mapping(doc);
  zarnel_node *s = zarnel_node_new_sequence(doc);
  for (const auto &[k, v] : map) zarnel_node_map_add(m, k.data(), k.size(), scalar(doc, v));
  for (const auto &item : seq) zarnel_node_seq_add(s, scalar(doc, item));
  zarnel_node_map_add(root, "map", 3, m);
  zarnel_node_map_add(root, "seq", 3, s);
  zarnel_document_set_root(doc, root);
  std::string json = json_of(doc);
  zarnel_document_free(doc);
  return json;
}

// Both a fresh document and a parsed one (whose nodes came from the builder,
// not from editing) are edited.
class edit_model : public ::testing::TestWithParam<const char *> {};

TEST_P(edit_model, random_edits_match_a_plain_model) {
  const std::string start = GetParam();
  zarnel_document *doc = zarnel_parse(start.data(), start.size(), nullptr);
  ASSERT_NE(doc, nullptr);
  zarnel_node *root = zarnel_document_root(doc, 0);
  zarnel_node *map = zarnel_node_map_get(root, "map", 3), *seq = zarnel_node_map_get(root, "seq", 3);
  ASSERT_EQ(zarnel_node_kind(map), ZARNEL_NODE_MAPPING);
  ASSERT_EQ(zarnel_node_kind(seq), ZARNEL_NODE_SEQUENCE);
  pairs model;
  for (size_t i = 0; i < zarnel_node_map_count(map); ++i) {
    zarnel_node *k = nullptr, *v = nullptr;
    ASSERT_EQ(zarnel_node_map_at(map, i, &k, &v), 0);
    model.emplace_back(text_of(k), text_of(v));
  }
  std::vector<std::string> items;
  for (size_t i = 0; i < zarnel_node_seq_count(seq); ++i) items.push_back(text_of(zarnel_node_seq_at(seq, i)));

  std::mt19937 random(7);
  // Few distinct keys, so that adds meet existing keys and deleted keys come back.
  const unsigned key_space = 300;
  for (int step = 0; step < 20000; ++step) {
    const std::string key = "k" + std::to_string(random() % key_space);
    const std::string value = "v" + std::to_string(step);
    auto it = find(model, key);
    switch (random() % 8) {
      case 0:
      case 1: {
        const int st = zarnel_node_map_add(map, key.data(), key.size(), scalar(doc, value));
        ASSERT_EQ(st, it == model.end() ? ZARNEL_OK : ZARNEL_ERR_PARSE) << key << " step " << step;
        if (it == model.end()) model.emplace_back(key, value);
        break;
      }
      case 2:
        ASSERT_EQ(zarnel_node_map_set(map, key.data(), key.size(), scalar(doc, value)), ZARNEL_OK);
        if (it == model.end())
          model.emplace_back(key, value);
        else
          it->second = value;
        break;
      case 3: {
        const int st = zarnel_node_map_del(map, key.data(), key.size());
        ASSERT_EQ(st == ZARNEL_OK, it != model.end()) << key << " step " << step;
        if (it != model.end()) model.erase(it);
        break;
      }
      case 4:
        ASSERT_EQ(zarnel_node_seq_add(seq, scalar(doc, value)), ZARNEL_OK);
        items.push_back(value);
        break;
      case 5:
        if (items.empty()) break;
        {
          const size_t i = random() % items.size();
          if (random() % 2) {
            ASSERT_EQ(zarnel_node_seq_set(seq, i, scalar(doc, value)), ZARNEL_OK);
            items[i] = value;
          } else {
            ASSERT_EQ(zarnel_node_seq_del(seq, i), ZARNEL_OK);
            items.erase(items.begin() + static_cast<ptrdiff_t>(i));
          }
        }
        break;
      default:
        break;  // lookups only
    }
    // A lookup after every edit, of the key edited and of another one.
    for (const std::string &probe : {key, "k" + std::to_string(random() % key_space)}) {
      auto expected = find(model, probe);
      zarnel_node *got = zarnel_node_map_get(map, probe.data(), probe.size());
      ASSERT_EQ(got ? text_of(got) : "(absent)", expected == model.end() ? "(absent)" : expected->second)
          << probe << " step " << step;
    }
    ASSERT_EQ(zarnel_node_map_count(map), model.size());
    ASSERT_EQ(zarnel_node_seq_count(seq), items.size());
    if (!items.empty()) {
      const size_t i = random() % items.size();
      ASSERT_EQ(text_of(zarnel_node_seq_at(seq, i)), items[i]) << "item " << i << " step " << step;
    }
  }
  // Order after the edits: pairs and items in the model's order, and the
  // output the same as that of a document built straight from the model.
  for (size_t i = 0; i < model.size(); ++i) {
    zarnel_node *k = nullptr, *v = nullptr;
    ASSERT_EQ(zarnel_node_map_at(map, i, &k, &v), 0);
    EXPECT_EQ(text_of(k), model[i].first) << i;
    EXPECT_EQ(text_of(v), model[i].second) << i;
  }
  EXPECT_EQ(json_of(doc), model_json(model, items));
  zarnel_document_free(doc);
}

// Reads by position that go from sequence to sequence, more of them than the
// store keeps child lists for, with edits in between: every answer matches
// the model, so no list is left stale by an edit or by a slot taken over.
TEST(edit_model, positional_reads_across_many_sequences_match_a_plain_model) {
  std::string text = "seqs:\n";
  std::vector<std::vector<std::string>> model(20);
  for (size_t j = 0; j < model.size(); ++j) {
    text += "  -\n";
    for (size_t i = 0; i < 3 + 5 * j; ++i) {
      model[j].push_back("s" + std::to_string(j) + "i" + std::to_string(i));
      text += "    - " + model[j].back() + "\n";
    }
  }
  zarnel_document *doc = zarnel_parse(text.data(), text.size(), nullptr);
  ASSERT_NE(doc, nullptr);
  zarnel_node *seqs = zarnel_node_map_get(zarnel_document_root(doc, 0), "seqs", 4);
  ASSERT_EQ(zarnel_node_seq_count(seqs), model.size());
  std::vector<zarnel_node *> seq;
  for (size_t j = 0; j < model.size(); ++j) seq.push_back(zarnel_node_seq_at(seqs, j));

  std::mt19937 random(11);
  for (int step = 0; step < 20000; ++step) {
    const size_t j = random() % model.size();
    std::vector<std::string> &items = model[j];
    const std::string value = "v" + std::to_string(step);
    switch (random() % 6) {
      case 0:
        ASSERT_EQ(zarnel_node_seq_add(seq[j], scalar(doc, value)), ZARNEL_OK);
        items.push_back(value);
        break;
      case 1:
        if (items.empty()) break;
        {
          const size_t i = random() % items.size();
          ASSERT_EQ(zarnel_node_seq_set(seq[j], i, scalar(doc, value)), ZARNEL_OK);
          items[i] = value;
        }
        break;
      case 2:
        if (items.size() < 2) break;
        {
          const size_t i = random() % items.size();
          ASSERT_EQ(zarnel_node_seq_del(seq[j], i), ZARNEL_OK);
          items.erase(items.begin() + static_cast<ptrdiff_t>(i));
        }
        break;
      default:
        break;  // reads only
    }
    // The edited sequence and another one, each at a few positions.
    for (const size_t k : {j, static_cast<size_t>(random() % model.size())}) {
      ASSERT_EQ(zarnel_node_seq_count(seq[k]), model[k].size());
      for (int probe = 0; probe < 3 && !model[k].empty(); ++probe) {
        const size_t i = random() % model[k].size();
        ASSERT_EQ(text_of(zarnel_node_seq_at(seq[k], i)), model[k][i]) << "seq " << k << " item " << i
                                                                        << " step " << step;
      }
      ASSERT_EQ(zarnel_node_seq_at(seq[k], model[k].size()), nullptr);
    }
  }
  zarnel_document_free(doc);
}

INSTANTIATE_TEST_SUITE_P(documents, edit_model,
                         ::testing::Values("map: {}\nseq: []\n",
                                           "map:\n  k1: a\n  k2: b\n  k250: c\n  k7: d\nseq: [x, y, z]\n"));

}  // namespace
