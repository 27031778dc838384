// Scalar readers against std::from_chars and strtod/strtoll on the same texts.
// Each iteration reads one number, so the reported time is ns per number.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "vozarezaz.h"

namespace {

// Each generator builds its set of 4096 number texts once, on first use, and keeps it in a
// function-local static. run hands one text per iteration to a reader and cycles through the set,
// so every reader of a set sees the same texts in the same order. The floating-point readers run
// on all four sets, and the 64-bit integer readers on the integers alone.
constexpr size_t k_texts = 4096;  // a power of two: the index wraps with a mask

using texts = std::vector<std::string>;

template <typename Make>
texts generate(Make make) {
  std::mt19937_64 rng(42);
  texts out;
  char buf[64];
  // make writes into buf and returns the length, from which the string is built; a text must
  // therefore fit in the 64 bytes.
  for (size_t i = 0; i < k_texts; ++i) out.emplace_back(buf, make(rng, buf));
  return out;
}

const texts &prices() {
  static const texts t = generate([](std::mt19937_64 &rng, char *buf) {
    // Values run from 0.00 to 9999.99; %02 keeps two decimals, so 7 and 5 give 7.05.
    return static_cast<size_t>(std::snprintf(buf, 64, "%" PRIu64 ".%02" PRIu64, rng() % 10000, rng() % 100));
  });
  return t;
}

const texts &integers() {
  static const texts t = generate([](std::mt19937_64 &rng, char *buf) {
    // The random shift of 0 to 62 bits varies the number of digits: a shift of 62 leaves only 0 to
    // 3, while small shifts leave up to 19 digits.
    int64_t v = static_cast<int64_t>(rng() >> (rng() % 63)) * ((rng() & 1) ? 1 : -1);
    return static_cast<size_t>(std::snprintf(buf, 64, "%" PRId64, v));
  });
  return t;
}

const texts &long_floats() {
  static const texts t = generate([](std::mt19937_64 &rng, char *buf) {
    return static_cast<size_t>(
        std::snprintf(buf, 64, "%.17g", std::uniform_real_distribution<double>(0, 1)(rng)));
  });
  return t;
}

const texts &exponent_forms() {
  static const texts t = generate([](std::mt19937_64 &rng, char *buf) {
    // Exponents run from -300 to 299. With one digit before the point, the nonzero values stay
    // within the normal range of a double.
    int exponent = static_cast<int>(rng() % 600) - 300;
    return static_cast<size_t>(
        std::snprintf(buf, 64, "%" PRIu64 ".%" PRIu64 "e%d", rng() % 10, rng() % 100000, exponent));
  });
  return t;
}

template <typename Read>
void run(benchmark::State &state, const texts &t, Read read) {
  size_t i = 0;
  for (auto _ : state) {
    // i counts on without a reset: at 4096 the mask 4095 brings the index back to 0. The set must
    // hold at least k_texts entries.
    const std::string &s = t[i++ & (k_texts - 1)];
    benchmark::DoNotOptimize(read(s));
  }
}

double zrn_f64(const std::string &s) {
  double v = 0;
  zrn_num_f64(s.data(), s.size(), &v);
  return v;
}
double from_chars_f64(const std::string &s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}
// strtod takes no length and relies on the terminator, and it follows the C locale's decimal
// point, which from_chars ignores.
double strtod_f64(const std::string &s) {
  return std::strtod(s.c_str(), nullptr);
}

int64_t zrn_i64(const std::string &s) {
  int64_t v = 0;
  zrn_num_i64(s.data(), s.size(), &v);
  return v;
}
int64_t from_chars_i64(const std::string &s) {
  int64_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}
int64_t strtoll_i64(const std::string &s) {
  return std::strtoll(s.c_str(), nullptr, 10);
}

// The set's name is pasted into the function names and also called as the generator: prices gives
// BM_prices_strtod, which runs on prices(). That call is an argument of run, so building the texts
// comes before the timed loop.
#define ZRN_BENCH_FLOATS(set)                        \
  void BM_##set##_zrn_num_f64(benchmark::State &s) { \
    run(s, set(), zrn_f64);                          \
  }                                                  \
  void BM_##set##_from_chars(benchmark::State &s) {  \
    run(s, set(), from_chars_f64);                   \
  }                                                  \
  void BM_##set##_strtod(benchmark::State &s) {      \
    run(s, set(), strtod_f64);                       \
  }                                                  \
  BENCHMARK(BM_##set##_zrn_num_f64);                 \
  BENCHMARK(BM_##set##_from_chars);                  \
  BENCHMARK(BM_##set##_strtod);

ZRN_BENCH_FLOATS(prices)
ZRN_BENCH_FLOATS(long_floats)
ZRN_BENCH_FLOATS(exponent_forms)
ZRN_BENCH_FLOATS(integers)

void BM_integers_zrn_num_i64(benchmark::State &s) {
  run(s, integers(), zrn_i64);
}
void BM_integers_from_chars_i64(benchmark::State &s) {
  run(s, integers(), from_chars_i64);
}
void BM_integers_strtoll(benchmark::State &s) {
  run(s, integers(), strtoll_i64);
}
BENCHMARK(BM_integers_zrn_num_i64);
BENCHMARK(BM_integers_from_chars_i64);
BENCHMARK(BM_integers_strtoll);

}  // namespace

BENCHMARK_MAIN();
