// Ruby Marshal output of whole texts: zarnel_marshal against a parse into a
// document followed by a full walk through the node queries (what a binding
// building its objects one by one does), and, on the JSON benchmark files,
// against Ruby's own JSON.parse followed by Marshal.dump, timed inside Ruby
// where the build found it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "json_inputs.h"
#include "vozarezaz.h"

namespace {

using json_inputs::k_files;
using json_inputs::measure;

bool marshal(const std::string &text) {
  char *out = nullptr;
  size_t len = 0;
  const bool ok = zarnel_marshal(text.data(), text.size(), 0, 1, &out, &len) == ZARNEL_OK;
  benchmark::DoNotOptimize(out);
  zarnel_marshal_free(out);
  return ok;
}

// Reads every node: texts, and the numbers and booleans their tags promise.
// Children come in one call per collection (zarnel_node_children), which
// stays linear where indexed access through nested walks would not.
void walk(const zarnel_node *n, uint64_t *sum) {
  const int kind = zarnel_node_kind(n);
  if (kind == ZARNEL_NODE_SEQUENCE || kind == ZARNEL_NODE_MAPPING) {
    std::vector<zarnel_node *> children(zarnel_node_children(n, nullptr, 0));
    zarnel_node_children(n, children.data(), children.size());
    for (const zarnel_node *c : children) walk(c, sum);
    return;
  }
  size_t len = 0;
  zarnel_node_value(n, &len);
  int64_t i = 0;
  double d = 0;
  int b = 0;
  switch (zarnel_node_tag_id(n)) {
    case ZARNEL_TAG_INT:
      zarnel_node_int(n, &i);
      break;
    case ZARNEL_TAG_FLOAT:
      zarnel_node_float(n, &d);
      break;
    case ZARNEL_TAG_BOOL:
      zarnel_node_bool(n, &b);
      break;
    default:
      break;
  }
  *sum += len + static_cast<uint64_t>(i) + static_cast<uint64_t>(b) + (d != 0);
}

bool parse_and_walk(const std::string &text) {
  int status = 0;
  zarnel_document *doc = zarnel_parse(text.data(), text.size(), &status);
  uint64_t sum = 0;
  for (size_t i = 0; i < zarnel_document_count(doc); ++i) walk(zarnel_document_root(doc, i), &sum);
  benchmark::DoNotOptimize(sum);
  zarnel_document_free(doc);
  return status == ZARNEL_OK;
}

void bm_marshal(benchmark::State &state, const std::string *text) {
  measure(state, *text, [&] { return marshal(*text); });
}

void bm_parse_walk(benchmark::State &state, const std::string *text) {
  measure(state, *text, [&] { return parse_and_walk(*text); });
}

// A list of records of mixed scalars, about `bytes` long.
std::string yaml_records(size_t bytes) {
  std::string out;
  char record[320];
  for (unsigned i = 0; out.size() < bytes; ++i) {
    const int n = std::snprintf(record, sizeof record,
                                "- id: %u\n  name: user %u\n  email: \"user%u@example.org\"\n  score: %u.%02u\n"
                                "  active: %s\n  tags: [alpha, beta, %u]\n  joined: '2019-%02u-%02u'\n"
                                "  note: |\n    line one of %u\n    line two\n",
                                i, i, i, i % 1000, i % 100, i % 3 ? "true" : "false", i % 97, 1 + i % 12,
                                1 + i % 28, i);
    out.append(record, static_cast<size_t>(n));
  }
  return out;
}

#if defined(VOZAREZAZ_BENCH_RUBY)
// Seconds Ruby takes for JSON.parse and Marshal.dump of the file, timed in
// Ruby over repeated runs after a warm-up; negative when Ruby failed.
double ruby_seconds(const std::string &path) {
  const std::string cmd = std::string(VOZAREZAZ_BENCH_RUBY) +
                          " -rjson -e 'd = File.binread(ARGV[0]); 3.times { Marshal.dump(JSON.parse(d)) }; "
                          "n = 20; t = Process.clock_gettime(Process::CLOCK_MONOTONIC); "
                          "n.times { Marshal.dump(JSON.parse(d)) }; "
                          "puts (Process.clock_gettime(Process::CLOCK_MONOTONIC) - t) / n' '" +
                          path + "'";
  FILE *p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  double seconds = -1;
  if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
  ::pclose(p);
  return seconds;
}

void bm_ruby(benchmark::State &state, const std::string *path, size_t bytes) {
  const double seconds = ruby_seconds(*path);
  if (seconds <= 0) {
    state.SkipWithError("ruby failed");
    return;
  }
  for (auto _ : state) state.SetIterationTime(seconds);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
#endif

}  // namespace

int main(int argc, char **argv) {
  static std::string texts[std::size(k_files)];
  static std::string paths[std::size(k_files)];
  for (size_t i = 0; i < std::size(k_files); ++i) {
    if (!json_inputs::load_file(i, &texts[i])) continue;
    paths[i] = std::string(VOZAREZAZ_TESTDATA) + "/json/" + k_files[i];
    const std::string name = std::string("marshal/") + k_files[i];
    benchmark::RegisterBenchmark((name + "/vozarezaz").c_str(), bm_marshal, &texts[i]);
    benchmark::RegisterBenchmark((name + "/parse-walk").c_str(), bm_parse_walk, &texts[i]);
#if defined(VOZAREZAZ_BENCH_RUBY)
    benchmark::RegisterBenchmark((name + "/ruby-json-marshal").c_str(), bm_ruby, &paths[i], texts[i].size())
        ->UseManualTime()
        ->Iterations(1);
#endif
  }
  static const std::string records = yaml_records(20u << 20);
  benchmark::RegisterBenchmark("marshal/records-20MB.yaml/vozarezaz", bm_marshal, &records);
  benchmark::RegisterBenchmark("marshal/records-20MB.yaml/parse-walk", bm_parse_walk, &records);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
