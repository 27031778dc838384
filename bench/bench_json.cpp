// Strict JSON validation throughput on the shared JSON benchmark files,
// beside the validation-only parses of RapidJSON (a SAX reader with a null
// handler) and simdjson (a DOM parse), each where the build found it; ours
// also with the portable kernels alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "json/json_scan.h"
#include "text/kernels.h"

#if VOZAREZAZ_BENCH_RAPIDJSON
#include <rapidjson/reader.h>
#endif
#if VOZAREZAZ_BENCH_SIMDJSON
#include <simdjson.h>
#endif

namespace {

// main loads each of these files into memory and registers one benchmark per validator for it, so
// disk reads stay outside the timings. Each benchmark validates the whole text once per iteration
// and reports bytes per second. A validator that rejects a file ends its run with an error before
// any throughput is recorded. The two vozarezaz variants share one loop and differ only in the
// kernel table passed to it.
const char *const k_files[] = {"twitter.json", "citm_catalog.json", "canada.json", "gsoc-2018.json"};

bool read_file(const std::string &path, std::string *out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void count_bytes(benchmark::State &state, const std::string &text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Validation with the kernel table chosen for this processor, or with the
// portable one.
void bm_vozarezaz_with(benchmark::State &state, const std::string *text, const zrn_text_kernels *kernels) {
  for (auto _ : state) {
    int ok = zrn_json_document_with(kernels, text->data(), text->size(), nullptr);
    benchmark::DoNotOptimize(ok);
    if (!ok) {
      state.SkipWithError("rejected a valid file");
      return;
    }
  }
  count_bytes(state, *text);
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
  for (auto _ : state) {
    rapidjson::Reader reader;
    rapidjson::BaseReaderHandler<> handler;
    // StringStream has no length and stops at the terminating null, hence c_str() here where the
    // other validators know the size.
    rapidjson::StringStream stream(text->c_str());
    bool ok = !reader.Parse(stream, handler).IsError();
    benchmark::DoNotOptimize(ok);
    if (!ok) {
      state.SkipWithError("rejected a valid file");
      return;
    }
  }
  count_bytes(state, *text);
}
#endif

#if VOZAREZAZ_BENCH_SIMDJSON
void bm_simdjson(benchmark::State &state, const std::string *text) {
  // Kept outside the loop so that the parser's buffers are reused from one iteration to the next.
  simdjson::dom::parser parser;
  // simdjson may read a little past the end of its input, so it needs a padded copy; making it
  // here keeps the copy out of the timing.
  simdjson::padded_string padded(*text);
  for (auto _ : state) {
    bool ok = parser.parse(padded).error() == simdjson::SUCCESS;
    benchmark::DoNotOptimize(ok);
    if (!ok) {
      state.SkipWithError("rejected a valid file");
      return;
    }
  }
  count_bytes(state, *text);
}
#endif

}  // namespace

int main(int argc, char **argv) {
  // The registered benchmarks hold pointers to these strings, so they must neither move nor be
  // reassigned until the run is over.
  static std::string texts[std::size(k_files)];
  const std::string dir = std::string(VOZAREZAZ_TESTDATA) + "/json/";
  for (size_t i = 0; i < std::size(k_files); ++i) {
    if (!read_file(dir + k_files[i], &texts[i])) {
      std::fprintf(stderr, "skipping %s: not found in %s\n", k_files[i], dir.c_str());
      // A missing file only drops its own benchmarks; the remaining files are still measured.
      continue;
    }
    const std::string name = std::string("validate/") + k_files[i];
    benchmark::RegisterBenchmark((name + "/vozarezaz").c_str(), bm_vozarezaz, &texts[i]);
    benchmark::RegisterBenchmark((name + "/vozarezaz-portable").c_str(), bm_vozarezaz_portable, &texts[i]);
#if VOZAREZAZ_BENCH_RAPIDJSON
    benchmark::RegisterBenchmark((name + "/rapidjson").c_str(), bm_rapidjson, &texts[i]);
#endif
#if VOZAREZAZ_BENCH_SIMDJSON
    benchmark::RegisterBenchmark((name + "/simdjson").c_str(), bm_simdjson, &texts[i]);
#endif
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
