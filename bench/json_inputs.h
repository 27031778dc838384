// What the JSON benchmarks share: the benchmark files, their reading, the
// byte count of a run, and simdjson's DOM parse (its parser reused, as its
// users do) where the build found it.
#ifndef VOZAREZAZ_BENCH_JSON_INPUTS_H
#define VOZAREZAZ_BENCH_JSON_INPUTS_H

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#if VOZAREZAZ_BENCH_SIMDJSON
#include <simdjson.h>
#endif

namespace json_inputs {

inline const char *const k_files[] = {"twitter.json", "citm_catalog.json", "canada.json", "gsoc-2018.json"};

inline bool read_file(const std::string &path, std::string *out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

inline void count_bytes(benchmark::State &state, const std::string &text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

#if VOZAREZAZ_BENCH_SIMDJSON
inline void bm_simdjson_dom(benchmark::State &state, const std::string *text) {
  simdjson::dom::parser parser;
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

}  // namespace json_inputs

#endif
