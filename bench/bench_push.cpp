// Push-parse throughput on generated block-style YAML, next to libyaml's and
// libfyaml's event parsers when those were found at configure time.
#include "event_inputs.h"

namespace {

// Each iteration parses one whole input with a callback that fills a fresh tally, and the run
// reports bytes per second. A failed parse ends the benchmark with the library's error message and
// no throughput. register_all adds this benchmark and the peers for every input, and main calls it
// before the library selects and runs benchmarks.
void bm_push(benchmark::State &state, int which) {
  const std::string &text = input(which);
  for (auto _ : state) {
    push_tally tally;
    if (zarnel_push_parse(text.data(), text.size(), tally_event, &tally) != ZARNEL_OK) {
      state.SkipWithError(zarnel_last_error(nullptr, nullptr));
      return;
    }
    benchmark::DoNotOptimize(tally);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void register_all() {
  for (int which = 0; which < static_cast<int>(inputs().size()); ++which) {
    const std::string suffix = "/" + inputs()[static_cast<std::size_t>(which)].name;
    // The benchmark receives the input's index and fetches the text itself, through input(which).
    benchmark::RegisterBenchmark(("push" + suffix).c_str(), bm_push, which)->Unit(benchmark::kMillisecond);
    register_peers(suffix, which);
  }
}

}  // namespace

int main(int argc, char **argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
