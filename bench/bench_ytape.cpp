// The YAML tape against the direct document build, over the shared
// document inputs: recording a tape (a lazy document's whole parse), the
// same parse with its first root asked for (the store then built from the
// tape), and the direct build.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "doc/parse.h"
#include "document_inputs.h"

namespace {

zarnel_document *parse(benchmark::State &state, const std::string &text, zrn_parse_mode mode) {
  int status = 0;
  zarnel_document *doc = zrn_parse_impl(&zrn_system_allocator, text.data(), text.size(), nullptr, false, &status, mode);
  if (status != ZARNEL_OK) state.SkipWithError(zarnel_last_error(nullptr, nullptr));
  return doc;
}

void finish(benchmark::State &state, const std::string &text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void bm_direct(benchmark::State &state, const std::string *text) {
  for (auto _ : state) {
    zarnel_document *doc = parse(state, *text, zrn_parse_mode::direct);
    benchmark::DoNotOptimize(doc);
    zarnel_document_free(doc);
  }
  finish(state, *text);
}

void bm_tape(benchmark::State &state, const std::string *text) {
  for (auto _ : state) {
    zarnel_document *doc = parse(state, *text, zrn_parse_mode::tape);
    benchmark::DoNotOptimize(doc);
    zarnel_document_free(doc);
  }
  finish(state, *text);
}

void bm_tape_first_root(benchmark::State &state, const std::string *text) {
  for (auto _ : state) {
    zarnel_document *doc = parse(state, *text, zrn_parse_mode::tape);
    benchmark::DoNotOptimize(zarnel_document_root(doc, 0));
    zarnel_document_free(doc);
  }
  finish(state, *text);
}

void bm_direct_first_root(benchmark::State &state, const std::string *text) {
  for (auto _ : state) {
    zarnel_document *doc = parse(state, *text, zrn_parse_mode::direct);
    benchmark::DoNotOptimize(zarnel_document_root(doc, 0));
    zarnel_document_free(doc);
  }
  finish(state, *text);
}

}  // namespace

int main(int argc, char **argv) {
  for (document_inputs::named_text &input : document_inputs::load_all()) {
    const std::string *text = new std::string(std::move(input.text));
    benchmark::RegisterBenchmark(("ytape/direct/" + input.name).c_str(), bm_direct, text);
    benchmark::RegisterBenchmark(("ytape/record/" + input.name).c_str(), bm_tape, text);
    benchmark::RegisterBenchmark(("ytape/direct_first_root/" + input.name).c_str(), bm_direct_first_root, text);
    benchmark::RegisterBenchmark(("ytape/lazy_first_root/" + input.name).c_str(), bm_tape_first_root, text);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
