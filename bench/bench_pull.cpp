// Pull-parser throughput, in events per second and bytes per second, next to
// the push parser and libyaml's and libfyaml's event parsers on the same inputs.
#include "event_inputs.h"

namespace {

// Each benchmark parses one whole input per iteration and reports events and bytes per second. The
// pull side creates a parser, asks for events until it gets null and frees the parser, all within
// the timing; the push side has a callback fill the same kind of tally. count_events turns the
// events of one parse into a rate over all iterations: 1000 events and 50 iterations in 2 seconds
// give 25000 per second. main registers both for every input, along with the peers, before the run
// starts.
void count_events(benchmark::State &state, std::uint64_t events_per_parse) {
  state.counters["events/s"] =
      benchmark::Counter(static_cast<double>(events_per_parse) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void bm_pull(benchmark::State &state, int which) {
  const std::string &text = input(which);
  std::uint64_t events = 0;
  for (auto _ : state) {
    zarnel_pull *pull = zarnel_pull_new(text.data(), text.size());
    if (!pull || zarnel_pull_status(pull, nullptr, nullptr) != ZARNEL_OK) {
      zarnel_pull_free(pull);
      state.SkipWithError(zarnel_last_error(nullptr, nullptr));
      return;
    }
    push_tally tally;
    while (const zarnel_event *event = zarnel_pull_next(pull)) {
      ++tally.events;
      tally.scalar_bytes += event->value_len;
    }
    zarnel_pull_free(pull);
    // The tally is local to the iteration, so its count is carried out for the counter; the last
    // parse's count is the one that remains.
    events = tally.events;
    benchmark::DoNotOptimize(tally);
  }
  count_events(state, events);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Events per second of the push parser, for the same counter on its line.
void bm_push_events(benchmark::State &state, int which) {
  const std::string &text = input(which);
  push_tally tally;
  for (auto _ : state) {
    // Started afresh each time: count_events multiplies by the iterations, so the tally must hold
    // one parse's events, not a running sum.
    tally = push_tally{};
    zarnel_push_parse(text.data(), text.size(), tally_event, &tally);
    benchmark::DoNotOptimize(tally);
  }
  count_events(state, tally.events);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

}  // namespace

int main(int argc, char **argv) {
  for (int which = 0; which < static_cast<int>(inputs().size()); ++which) {
    const std::string suffix = "/" + inputs()[static_cast<std::size_t>(which)].name;
    benchmark::RegisterBenchmark(("pull" + suffix).c_str(), bm_pull, which)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("push" + suffix).c_str(), bm_push_events, which)
        ->Unit(benchmark::kMillisecond);
    register_peers(suffix, which);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
