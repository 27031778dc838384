// JSON tape throughput on the shared JSON benchmark files: the strict and
// the lenient tape, with the kernels chosen for this processor and with the
// portable ones, beside the DOM parses of simdjson (its parser reused, as
// its users do) and RapidJSON, each where the build found it. Also a tape
// into a node store, against building the store from the text directly.
#include <benchmark/benchmark.h>

#include <string>

#include "core/alloc.h"
#include "doc/store.h"
#include "doc/tape_dom.h"
#include "json/json_tape.h"
#include "text/kernels.h"
#include "json_inputs.h"

namespace {

using json_inputs::k_files;
using json_inputs::measure;

using tape_parse = int (*)(const zrn_text_kernels *, const char *, size_t, zarnel_tape *) noexcept;

void bm_tape(benchmark::State &state, const std::string *text, tape_parse parse, const zrn_text_kernels *k) {
  measure(state, *text, [&] {
    zarnel_tape tape;
    const int status = parse(k, text->data(), text->size(), &tape);
    benchmark::DoNotOptimize(tape.count);
    zarnel_tape_free(&tape);
    return status == ZARNEL_OK;
  });
}

// A lenient tape, then its node store: what a document read through its tape pays in all.
void bm_tape_store(benchmark::State &state, const std::string *text) {
  measure(state, *text, [&] {
    zarnel_tape tape;
    if (zarnel_parse_json_tape_lenient(text->data(), text->size(), &tape) != ZARNEL_OK) return false;
    zrn_dom *store = zrn_dom_from_tape(&tape, &zrn_system_allocator);
    zarnel_tape_free(&tape);
    if (!store) return false;
    benchmark::DoNotOptimize(store->node_count);
    zrn_dom_destroy(store);
    return true;
  });
}

}  // namespace

int main(int argc, char **argv) {
  static std::string texts[std::size(k_files)];
  const zrn_text_kernels *active = zrn_text_active();
  const zrn_text_kernels *portable = &zrn_text_kernels_scalar;
  for (size_t i = 0; i < std::size(k_files); ++i) {
    if (!json_inputs::load_file(i, &texts[i])) continue;
    const std::string name = std::string("tape/") + k_files[i];
    const std::string *text = &texts[i];
    benchmark::RegisterBenchmark((name + "/strict").c_str(), bm_tape, text, zrn_parse_json_tape_with, active);
    benchmark::RegisterBenchmark((name + "/strict-portable").c_str(), bm_tape, text, zrn_parse_json_tape_with,
                                 portable);
    benchmark::RegisterBenchmark((name + "/lenient").c_str(), bm_tape, text, zrn_parse_json_tape_lenient_with,
                                 active);
    benchmark::RegisterBenchmark((name + "/lenient-portable").c_str(), bm_tape, text,
                                 zrn_parse_json_tape_lenient_with, portable);
    benchmark::RegisterBenchmark((name + "/lenient-store").c_str(), bm_tape_store, text);
#if VOZAREZAZ_BENCH_SIMDJSON
    benchmark::RegisterBenchmark((name + "/simdjson-dom").c_str(), json_inputs::bm_simdjson_dom, text);
#endif
#if VOZAREZAZ_BENCH_RAPIDJSON
    benchmark::RegisterBenchmark((name + "/rapidjson-dom").c_str(), json_inputs::bm_rapidjson_dom, text);
#endif
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
