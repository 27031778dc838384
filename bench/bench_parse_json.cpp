// zarnel_parse_json on the shared JSON benchmark files, beside the DOM
// parses of RapidJSON and simdjson (its parser reused, as its users do),
// each where the build found it. Ours three ways: the call alone (a
// container text is recorded and its nodes wait for the first query), the
// call with the first query (every node built), and the direct road alone.
#include <benchmark/benchmark.h>

#include <string>

#include "doc/json_document.h"
#include "json_inputs.h"

namespace {

using json_inputs::k_files;
using json_inputs::measure;

void bm_parse_json(benchmark::State &state, const std::string *text) {
  measure(state, *text, [&] {
    int status;
    zarnel_document *doc = zarnel_parse_json(text->data(), text->size(), &status);
    benchmark::DoNotOptimize(doc);
    zarnel_document_free(doc);
    return status == ZARNEL_OK;
  });
}

void bm_parse_json_nodes(benchmark::State &state, const std::string *text) {
  measure(state, *text, [&] {
    int status;
    zarnel_document *doc = zarnel_parse_json(text->data(), text->size(), &status);
    const bool built = zarnel_document_root(doc, 0) != nullptr;
    zarnel_document_free(doc);
    return built;
  });
}

void bm_direct(benchmark::State &state, const std::string *text) {
  measure(state, *text, [&] {
    int status;
    zarnel_document *doc = zrn_json_direct_document(&zrn_system_allocator, text->data(), text->size(), &status);
    benchmark::DoNotOptimize(doc);
    zarnel_document_free(doc);
    return status == ZARNEL_OK;
  });
}

}  // namespace

int main(int argc, char **argv) {
  static std::string texts[std::size(k_files)];
  for (size_t i = 0; i < std::size(k_files); ++i) {
    if (!json_inputs::load_file(i, &texts[i])) continue;
    const std::string name = std::string("parse_json/") + k_files[i];
    const std::string *text = &texts[i];
    benchmark::RegisterBenchmark((name + "/vozarezaz").c_str(), bm_parse_json, text);
    benchmark::RegisterBenchmark((name + "/vozarezaz-nodes").c_str(), bm_parse_json_nodes, text);
    benchmark::RegisterBenchmark((name + "/vozarezaz-direct").c_str(), bm_direct, text);
#if VOZAREZAZ_BENCH_RAPIDJSON
    benchmark::RegisterBenchmark((name + "/rapidjson-dom").c_str(), json_inputs::bm_rapidjson_dom, text);
#endif
#if VOZAREZAZ_BENCH_SIMDJSON
    benchmark::RegisterBenchmark((name + "/simdjson-dom").c_str(), json_inputs::bm_simdjson_dom, text);
#endif
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
