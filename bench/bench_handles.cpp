// Memory of many lookups: ten million map_get calls of server.port on a tiny
// document. Reports the bytes the heap grew by ("heap_growth"), which stays
// bounded by the document's nodes however many calls are made, and the
// process's peak resident bytes ("peak_resident").
#include <benchmark/benchmark.h>

#include <cstring>

#include <vozarezaz.h>

#include "process_memory.h"

namespace {

void BM_repeated_lookups(benchmark::State &state) {
  static const char text[] = "server:\n  host: example\n  port: 8080\n";
  const auto lookups = static_cast<size_t>(state.range(0));
  size_t growth = 0;
  for (auto _ : state) {
    zarnel_document *doc = zarnel_parse(text, std::strlen(text), nullptr);
    zarnel_node *root = zarnel_document_root(doc, 0);
    const size_t before = heap_in_use();
    for (size_t i = 0; i < lookups; ++i) {
      zarnel_node *server = zarnel_node_map_get(root, "server", 6);
      benchmark::DoNotOptimize(zarnel_node_map_get(server, "port", 4));
    }
    growth = heap_in_use() - before;
    zarnel_document_free(doc);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lookups));
  state.counters["heap_growth"] = static_cast<double>(growth);
  state.counters["peak_resident"] = static_cast<double>(status_bytes("VmHWM:"));
}
BENCHMARK(BM_repeated_lookups)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
