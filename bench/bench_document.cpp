// Parse-into-document throughput and document memory, next to the document
// loaders of libyaml, libfyaml and yaml-cpp when those were found at
// configure time, over the shared document inputs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include <vozarezaz.h>

#include "document_inputs.h"
#include "process_memory.h"

#if VOZAREZAZ_BENCH_LIBYAML
#include <yaml.h>
#endif
#if VOZAREZAZ_BENCH_LIBFYAML
#include <libfyaml.h>
#endif
#if VOZAREZAZ_BENCH_YAMLCPP
#include <yaml-cpp/yaml.h>
#endif

namespace {

// Times load-and-free; reports MB/s and, per input byte, what one loaded document
// holds: bytes allocated (reserved but untouched included), and bytes resident.
template <typename Loaded>
void run(benchmark::State &state, const std::string &text, const std::function<Loaded()> &load,
         const std::function<void(Loaded)> &release) {
  malloc_trim(0);
  const size_t before = heap_in_use(), before_rss = status_bytes("VmRSS:");
  Loaded probe = load();
  // What the parse freed again (its working memory) is handed back first, so
  // that resident bytes are those the document keeps.
  malloc_trim(0);
  const size_t held = heap_in_use() - before, held_rss = status_bytes("VmRSS:") - before_rss;
  release(probe);
  for (auto _ : state) {
    Loaded doc = load();
    benchmark::DoNotOptimize(doc);
    release(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["allocated_per_input_byte"] = static_cast<double>(held) / static_cast<double>(text.size());
  state.counters["resident_per_input_byte"] =
      static_cast<double>(held_rss) / static_cast<double>(text.size());
}

void bm_vozarezaz(benchmark::State &state, const std::string *text) {
  run<zarnel_document *>(
      state, *text,
      [&] {
        int status = 0;
        zarnel_document *doc = zarnel_parse(text->data(), text->size(), &status);
        if (status != ZARNEL_OK) state.SkipWithError(zarnel_last_error(nullptr, nullptr));
        return doc;
      },
      zarnel_document_free);
}

#if VOZAREZAZ_BENCH_LIBYAML
struct yaml_loaded {
  yaml_document_t doc;
  bool ok;
};
void bm_libyaml(benchmark::State &state, const std::string *text) {
  run<yaml_loaded *>(
      state, *text,
      [&] {
        auto *l = new yaml_loaded{};
        yaml_parser_t parser;
        yaml_parser_initialize(&parser);
        yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char *>(text->data()),
                                     text->size());
        l->ok = yaml_parser_load(&parser, &l->doc) != 0;
        yaml_parser_delete(&parser);
        if (!l->ok) state.SkipWithError("libyaml failed");
        return l;
      },
      [](yaml_loaded *l) {
        if (l->ok) yaml_document_delete(&l->doc);
        delete l;
      });
}
#endif

#if VOZAREZAZ_BENCH_LIBFYAML
void bm_libfyaml(benchmark::State &state, const std::string *text) {
  run<fy_document *>(
      state, *text,
      [&] {
        fy_document *doc = fy_document_build_from_string(nullptr, text->data(), text->size());
        if (!doc) state.SkipWithError("libfyaml failed");
        return doc;
      },
      fy_document_destroy);
}
#endif

#if VOZAREZAZ_BENCH_YAMLCPP
void bm_yamlcpp(benchmark::State &state, const std::string *text) {
  run<YAML::Node *>(
      state, *text, [&] { return new YAML::Node(YAML::Load(*text)); }, [](YAML::Node *n) { delete n; });
}
#endif

const std::string *keep(std::string text) {
  return new std::string(std::move(text));
}

void register_input(const std::string &name, const std::string *text) {
  benchmark::RegisterBenchmark(("document/vozarezaz/" + name).c_str(), bm_vozarezaz, text);
#if VOZAREZAZ_BENCH_LIBYAML
  benchmark::RegisterBenchmark(("document/libyaml/" + name).c_str(), bm_libyaml, text);
#endif
#if VOZAREZAZ_BENCH_LIBFYAML
  benchmark::RegisterBenchmark(("document/libfyaml/" + name).c_str(), bm_libfyaml, text);
#endif
#if VOZAREZAZ_BENCH_YAMLCPP
  benchmark::RegisterBenchmark(("document/yaml-cpp/" + name).c_str(), bm_yamlcpp, text);
#endif
}

}  // namespace

int main(int argc, char **argv) {
  for (document_inputs::named_text &input : document_inputs::load_all())
    register_input(input.name, keep(std::move(input.text)));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
