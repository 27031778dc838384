// What the JSON benchmarks share: the benchmark files, their reading, the
// measuring loop, and the DOM parses of simdjson (its parser reused, as its
// users do) and RapidJSON where the build found them.
#ifndef VOZAREZAZ_BENCH_JSON_INPUTS_H
#define VOZAREZAZ_BENCH_JSON_INPUTS_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#if VOZAREZAZ_BENCH_SIMDJSON
#include <simdjson.h>
#endif
#if VOZAREZAZ_BENCH_RAPIDJSON
#include <rapidjson/document.h>
#endif

namespace json_inputs {

inline const char *const k_files[] = {"twitter.json", "citm_catalog.json", "canada.json", "gsoc-2018.json"};

inline bool read_file(const std::string &path, std::string *out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Benchmark file i of the shared test data into out; false, saying so, when it is not there.
inline bool load_file(size_t i, std::string *out) {
  const std::string dir = std::string(VOZAREZAZ_TESTDATA) + "/json/";
  if (read_file(dir + k_files[i], out)) return true;
  std::fprintf(stderr, "skipping %s: not found in %s\n", k_files[i], dir.c_str());
  return false;
}

// Runs parse once per iteration over text, counting its bytes; parse answers
// whether it accepted the text, and a refusal ends the benchmark with an error.
template <class Parse>
void measure(benchmark::State &state, const std::string &text, Parse parse) {
  for (auto _ : state) {
    const bool ok = parse();
    benchmark::DoNotOptimize(ok);
    if (!ok) {
      state.SkipWithError("rejected a valid file");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

#if VOZAREZAZ_BENCH_SIMDJSON
inline void bm_simdjson_dom(benchmark::State &state, const std::string *text) {
  simdjson::dom::parser parser;
  simdjson::padded_string padded(*text);
  measure(state, *text, [&] { return parser.parse(padded).error() == simdjson::SUCCESS; });
}
#endif

#if VOZAREZAZ_BENCH_RAPIDJSON
inline void bm_rapidjson_dom(benchmark::State &state, const std::string *text) {
  measure(state, *text, [&] {
    rapidjson::Document doc;
    return !doc.Parse(text->c_str(), text->size()).HasParseError();
  });
}
#endif

}  // namespace json_inputs

#endif
