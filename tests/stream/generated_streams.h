// Multi-document YAML streams built from a seed: block and flow
// collections, anchors and aliases, tags and %TAG handles, quoted and block
// scalars, explicit and implicit document boundaries, CRLF line ends and
// multi-byte characters, so that every document boundary and every kind of
// text in the arena is crossed by the stream tests.
#pragma once

#include <random>
#include <string>

inline std::string generated_stream(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  static const char *const k_scalars[] = {"plain",
                                          "two words",
                                          "12",
                                          "-3.5",
                                          "true",
                                          "~",
                                          "a:b",
                                          "\"dq \\t\"",
                                          "'sq ''x'''",
                                          "caf\xC3\xA9",
                                          "\xF0\x9F\x99\x82 smile",
                                          "\xC2\xA9 \xE2\x80\x94 \xE2\x80\xA6",
                                          "x # note",
                                          "!!str 7",
                                          "!e!local x"};
  static const char *const k_flows[] = {"[1, 2, 3]", "{a: 1, b: [x, y]}", "[a, b: c, {d: e}]",
                                        "{\"k\": \"v\", \"n\": [true, null]}", "[\n   1,\n   2\n  ]"};
  constexpr unsigned k_scalar_count = sizeof k_scalars / sizeof *k_scalars;
  const bool crlf = seed % 3 == 0;
  std::string out;
  const unsigned documents = 1 + pick(4);
  bool ended = true;  // directives may come only after a document's end marker
  for (unsigned d = 0; d < documents; ++d) {
    const bool handle = pick(3) == 0;
    if (handle && !ended) out += "...\n";
    if (handle) out += "%TAG !e! tag:example.com,2000:\n";
    if (d > 0 || handle || pick(2)) out += pick(4) == 0 ? "--- # start\n" : "---\n";
    int anchors = 0;
    for (int line = 0, lines = 2 + static_cast<int>(pick(8)); line < lines; ++line) {
      const std::string key = "k" + std::to_string(d) + "_" + std::to_string(line);
      switch (pick(7)) {
        case 0:
          out += key + ": &a" + std::to_string(++anchors) + " " + k_scalars[pick(5)] + "\n";
          break;
        case 1:
          if (anchors) {
            out += key + ": *a" + std::to_string(1 + pick(static_cast<unsigned>(anchors))) + "\n";
            break;
          }
          [[fallthrough]];
        case 2:
          out += key + ":\n  - " + k_scalars[pick(k_scalar_count - (handle ? 0 : 1))] + "\n  - " +
                 k_flows[pick(4)] + "\n";
          break;
        case 3:
          out += key + ": |\n  block \xC3\xA9\n   more\n\n";
          break;
        case 4:
          out += key + ": \"multi\n  line \\u00e9\"\n";
          break;
        case 5:
          out += key + ": " + k_flows[pick(5)] + "\n";
          break;
        default: {
          const char *v = k_scalars[pick(k_scalar_count - 1)];
          out += key + ": " + v + "\n";
          break;
        }
      }
    }
    ended = pick(3) == 0;
    if (ended) out += "...\n";
  }
  if (!crlf) return out;
  std::string with_cr;
  for (char c : out) {
    if (c == '\n') with_cr += '\r';
    with_cr += c;
  }
  return with_cr;
}
