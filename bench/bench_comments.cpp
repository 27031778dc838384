// Parsing with comments kept against the parse without them, over the
// shared document inputs and a configuration file as people comment one:
// a comment above most entries, after some values, blank lines between
// services. The position-recording parse builds straight from the events
// too: it shows what the direct build costs apart from the comments.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <vozarezaz.h>

#include "document_inputs.h"

namespace {

// The configuration input with a comment line above every third line, a
// line comment after every fifth and a blank line before every service.
std::string commented_config(size_t size) {
  const std::string plain = document_inputs::make_config(size);
  std::string out;
  size_t line = 0;
  for (size_t i = 0; i < plain.size();) {
    const size_t end = plain.find('\n', i);
    const std::string text = plain.substr(i, end - i);
    const size_t indent = text.find_first_not_of(' ');
    if (text.rfind("  svc-", 0) == 0) out += "\n";
    if (line % 3 == 0) out += std::string(indent, ' ') + "# about " + text.substr(indent) + "\n";
    out += text;
    if (line % 5 == 0 && text.back() != ':') out += "  # set by the operator";
    out += "\n";
    i = end + 1;
    ++line;
  }
  return out;
}

void bm_parse(benchmark::State &state, const std::string *text, uint32_t flags) {
  zarnel_parse_options options{};
  options.flags = flags;
  for (auto _ : state) {
    int status = 0;
    zarnel_document *doc = zarnel_parse_ex(text->data(), text->size(), &options, &status);
    if (status != ZARNEL_OK) state.SkipWithError(zarnel_last_error(nullptr, nullptr));
    benchmark::DoNotOptimize(doc);
    zarnel_document_free(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

}  // namespace

int main(int argc, char **argv) {
  static std::vector<document_inputs::named_text> inputs = document_inputs::load_all();
  inputs.push_back({"commented-config-4MB", commented_config(4u << 20)});
  for (const auto &in : inputs) {
    benchmark::RegisterBenchmark(("parse/" + in.name).c_str(), bm_parse, &in.text, 0u)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("parse_positions/" + in.name).c_str(), bm_parse, &in.text,
                                 uint32_t{ZARNEL_PARSE_POSITIONS})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("parse_comments/" + in.name).c_str(), bm_parse, &in.text,
                                 uint32_t{ZARNEL_PARSE_COMMENTS})
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
