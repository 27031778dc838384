// Parse-into-document throughput and document memory, next to the document
// loaders of libyaml, libfyaml and yaml-cpp when those were found at
// configure time. Inputs: the JSON benchmark files rewritten as block YAML,
// and a generated configuration-style file of about 20 MB.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <vozarezaz.h>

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

// JSON text rewritten as block YAML: mappings and sequences indented,
// strings double-quoted (JSON escapes are YAML escapes), other scalars plain.
class block_writer {
 public:
  explicit block_writer(const std::string &json) : s_(json) {}

  std::string run() {
    value(0, false);
    return out_;
  }

 private:
  void ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  std::string scalar() {
    ws();
    size_t start = i_;
    if (s_[i_] == '"') {
      for (++i_; s_[i_] != '"'; ++i_)
        if (s_[i_] == '\\') ++i_;
      ++i_;
    } else {
      while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != ']' && s_[i_] != '}' && s_[i_] != ' ' &&
             s_[i_] != '\n')
        ++i_;
    }
    return s_.substr(start, i_ - start);
  }
  bool empty_collection(char close) {
    size_t save = i_;
    ++i_;
    ws();
    if (s_[i_] == close) {
      ++i_;
      return true;
    }
    i_ = save;
    return false;
  }
  // Writes the value at the current position; `inline_start` says the line
  // already holds "key:" or "-" and a nested collection must start below it.
  void value(int indent, bool inline_start) {
    ws();
    const char c = s_[i_];
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      if (empty_collection(close)) {
        out_ += inline_start ? (c == '{' ? " {}\n" : " []\n") : (c == '{' ? "{}\n" : "[]\n");
        return;
      }
      if (inline_start) out_ += "\n";
      ++i_;
      for (;;) {
        out_.append(static_cast<size_t>(indent), ' ');
        if (c == '{') {
          out_ += scalar();
          ws();
          ++i_;  // ':'
          out_ += ":";
        } else {
          out_ += "-";
        }
        value(indent + 2, true);
        ws();
        if (s_[i_++] == close) return;
      }
    }
    out_ += inline_start ? " " + scalar() + "\n" : scalar() + "\n";
  }

  const std::string &s_;
  size_t i_ = 0;
  std::string out_;
};

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class lcg {
 public:
  uint32_t next(uint32_t bound) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(state_ >> 33) % bound;
  }

 private:
  uint64_t state_ = 0x5eed;
};

std::string make_config(size_t size) {
  static const char *const words[] = {"alpha", "bravo",   "charlie", "delta",
                                      "echo",  "foxtrot", "golf",    "hotel"};
  std::string out = "# generated configuration\nservices:\n";
  lcg r;
  for (uint32_t n = 0; out.size() < size; ++n) {
    const std::string id = std::to_string(n);
    out += "  svc-" + id + ":\n    name: \"service " + id +
           "\"\n    enabled: " + (r.next(4) ? "true" : "false") +
           "\n    replicas: " + std::to_string(1 + r.next(9)) + "\n    image: registry.example.org/app-" +
           id + ":1." + std::to_string(r.next(20)) + "\n    ports:\n";
    for (uint32_t p = 0, count = 1 + r.next(3); p < count; ++p)
      out += "      - " + std::to_string(8000 + r.next(900)) + "\n";
    out += "    env:\n      LOG_LEVEL: info\n      REGION: '" + std::string(words[r.next(8)]) + "-1'\n";
    out += "    resources:\n      limits:\n        cpu: 500m\n        memory: 256Mi\n";
  }
  return out;
}

size_t heap_in_use() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Resident bytes of the process: reserved but untouched memory does not count.
size_t resident() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, rss = 0;
  statm >> pages >> rss;
  return rss * 4096;
}

// Times load-and-free; reports MB/s and, per input byte, what one loaded document
// holds: bytes allocated, and bytes resident.
template <typename Loaded>
void run(benchmark::State &state, const std::string &text, const std::function<Loaded()> &load,
         const std::function<void(Loaded)> &release) {
  malloc_trim(0);
  const size_t before = heap_in_use(), before_rss = resident();
  Loaded probe = load();
  const size_t held = heap_in_use() - before, held_rss = resident() - before_rss;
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
  for (const char *name : {"canada", "citm_catalog", "twitter", "gsoc-2018"}) {
    const std::string json = read_file(std::string(VOZAREZAZ_TESTDATA) + "/json/" + name + ".json");
    if (!json.empty()) register_input(name, keep(block_writer(json).run()));
  }
  register_input("config-20MB", keep(make_config(20u << 20)));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
