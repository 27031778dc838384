// Editing cost per call as a mapping grows: map_add, map_set of new and of
// existing keys, map_set interleaved with map_get, and map_del, at 10k, 100k
// and 1M keys. Each reports the time of one edit ("per_edit").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <vozarezaz.h>

namespace {

std::vector<std::string> make_keys(size_t n) {
  std::vector<std::string> keys(n);
  char buf[32];
  for (size_t i = 0; i < n; ++i) keys[i] = std::string(buf, std::snprintf(buf, sizeof buf, "key%zu", i));
  return keys;
}

// A key order unrelated to the order of adding.
std::vector<size_t> shuffled(size_t n) {
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937_64(42));
  return order;
}

zarnel_node *value_of(zarnel_document *doc, size_t i) {
  const std::string text = std::to_string(i);
  return zarnel_node_new_scalar(doc, text.data(), text.size(), ZARNEL_STYLE_PLAIN);
}

struct edited_map {
  zarnel_document *doc;
  zarnel_node *map;
};

edited_map filled_map(const std::vector<std::string> &keys) {
  edited_map m{zarnel_document_new(), nullptr};
  m.map = zarnel_node_new_mapping(m.doc);
  for (size_t i = 0; i < keys.size(); ++i)
    zarnel_node_map_add(m.map, keys[i].data(), keys[i].size(), value_of(m.doc, i));
  return m;
}

void report(benchmark::State &state, size_t edits) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * edits));
  state.counters["per_edit"] = benchmark::Counter(static_cast<double>(state.iterations() * edits),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Adds every key to an empty mapping; op is map_add or map_set.
template <int (*op)(zarnel_node *, const char *, size_t, zarnel_node *)>
void BM_map_fill(benchmark::State &state) {
  const auto keys = make_keys(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    zarnel_document *doc = zarnel_document_new();
    zarnel_node *map = zarnel_node_new_mapping(doc);
    for (size_t i = 0; i < keys.size(); ++i)
      if (op(map, keys[i].data(), keys[i].size(), value_of(doc, i)) != ZARNEL_OK)
        state.SkipWithError("edit refused");
    state.PauseTiming();
    zarnel_document_free(doc);
    state.ResumeTiming();
  }
  report(state, keys.size());
}
BENCHMARK_TEMPLATE(BM_map_fill, zarnel_node_map_add)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_map_fill, zarnel_node_map_set)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Replaces the value of every key of a full mapping, in shuffled order; with
// `get`, each replacement is followed by a lookup of another key.
template <bool get>
void BM_map_replace(benchmark::State &state) {
  const auto keys = make_keys(static_cast<size_t>(state.range(0)));
  const auto order = shuffled(keys.size());
  for (auto _ : state) {
    state.PauseTiming();
    edited_map m = filled_map(keys);
    state.ResumeTiming();
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string &k = keys[order[i]];
      if (zarnel_node_map_set(m.map, k.data(), k.size(), value_of(m.doc, i)) != ZARNEL_OK)
        state.SkipWithError("edit refused");
      if (get) {
        const std::string &q = keys[order[keys.size() - 1 - i]];
        benchmark::DoNotOptimize(zarnel_node_map_get(m.map, q.data(), q.size()));
      }
    }
    state.PauseTiming();
    zarnel_document_free(m.doc);
    state.ResumeTiming();
  }
  report(state, keys.size());
}
BENCHMARK_TEMPLATE(BM_map_replace, false)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_map_replace, true)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Deletes every key of a full mapping in shuffled order.
void BM_map_del(benchmark::State &state) {
  const auto keys = make_keys(static_cast<size_t>(state.range(0)));
  const auto order = shuffled(keys.size());
  for (auto _ : state) {
    state.PauseTiming();
    edited_map m = filled_map(keys);
    state.ResumeTiming();
    for (size_t i : order)
      if (zarnel_node_map_del(m.map, keys[i].data(), keys[i].size()) != ZARNEL_OK)
        state.SkipWithError("delete refused");
    state.PauseTiming();
    zarnel_document_free(m.doc);
    state.ResumeTiming();
  }
  report(state, keys.size());
}
BENCHMARK(BM_map_del)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
