// Emit throughput in MB of output per second: each library writes a document
// it parsed itself beforehand, over the shared document inputs; ours also
// with the layout flags set. Peers are libyaml, libfyaml and yaml-cpp when
// those were found at configure time. Compact JSON output of the four JSON
// benchmark files is measured apart, against RapidJSON's Writer and
// nlohmann json's dump where found. Tables of throughput ratios, ours to each
// peer's, and the peak heap of streamed output over growing documents close
// the run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>

#include <vozarezaz.h>

#include "document_inputs.h"
#include "json_inputs.h"

#if VOZAREZAZ_BENCH_LIBYAML
#include <yaml.h>
#endif
#if VOZAREZAZ_BENCH_LIBFYAML
#include <libfyaml.h>
#endif
#if VOZAREZAZ_BENCH_YAMLCPP
#include <yaml-cpp/yaml.h>
#endif
#if VOZAREZAZ_BENCH_RAPIDJSON
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif
#if VOZAREZAZ_BENCH_NLOHMANN
#include <nlohmann/json.hpp>
#endif

namespace {

void count_output(benchmark::State &state, size_t bytes_per_iteration) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes_per_iteration));
}

// Parses text once; the first serialization builds the node store, so it runs
// before the timing starts.
zarnel_document *parse_for_output(benchmark::State &state, const std::string &text) {
  int status = 0;
  zarnel_document *doc = zarnel_parse(text.data(), text.size(), &status);
  if (doc == nullptr) {
    state.SkipWithError(zarnel_last_error(nullptr, nullptr));
    return nullptr;
  }
  size_t len = 0;
  zarnel_free(zarnel_serialize(doc, &len));
  return doc;
}

using vozarezaz_writer = char *(*)(zarnel_document *, size_t *);

char *serialize_yaml(zarnel_document *doc, size_t *len) {
  return zarnel_serialize(doc, len);
}

char *serialize_json(zarnel_document *doc, size_t *len) {
  return zarnel_serialize_json(doc, len);
}

char *serialize_json_compact(zarnel_document *doc, size_t *len) {
  return zarnel_serialize_json_ex(doc, len, 1);
}

zarnel_emit_options options_with(uint32_t flags, int32_t json_indent) {
  zarnel_emit_options options{};
  options.size = sizeof options;
  options.flags = flags;
  options.json_indent = json_indent;
  return options;
}

// The layouts the flags choose: every flag that changes YAML, and sorted,
// indented JSON.
char *serialize_yaml_flags(zarnel_document *doc, size_t *len) {
  const zarnel_emit_options options =
      options_with(ZARNEL_EMIT_SORT_KEYS | ZARNEL_EMIT_BLOCK | ZARNEL_EMIT_WRAP_SCALARS, 0);
  return zarnel_serialize_ex(doc, &options, len);
}

char *serialize_json_flags(zarnel_document *doc, size_t *len) {
  const zarnel_emit_options options = options_with(ZARNEL_EMIT_SORT_KEYS, 2);
  return zarnel_serialize_json_opts(doc, &options, len, 0);
}

void bm_vozarezaz(benchmark::State &state, const std::string *text, vozarezaz_writer write) {
  zarnel_document *doc = parse_for_output(state, *text);
  if (doc == nullptr) return;
  size_t len = 0;
  for (auto _ : state) {
    char *out = write(doc, &len);
    if (out == nullptr) {
      state.SkipWithError(zarnel_last_error(nullptr, nullptr));
      break;
    }
    benchmark::DoNotOptimize(out);
    zarnel_free(out);
  }
  zarnel_document_free(doc);
  count_output(state, len);
}

#if VOZAREZAZ_BENCH_LIBYAML
int append_output(void *data, unsigned char *buffer, size_t size) {
  static_cast<std::string *>(data)->append(reinterpret_cast<const char *>(buffer), size);
  return 1;
}

// Loads every document of the stream; false when libyaml refuses the text.
bool libyaml_load_all(const std::string &text, std::vector<yaml_document_t> &docs) {
  yaml_parser_t parser;
  yaml_parser_initialize(&parser);
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char *>(text.data()), text.size());
  bool loaded = true;
  for (;;) {
    yaml_document_t doc;
    if (!yaml_parser_load(&parser, &doc)) {
      loaded = false;
      break;
    }
    if (yaml_document_get_root_node(&doc) == nullptr) {  // the end of the stream
      yaml_document_delete(&doc);
      break;
    }
    docs.push_back(doc);
  }
  yaml_parser_delete(&parser);
  return loaded;
}

// The emitter consumes the documents it dumps, so each round loads fresh ones
// with the clock stopped; the release of the dumped nodes is timed with it.
void bm_libyaml(benchmark::State &state, const std::string *text) {
  std::string out;
  out.reserve(2 * text->size());
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<yaml_document_t> docs;
    if (!libyaml_load_all(*text, docs)) {
      for (yaml_document_t &doc : docs) yaml_document_delete(&doc);
      state.SkipWithError("libyaml could not load the input");
      break;
    }
    out.clear();
    state.ResumeTiming();
    yaml_emitter_t emitter;
    yaml_emitter_initialize(&emitter);
    yaml_emitter_set_output(&emitter, append_output, &out);
    yaml_emitter_set_unicode(&emitter, 1);  // UTF-8 as it is, as ours writes it
    bool written = yaml_emitter_open(&emitter);
    size_t dumped = 0;
    for (; written && dumped < docs.size(); ++dumped) written = yaml_emitter_dump(&emitter, &docs[dumped]);
    written = written && yaml_emitter_close(&emitter);
    yaml_emitter_delete(&emitter);
    for (size_t i = dumped; i < docs.size(); ++i) yaml_document_delete(&docs[i]);
    if (!written) {
      state.SkipWithError("libyaml could not emit the document");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  count_output(state, out.size());
}
#endif

#if VOZAREZAZ_BENCH_LIBFYAML
void bm_libfyaml(benchmark::State &state, const std::string *text) {
  // Its check for duplicate keys takes quadratic time on the large mappings;
  // only the emitting is measured, so the load goes without it.
  fy_parse_cfg cfg{};
  cfg.flags = static_cast<fy_parse_cfg_flags>(FYPCF_DEFAULT_DOC | FYPCF_ALLOW_DUPLICATE_KEYS);
  fy_parser *parser = fy_parser_create(&cfg);
  std::vector<fy_document *> docs;
  if (parser != nullptr && fy_parser_set_string(parser, text->data(), text->size()) == 0)
    while (fy_document *doc = fy_parse_load_document(parser)) docs.push_back(doc);
  if (docs.empty()) {
    state.SkipWithError("libfyaml could not load the input");
  } else {
    size_t len = 0;
    for (auto _ : state) {
      len = 0;
      for (fy_document *doc : docs) {
        char *out = fy_emit_document_to_string(doc, FYECF_DEFAULT);
        if (out == nullptr) {
          state.SkipWithError("libfyaml could not emit the document");
          break;
        }
        len += std::char_traits<char>::length(out);
        benchmark::DoNotOptimize(out);
        std::free(out);
      }
    }
    count_output(state, len);
  }
  for (fy_document *doc : docs) fy_parse_document_destroy(parser, doc);
  if (parser != nullptr) fy_parser_destroy(parser);
}
#endif

#if VOZAREZAZ_BENCH_YAMLCPP
void bm_yamlcpp(benchmark::State &state, const std::string *text) {
  const std::vector<YAML::Node> docs = YAML::LoadAll(*text);
  size_t len = 0;
  for (auto _ : state) {
    YAML::Emitter out;
    for (const YAML::Node &doc : docs) out << YAML::BeginDoc << doc;
    len = out.size();
    benchmark::DoNotOptimize(out.c_str());
  }
  count_output(state, len);
}
#endif

#if VOZAREZAZ_BENCH_RAPIDJSON
void bm_rapidjson_writer(benchmark::State &state, const std::string *text) {
  rapidjson::Document doc;
  if (doc.Parse(text->data(), text->size()).HasParseError()) {
    state.SkipWithError("RapidJSON could not parse the input");
    return;
  }
  size_t len = 0;
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    len = buffer.GetSize();
    benchmark::DoNotOptimize(buffer.GetString());
  }
  count_output(state, len);
}
#endif

#if VOZAREZAZ_BENCH_NLOHMANN
void bm_nlohmann_dump(benchmark::State &state, const std::string *text) {
  const nlohmann::json doc = nlohmann::json::parse(*text);
  size_t len = 0;
  for (auto _ : state) {
    const std::string out = doc.dump();
    len = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  count_output(state, len);
}
#endif

// Remembers each run's output throughput, keyed by library and input, so
// that the ratios can be printed after the console report.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  ratio_reporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred) continue;
      const auto rate = run.counters.find("bytes_per_second");
      if (rate == run.counters.end()) continue;
      // Names are "emit/LIBRARY/INPUT".
      const std::string name = run.benchmark_name();
      const size_t first = name.find('/');
      const size_t second = name.find('/', first + 1);
      if (first == std::string::npos || second == std::string::npos) continue;
      rates_[name.substr(second + 1)][name.substr(first + 1, second - first - 1)] = rate->second.value;
    }
  }

  void print_ratios() const {
    std::printf("\nOutput throughput (MiB/s) and vozarezaz's YAML output (compact JSON for json-*) over each peer's:\n");
    for (const auto &[input, by_library] : rates_) {
      const auto ours = by_library.find("vozarezaz");
      if (ours == by_library.end()) continue;
      std::printf("  %-14s yaml %7.1f", input.c_str(), ours->second / k_mib);
      const auto json = by_library.find("vozarezaz-json");
      if (json != by_library.end()) std::printf("  json %7.1f", json->second / k_mib);
      for (const auto &[library, rate] : by_library)
        if (library.rfind("vozarezaz", 0) != 0)
          std::printf("  %s %.1f (%.2fx)", library.c_str(), rate / k_mib, ours->second / rate);
      std::printf("\n");
    }
  }

 private:
  static constexpr double k_mib = 1024.0 * 1024.0;
  std::map<std::string, std::map<std::string, double>> rates_;
};

// Compact JSON output of a JSON file, ours and the JSON peers'; the inputs
// are named json-FILE in the ratio table.
void register_json_input(const std::string &name, const std::string *text) {
  const auto add = [&](const char *library, auto function, auto... arguments) {
    benchmark::RegisterBenchmark(("emit/" + std::string(library) + "/json-" + name).c_str(), function, text,
                                 arguments...)
        ->Unit(benchmark::kMillisecond);
  };
  add("vozarezaz", bm_vozarezaz, serialize_json_compact);
#if VOZAREZAZ_BENCH_RAPIDJSON
  add("rapidjson-writer", bm_rapidjson_writer);
#endif
#if VOZAREZAZ_BENCH_NLOHMANN
  add("nlohmann-dump", bm_nlohmann_dump);
#endif
}

// The most the heap holds, beyond what it held before, while a document is
// streamed out: sampled at every piece the callback receives, which is
// where the writer's buffer is full.
struct heap_watch {
  size_t base;
  size_t peak;
};

size_t heap_bytes() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

int watch_piece(void *user, const char *, size_t) {
  auto *watch = static_cast<heap_watch *>(user);
  const size_t now = heap_bytes();
  if (now > watch->peak) watch->peak = now;
  return 0;
}

// Streamed output of generated configurations of 1 to 64 MB: the peak
// should not grow with the document.
void print_stream_memory() {
  std::printf("\nPeak heap of zarnel_serialize_stream beyond the parsed document:\n");
  for (const size_t mb : {1, 4, 16, 64}) {
    const std::string text = document_inputs::make_config(mb << 20);
    int status = 0;
    zarnel_document *doc = zarnel_parse(text.data(), text.size(), &status);
    if (doc == nullptr || zarnel_document_root(doc, 0) == nullptr) {
      std::printf("  %2zu MB: could not parse\n", mb);
      zarnel_document_free(doc);
      continue;
    }
    heap_watch watch{heap_bytes(), 0};
    watch.peak = watch.base;
    const size_t written = zarnel_serialize_stream(doc, nullptr, watch_piece, &watch);
    std::printf("  %2zu MB document, %9zu bytes written: peak %7zu bytes\n", mb, written, watch.peak - watch.base);
    zarnel_document_free(doc);
  }
}

void register_input(const std::string &name, const std::string *text) {
  const auto add = [&](const char *library, auto function, auto... arguments) {
    benchmark::RegisterBenchmark(("emit/" + std::string(library) + "/" + name).c_str(), function, text,
                                 arguments...)
        ->Unit(benchmark::kMillisecond);
  };
  add("vozarezaz", bm_vozarezaz, serialize_yaml);
  add("vozarezaz-json", bm_vozarezaz, serialize_json);
  add("vozarezaz-flags", bm_vozarezaz, serialize_yaml_flags);
  add("vozarezaz-json-flags", bm_vozarezaz, serialize_json_flags);
#if VOZAREZAZ_BENCH_LIBYAML
  add("libyaml", bm_libyaml);
#endif
#if VOZAREZAZ_BENCH_LIBFYAML
  add("libfyaml", bm_libfyaml);
#endif
#if VOZAREZAZ_BENCH_YAMLCPP
  add("yaml-cpp", bm_yamlcpp);
#endif
}

}  // namespace

int main(int argc, char **argv) {
  // The texts stay alive for the whole run: documents point into them.
  static std::vector<document_inputs::named_text> inputs = document_inputs::load_all();
  for (const document_inputs::named_text &input : inputs) register_input(input.name, &input.text);
  static std::vector<std::pair<std::string, std::string>> json_files;
  for (size_t i = 0; i < std::size(json_inputs::k_files); ++i) {
    std::string text;
    if (!json_inputs::load_file(i, &text)) continue;
    std::string name = json_inputs::k_files[i];
    json_files.emplace_back(name.substr(0, name.size() - 5), std::move(text));
  }
  for (const auto &[name, text] : json_files) register_json_input(name, &text);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  print_stream_memory();
  benchmark::Shutdown();
  return 0;
}
