// Memory of many lookups: ten million map_get calls of server.port on a tiny
// document. Reports the bytes the heap grew by ("heap_growth"), which stays
// bounded by the document's nodes however many calls are made, and the
// process's peak resident bytes ("peak_resident").
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <fstream>
#include <string>

#include <vozarezaz.h>

namespace {

size_t heap_in_use() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The high-water mark of the process's resident memory.
size_t peak_resident() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  return 0;
}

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
  state.counters["peak_resident"] = static_cast<double>(peak_resident());
}
BENCHMARK(BM_repeated_lookups)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
