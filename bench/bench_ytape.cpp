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

// Parses and frees text in a mode, asking for the first root when first_root.
void bm_parse(benchmark::State &state, const std::string *text, zrn_parse_mode mode, bool first_root) {
  for (auto _ : state) {
    zarnel_document *doc = parse(state, *text, mode);
    if (first_root)
      benchmark::DoNotOptimize(zarnel_document_root(doc, 0));
    else
      benchmark::DoNotOptimize(doc);
    zarnel_document_free(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

}  // namespace

int main(int argc, char **argv) {
  for (document_inputs::named_text &input : document_inputs::load_all()) {
    const std::string *text = new std::string(std::move(input.text));
    struct variant {
      const char *name;
      zrn_parse_mode mode;
      bool first_root;
    };
    for (const variant &v : {variant{"direct", zrn_parse_mode::direct, false},
                             variant{"record", zrn_parse_mode::tape, false},
                             variant{"direct_first_root", zrn_parse_mode::direct, true},
                             variant{"lazy_first_root", zrn_parse_mode::tape, true}})
      benchmark::RegisterBenchmark(("ytape/" + std::string(v.name) + "/" + input.name).c_str(), bm_parse, text,
                                   v.mode, v.first_root);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
