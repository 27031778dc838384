// Throughput of UTF-8 validation, break normalization and the kernels over a
// few MB of generated text (and validation on twitter.json of the test data
// too), and of the line and stop-set kernels called the way the engine calls
// them: on lines of 10 to 80 bytes and on short runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/alloc.h"
#include "text/kernels.h"
#include "text/normalize.h"
#include "text/stopsets.h"
#include "text/utf8_validate.h"

namespace {

constexpr size_t k_size = 4 << 20;

// The kernels run through either table: 0 the portable one, 1 the one this
// processor chose (the same table where it has no other).
const zrn_text_kernels *table(int64_t which) {
  return which ? zrn_text_active() : &zrn_text_kernels_scalar;
}

// Block mappings and sequences of short plain scalars, as configuration
// files look.
std::string ascii_yaml() {
  std::mt19937 rng(1);
  std::string s;
  const char *words[] = {"name",     "value", "enabled", "port", "host",
                         "replicas", "image", "path",    "true", "8080"};
  auto word = [&] { return words[rng() % 10]; };
  while (s.size() < k_size) {
    size_t indent = 2 * (rng() % 4);
    s.append(indent, ' ');
    if (rng() % 3 == 0) {
      s += "- ";
      s += word();
    } else {
      s.append(word()).append("_").append(std::to_string(rng() % 1000));
      s.append(": ").append(word()).append(" ").append(word());
    }
    if (rng() % 8 == 0) s += "  # note";
    s += '\n';
  }
  return s;
}

// The same text with a non-ASCII character every 16 bytes or so, and, when
// asked, NEL, LS and PS among them.
std::string mixed_yaml(bool with_breaks) {
  std::mt19937 rng(2);
  const char *chars[] = {"\xc3\xa9", "\xd0\x96", "\xe2\x82\xac", "\xe6\x97\xa5", "\xf0\x9f\x98\x80"};
  const char *breaks[] = {"\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9"};
  std::string ascii = ascii_yaml(), s;
  s.reserve(ascii.size() + ascii.size() / 4);
  for (size_t i = 0; i < ascii.size(); ++i) {
    s += ascii[i];
    if (rng() % 16 == 0) s += with_breaks && rng() % 4 == 0 ? breaks[rng() % 3] : chars[rng() % 5];
  }
  return s;
}

// Mostly kana and kanji between short runs of ASCII, as Japanese prose in
// a YAML or JSON document looks.
std::string japanese_text() {
  std::mt19937 rng(5);
  const uint32_t ranges[][2] = {{0x3041, 0x3096}, {0x30A1, 0x30FA}, {0x4E00, 0x9FFF}, {0xFF01, 0xFF5E}};
  std::string s;
  while (s.size() < k_size) {
    if (rng() % 6 == 0) {
      s.append(": \"ab\",\n", 1 + rng() % 8);
      continue;
    }
    const uint32_t *r = ranges[rng() % 4];
    uint32_t cp = r[0] + static_cast<uint32_t>(rng() % (r[1] - r[0] + 1));
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// A JSON document with much Japanese text; empty when the test data is absent.
std::string twitter_json() {
  std::ifstream in(std::string(VOZAREZAZ_TESTDATA) + "/json/twitter.json", std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return in ? all.str() : std::string();
}

const std::string &text(int kind) {
  static const std::string texts[] = {ascii_yaml(), mixed_yaml(false), mixed_yaml(true), japanese_text(),
                                      twitter_json()};
  return texts[kind];
}

enum { ASCII, MIXED, MIXED_BREAKS, JAPANESE, TWITTER };

void BM_Validate(benchmark::State &state) {
  const std::string &t = text(static_cast<int>(state.range(0)));
  if (t.empty()) {
    state.SkipWithError("twitter.json is not in the test data");
    return;
  }
  const zrn_text_kernels *k = table(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(k->utf8_fault(t.data(), t.size(), 1));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_Validate)->ArgsProduct({{ASCII, MIXED, JAPANESE, TWITTER}, {0, 1}})->ArgNames({"text", "table"});

void BM_NormalizeBreaks(benchmark::State &state) {
  const std::string &t = text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    char *out = nullptr;
    benchmark::DoNotOptimize(
        zrn_engine_normalize_breaks(&zrn_system_allocator, t.data(), t.size(), &out, nullptr));
    zrn_release(&zrn_system_allocator, out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_NormalizeBreaks)->Arg(ASCII)->Arg(MIXED)->Arg(MIXED_BREAKS)->ArgNames({"text"});

void BM_GateScan(benchmark::State &state) {
  const std::string &t = text(ASCII);
  const zrn_text_kernels *k = table(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(k->gate_scan(t.data(), t.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_GateScan)->Arg(0)->Arg(1)->ArgNames({"table"});

// Every line of the text, as the engine's line driver visits them.
void BM_LineFacts(benchmark::State &state) {
  const std::string &t = text(ASCII);
  const zrn_text_kernels *k = table(state.range(0));
  for (auto _ : state) {
    zrn_line_facts f{};
    for (size_t pos = 0; pos < t.size(); pos = f.line_end + 1) k->line_facts(t.data(), t.size(), pos, &f);
    benchmark::DoNotOptimize(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_LineFacts)->Arg(0)->Arg(1)->ArgNames({"table"});

// Every stop of the flow set in turn, as plain-scalar scanning meets them.
void BM_StopsetFind(benchmark::State &state) {
  const std::string &t = text(ASCII);
  const zrn_text_kernels *k = table(state.range(0));
  for (auto _ : state) {
    size_t stops = 0;
    for (size_t pos = 0; pos < t.size(); ++stops) {
      ptrdiff_t hit = k->stopset_find(&zrn_plain_stop_flow, t.data() + pos, t.size() - pos);
      if (hit < 0) break;
      pos += static_cast<size_t>(hit) + 1;
    }
    benchmark::DoNotOptimize(stops);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_StopsetFind)->Arg(0)->Arg(1)->ArgNames({"table"});

// Lines of one length (the break included), each an indented key, a colon
// and a value, as a block mapping of that width looks.
std::string lines_of(size_t width) {
  std::mt19937 rng(3);
  std::string s;
  while (s.size() < k_size / 4) {
    std::string line(2 * (rng() % 3), ' ');
    line += "key";
    while (line.size() + 3 < width) line += static_cast<char>('a' + rng() % 26);
    line.resize(width - 1, 'v');
    line[line.size() / 2] = ':';
    s += line.substr(0, width - 1) + '\n';
  }
  return s;
}

void BM_LineFactsWidth(benchmark::State &state) {
  const std::string t = lines_of(static_cast<size_t>(state.range(0)));
  const zrn_text_kernels *k = table(state.range(1));
  for (auto _ : state) {
    zrn_line_facts f{};
    for (size_t pos = 0; pos < t.size(); pos = f.line_end + 1) k->line_facts(t.data(), t.size(), pos, &f);
    benchmark::DoNotOptimize(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_LineFactsWidth)->ArgsProduct({{10, 20, 40, 80}, {0, 1}})->ArgNames({"width", "table"});

// Searches confined to runs of one length, as the plain-scalar scanner looks
// at the rest of a line: half of the runs hold a stop somewhere, half none.
void BM_StopsetFindRun(benchmark::State &state) {
  const size_t run = static_cast<size_t>(state.range(0));
  std::mt19937 rng(4);
  std::string t;
  while (t.size() < k_size / 4) {
    std::string r(run, 'x');
    for (char &c : r) c = static_cast<char>('a' + rng() % 26);
    if (rng() % 2) r[rng() % run] = ':';
    t += r;
  }
  const zrn_text_kernels *k = table(state.range(1));
  for (auto _ : state) {
    ptrdiff_t sum = 0;
    for (size_t pos = 0; pos + run <= t.size(); pos += run)
      sum += k->stopset_find(&zrn_plain_stop_block, t.data() + pos, run);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_StopsetFindRun)->ArgsProduct({{4, 8, 16, 32, 64}, {0, 1}})->ArgNames({"run", "table"});

// The anchor count of the push parser: every '&' of a whole text.
void BM_CountChar(benchmark::State &state) {
  const std::string &t = text(ASCII);
  const zrn_text_kernels *k = table(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(k->count_char(t.data(), t.size(), '&'));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_CountChar)->Arg(0)->Arg(1)->ArgNames({"table"});

void BM_ScanStats(benchmark::State &state) {
  const std::string &t = text(static_cast<int>(state.range(0)));
  const zrn_text_kernels *k = table(state.range(1));
  for (auto _ : state) {
    zrn_scan_stats stats;
    k->scan_stats(t.data(), t.size(), &stats);
    benchmark::DoNotOptimize(stats);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_ScanStats)->ArgsProduct({{ASCII, MIXED}, {0, 1}})->ArgNames({"text", "table"});

}  // namespace

BENCHMARK_MAIN();
