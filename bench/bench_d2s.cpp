// ns per double of zrn_d2s_shortest against the standard library's shortest
// to_chars and snprintf("%.17g"), on the same doubles.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "emit/d2s.h"

namespace {

// Four generators each build 16384 doubles of one kind from a fixed seed, and three wrappers give
// the formatters one signature: a buffer and a double in, a length out. format_all joins a
// generator and a wrapper at compile time and times whole passes over the set. D2S_BENCH registers
// the three formatters for one set, so rows with the same suffix formatted the same values.
constexpr size_t k_count = 1 << 14;

std::vector<double> uniform_wide() {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> d(-1e6, 1e6);
  std::vector<double> v(k_count);
  for (double &x : v) x = d(rng);
  return v;
}

std::vector<double> prices() {
  std::mt19937_64 rng(2);
  std::uniform_int_distribution<int> cents(1, 1000000);
  std::vector<double> v(k_count);
  for (double &x : v) x = cents(rng) / 100.0;
  return v;
}

// Mostly huge or tiny exponents: mostly the big-integer path.
std::vector<double> bit_patterns() {
  std::mt19937_64 rng(3);
  std::vector<double> v;
  while (v.size() < k_count) {
    // Any 64-bit pattern can come up; NaN and the infinities are dropped and drawn again, so the
    // set still ends with exactly k_count finite values.
    double x = std::bit_cast<double>(rng());
    if (std::isfinite(x)) v.push_back(x);
  }
  return v;
}

std::vector<double> small_integers() {
  std::mt19937_64 rng(4);
  std::uniform_int_distribution<int> d(0, 99999);
  std::vector<double> v(k_count);
  for (double &x : v) x = d(rng);
  return v;
}

struct with_zrn {
  static size_t run(char *out, double x) { return zrn_d2s_shortest(out, x); }
};
struct with_to_chars {
  static size_t run(char *out, double x) {
    return static_cast<size_t>(std::to_chars(out, out + 32, x).ptr - out);
  }
};
struct with_snprintf {
  static size_t run(char *out, double x) { return static_cast<size_t>(std::snprintf(out, 32, "%.17g", x)); }
};

template <class Formatter, std::vector<double> (*Make)()>
void format_all(benchmark::State &state) {
  const std::vector<double> values = Make();
  // Both standard formatters need at most 24 characters, as for -2.2250738585072014e-308, which
  // leaves room for snprintf's terminator.
  char out[32];
  for (auto _ : state) {
    size_t total = 0;
    for (double x : values) {
      total += Formatter::run(out, x);
      benchmark::DoNotOptimize(out);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
  // kIsRate gives doubles per second and kInvert turns that into seconds per double: 16384 doubles
  // in 32.768 microseconds come out as 2e-9, printed as 2n.
  state.counters["ns_per_double"] = benchmark::Counter(
      static_cast<double>(state.iterations() * values.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

#define D2S_BENCH(set)                                                        \
  BENCHMARK_TEMPLATE(format_all, with_zrn, set)->Name("zrn_d2s/" #set);       \
  BENCHMARK_TEMPLATE(format_all, with_to_chars, set)->Name("to_chars/" #set); \
  BENCHMARK_TEMPLATE(format_all, with_snprintf, set)->Name("snprintf_17g/" #set)

D2S_BENCH(uniform_wide);
D2S_BENCH(prices);
D2S_BENCH(bit_patterns);
D2S_BENCH(small_integers);

}  // namespace

BENCHMARK_MAIN();
