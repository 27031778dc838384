// Strict JSON validation throughput on the shared JSON benchmark files,
// beside the validation-only parses of RapidJSON (a SAX reader with a null
// handler) and simdjson (a DOM parse), each where the build found it; ours
// also with the portable kernels alone.
#include <benchmark/benchmark.h>

#include <string>

#include "json/json_scan.h"
#include "text/kernels.h"
#include "json_inputs.h"

#if VOZAREZAZ_BENCH_RAPIDJSON
#include <rapidjson/reader.h>
#endif

namespace {

using json_inputs::k_files;
using json_inputs::measure;

// Validation with the kernel table chosen for this processor, or with the
// portable one.
void bm_vozarezaz_with(benchmark::State &state, const std::string *text, const zrn_text_kernels *kernels) {
  measure(state, *text, [&] { return zrn_json_document_with(kernels, text->data(), text->size(), nullptr) != 0; });
}

void bm_vozarezaz(benchmark::State &state, const std::string *text) {
  // The table is looked up once per run, before the timed loop, so the choice of kernels adds
  // nothing to an iteration.
  bm_vozarezaz_with(state, text, zrn_text_active());
}

void bm_vozarezaz_portable(benchmark::State &state, const std::string *text) {
  bm_vozarezaz_with(state, text, &zrn_text_kernels_scalar);
}

#if VOZAREZAZ_BENCH_RAPIDJSON
void bm_rapidjson(benchmark::State &state, const std::string *text) {
  measure(state, *text, [&] {
    rapidjson::Reader reader;
    rapidjson::BaseReaderHandler<> handler;
    rapidjson::StringStream stream(text->c_str());
    return !reader.Parse(stream, handler).IsError();
  });
}
#endif


}  // namespace

int main(int argc, char **argv) {
  static std::string texts[std::size(k_files)];
  for (size_t i = 0; i < std::size(k_files); ++i) {
    if (!json_inputs::load_file(i, &texts[i])) continue;
    const std::string name = std::string("validate/") + k_files[i];
    benchmark::RegisterBenchmark((name + "/vozarezaz").c_str(), bm_vozarezaz, &texts[i]);
    benchmark::RegisterBenchmark((name + "/vozarezaz-portable").c_str(), bm_vozarezaz_portable, &texts[i]);
#if VOZAREZAZ_BENCH_RAPIDJSON
    benchmark::RegisterBenchmark((name + "/rapidjson").c_str(), bm_rapidjson, &texts[i]);
#endif
#if VOZAREZAZ_BENCH_SIMDJSON
    benchmark::RegisterBenchmark((name + "/simdjson").c_str(), json_inputs::bm_simdjson_dom, &texts[i]);
#endif
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
