// Inputs and peer runs shared by the event-parser benchmarks: generated
// block-style YAML, the real-world YAML inputs and the JSON benchmark files,
// and libyaml's and libfyaml's event parsers when those were found at
// configure time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <vozarezaz.h>

#include "real_inputs.h"

#if VOZAREZAZ_BENCH_LIBYAML
#include <yaml.h>
#endif
#if VOZAREZAZ_BENCH_LIBFYAML
#include <libfyaml.h>
#endif

namespace {

// Builds the benchmark texts once and runs the peer parsers over them. The generators append whole
// records until a text reaches this size, 4 MiB, so each result ends a little past it. inputs()
// gathers those texts and the files read from disk into one list, and the peer runs address an
// entry by its index there. Each run parses the whole text per iteration and adds up events and
// scalar bytes in a push_tally, which keeps the work observable to the optimizer.
constexpr std::size_t k_input_size = 4u << 20;

// Deterministic pseudo-random numbers, so every run parses the same bytes.
class lcg {
 public:
  // Steps the 64-bit state, which wraps modulo 2^64, and keeps its top 31 bits, since the low bits
  // of such a generator repeat with short periods. The result lies in 0 to bound - 1; bound must
  // not be 0.
  std::uint32_t next(std::uint32_t bound) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(state_ >> 33) % bound;
  }

 private:
  // A fixed seed: each generator below makes its own lcg, so its text does not depend on which
  // others ran first.
  std::uint64_t state_ = 0x5eed;
};

const char *const k_words[] = {"alpha",  "bravo",   "charlie", "delta",  "echo",   "foxtrot", "golf",
                               "hotel",  "india",   "juliet",  "kilo",   "lima",   "mike",    "november",
                               "oscar",  "papa",    "quebec",  "romeo",  "sierra", "tango",   "uniform",
                               "victor", "whiskey", "xray",    "yankee", "zulu",   "config",  "value"};
constexpr std::uint32_t k_word_count = sizeof k_words / sizeof k_words[0];

// Appends space-separated words until at least length bytes are added. The last word is not cut,
// so the result can run over: with length 10, "alpha" gives 5 bytes and " bravo" brings it to 11.
// Even a length of 0 adds one word.
void append_words(std::string &out, lcg &random, std::size_t length) {
  const std::size_t end = out.size() + length;
  out += k_words[random.next(k_word_count)];
  while (out.size() < end) {
    out += ' ';
    out += k_words[random.next(k_word_count)];
  }
}

// Appends the pieces in order (one call per line keeps the generators readable).
void put(std::string &out, std::initializer_list<std::string_view> pieces) {
  // The braced list at a call is evaluated left to right, so several random.next() calls in one
  // list draw in a fixed order; as plain function arguments their order would be unspecified.
  // Temporaries such as number(n) live until the call ends, long enough for the views.
  for (std::string_view piece : pieces) out.append(piece);
}

std::string number(std::uint32_t n) {
  return std::to_string(n);
}

// Services of a deployment file: nested mappings five levels deep, short
// sequences, quoted strings, comments and now and then a literal block.
std::string make_config() {
  std::string out = "# generated deployment configuration\nservices:\n";
  lcg random;
  // The size is tested between services, so the last one is complete. Numbering them by n keeps
  // the mapping keys distinct.
  for (std::uint32_t n = 0; out.size() < k_input_size; ++n) {
    const std::string id = number(n);
    put(out, {"  svc-", id, ":\n"});
    put(out, {"    name: \"service number ", id, "\"\n"});
    put(out, {"    enabled: ", random.next(4) != 0 ? "true" : "false", "\n"});
    put(out, {"    replicas: ", number(1 + random.next(9)), "\n"});
    put(out, {"    image: registry.example.org/team/app-", id, ":1.", number(random.next(20)), ".0\n"});
    put(out, {"    # listening ports\n    ports:\n"});
    // The count is drawn once, in the loop's initializer, giving 1 to 3 ports; in the condition it
    // would be drawn anew on each pass.
    for (std::uint32_t p = 0, count = 1 + random.next(3); p < count; ++p)
      put(out, {"      - ", number(8000 + random.next(2000)), "\n"});
    put(out, {"    env:\n      LOG_LEVEL: info\n      TIMEOUT_MS: ", number(100 * random.next(50)), "\n"});
    put(out, {"      REGION: '", k_words[random.next(k_word_count)], "-1'\n"});
    put(out, {"    resources:\n      limits:\n        cpu: 500m\n        memory: 256Mi\n"
              "      requests:\n        cpu: 100m\n        memory: 64Mi\n"});
    put(out, {"    labels:\n      team: ", k_words[random.next(k_word_count)], "\n      tier: backend\n"});
    // About one service in eight gets the literal block. Its lines are indented by six, deeper
    // than the key at four, which makes them its content.
    if (random.next(8) == 0)
      put(out, {"    script: |\n      #!/bin/sh\n      set -eu\n      exec app --port 8080\n"});
  }
  return out;
}

// Prose-like plain scalars of a few hundred bytes, on one line or folded
// over several continuation lines.
std::string make_long_plain() {
  std::string out = "entries:\n";
  lcg random;
  while (out.size() < k_input_size) {
    put(out, {"  - title: "});
    append_words(out, random, 40 + random.next(80));
    put(out, {"\n    summary: "});
    // A target of 200 to 1399 bytes, all on one line. The words hold no colon or hash, so the
    // scalar stays plain.
    append_words(out, random, 200 + random.next(1200));
    put(out, {"\n    body: "});
    append_words(out, random, 60 + random.next(40));
    // One to six further lines, so a body spans at least two. Their indent of six, against four
    // for the key, makes them continue the same scalar.
    for (std::uint32_t line = 0, lines = 1 + random.next(6); line < lines; ++line) {
      put(out, {"\n      "});
      append_words(out, random, 60 + random.next(40));
    }
    out += '\n';
  }
  return out;
}

// Groups of many one-line pairs with short keys and short values.
std::string make_small_keys() {
  std::string out;
  lcg random;
  // The draw below uses the literal 10, which has to match the number of entries here.
  const char *const values[] = {"1", "0", "x", "on", "no", "42", "-7", "3.5", "ok", "id"};
  for (std::uint32_t group = 0; out.size() < k_input_size; ++group) {
    put(out, {"g", number(group), ":\n"});
    // Keys k0 to k63 come back in every group but are unique within one; the group number keeps
    // the outer keys apart.
    for (std::uint32_t key = 0; key < 64; ++key)
      put(out, {"  k", number(key), ": ", values[random.next(10)], "\n"});
  }
  return out;
}

// Records with flow values: short YAML flow sequences and mappings with
// plain scalars, JSON-shaped ones, single-pair entries and collections that
// span lines.
std::string make_flow() {
  std::string out = "records:\n";
  lcg random;
  for (std::uint32_t n = 0; out.size() < k_input_size; ++n) {
    const std::string id = number(n);
    put(out, {"  - id: ", id, "\n"});
    put(out, {"    tags: [", k_words[random.next(k_word_count)], ", ", k_words[random.next(k_word_count)],
              ", ", k_words[random.next(k_word_count)], "]\n"});
    put(out, {"    point: {x: ", number(random.next(1000)), ", y: ", number(random.next(1000)), "}\n"});
    put(out, {"    json: {\"name\": \"", k_words[random.next(k_word_count)], " ", id, "\", \"scores\": [",
              number(random.next(100)), ", ", number(random.next(100)), ", ", number(random.next(100)),
              "], \"active\": ", random.next(2) ? "true" : "false", "}\n"});
    // Each entry is a key and value without braces, which YAML reads as a mapping of one pair
    // inside the sequence.
    put(out, {"    pairs: [first: ", k_words[random.next(k_word_count)],
              ", second: ", number(random.next(50)), "]\n"});
    // The closing bracket is indented by six as well, because lines of a flow collection must stay
    // deeper than the block mapping around it.
    put(out, {"    matrix: [\n      [1, 2, 3],\n      [", number(random.next(9)), ", ",
              number(random.next(9)), ", ", number(random.next(9)), "]\n      ]\n"});
  }
  return out;
}

// A file that cannot be opened yields an empty string, which inputs() takes as absent.
// VOZAREZAZ_TESTDATA must be a string literal, as it is joined to the next one at compile time.
std::string read_file(const char *name) {
  std::ifstream in(std::string(VOZAREZAZ_TESTDATA "/json/") + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct named_input {
  std::string name;
  std::string text;
};

// Generated YAML, the real-world inputs, then the JSON benchmark files that are present.
const std::vector<named_input> &inputs() {
  // Built on the first call and kept until the program ends, so references into it stay valid
  // while benchmarks run.
  static const std::vector<named_input> list = [] {
    std::vector<named_input> out{{"config", make_config()},
                                 {"long_plain", make_long_plain()},
                                 {"small_keys", make_small_keys()},
                                 {"flow", make_flow()}};
    for (real_inputs::named_file &file : real_inputs::load_all())
      out.push_back({std::move(file.name), std::move(file.text)});
    for (const char *file : {"canada.json", "citm_catalog.json", "gsoc-2018.json", "twitter.json"}) {
      std::string text = read_file(file);
      // An absent file takes no slot, so the indexes of those after it move down; only the four
      // generated texts have fixed positions, 0 to 3.
      if (!text.empty()) out.push_back({file, std::move(text)});
    }
    return out;
  }();
  return list;
}

// The index is not checked: which must be at least 0 and below inputs().size().
const std::string &input(int which) {
  return inputs()[static_cast<std::size_t>(which)].text;
}

struct push_tally {
  std::uint64_t events = 0;
  std::uint64_t scalar_bytes = 0;
};

// Event callback; user must point to a live push_tally. The value length is added whatever the
// event's type.
int tally_event(void *user, const zarnel_event *event) {
  auto *tally = static_cast<push_tally *>(user);
  ++tally->events;
  tally->scalar_bytes += event->value_len;
  return 0;
}

#if VOZAREZAZ_BENCH_LIBYAML
void bm_libyaml(benchmark::State &state, int which) {
  const std::string &text = input(which);
  for (auto _ : state) {
    // Created inside the loop, so setup and teardown count towards the measured time.
    yaml_parser_t parser;
    yaml_parser_initialize(&parser);
    // libyaml reads from this buffer without copying it, so text has to outlive the parser.
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char *>(text.data()), text.size());
    push_tally tally;
    for (bool done = false; !done;) {
      yaml_event_t event;
      if (!yaml_parser_parse(&parser, &event)) {
        yaml_parser_delete(&parser);
        state.SkipWithError("libyaml rejected the input");
        return;
      }
      ++tally.events;
      if (event.type == YAML_SCALAR_EVENT) tally.scalar_bytes += event.data.scalar.length;
      // Must be read before the event is deleted, as yaml_event_delete clears the structure.
      done = event.type == YAML_STREAM_END_EVENT;
      yaml_event_delete(&event);
    }
    yaml_parser_delete(&parser);
    benchmark::DoNotOptimize(tally);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
#endif

#if VOZAREZAZ_BENCH_LIBFYAML
void bm_libfyaml(benchmark::State &state, int which) {
  const std::string &text = input(which);
  for (auto _ : state) {
    fy_parse_cfg cfg{};
    cfg.flags = FYPCF_QUIET;
    fy_parser *parser = fy_parser_create(&cfg);
    if (parser == nullptr || fy_parser_set_string(parser, text.data(), text.size()) != 0) {
      fy_parser_destroy(parser);
      state.SkipWithError("libfyaml parser setup failed");
      return;
    }
    push_tally tally;
    // A null event ends the loop both at the end of the stream and after an error; the stream
    // error flag, read before the parser is destroyed, tells the two apart.
    while (fy_event *event = fy_parser_parse(parser)) {
      ++tally.events;
      // The scalar's text, as the other two parsers deliver it.
      if (event->type == FYET_SCALAR) {
        std::size_t length = 0;
        fy_token_get_text(event->scalar.value, &length);
        tally.scalar_bytes += length;
      }
      fy_parser_event_free(parser, event);
    }
    const bool failed = fy_parser_get_stream_error(parser);
    fy_parser_destroy(parser);
    if (failed) {
      state.SkipWithError("libfyaml rejected the input");
      return;
    }
    benchmark::DoNotOptimize(tally);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
#endif

// The peers' runs over input `which`, named after it.
void register_peers(const std::string &suffix, int which) {
#if VOZAREZAZ_BENCH_LIBYAML
  benchmark::RegisterBenchmark(("libyaml" + suffix).c_str(), bm_libyaml, which)
      ->Unit(benchmark::kMillisecond);
#endif
#if VOZAREZAZ_BENCH_LIBFYAML
  benchmark::RegisterBenchmark(("libfyaml" + suffix).c_str(), bm_libfyaml, which)
      ->Unit(benchmark::kMillisecond);
#endif
  // Keeps the parameters used when neither peer is compiled in, avoiding unused-parameter
  // warnings.
  static_cast<void>(suffix);
  static_cast<void>(which);
}

}  // namespace
