// The documents the document-level benchmarks share: the JSON benchmark
// files rewritten as block YAML, a generated configuration-style file of
// about 20 MB, and the real-world YAML inputs.
#ifndef VOZAREZAZ_BENCH_DOCUMENT_INPUTS_H
#define VOZAREZAZ_BENCH_DOCUMENT_INPUTS_H

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "real_inputs.h"

namespace document_inputs {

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

inline std::string read_file(const std::string &path) {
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

inline std::string make_config(size_t size) {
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

struct named_text {
  std::string name;
  std::string text;
};

// The JSON benchmark files that are present under VOZAREZAZ_TESTDATA, the
// generated file, then the real-world inputs that were written.
inline std::vector<named_text> load_all() {
  std::vector<named_text> out;
  for (const char *name : {"canada", "citm_catalog", "twitter", "gsoc-2018"}) {
    const std::string json = read_file(std::string(VOZAREZAZ_TESTDATA) + "/json/" + name + ".json");
    if (!json.empty()) out.push_back({name, block_writer(json).run()});
  }
  out.push_back({"config-20MB", make_config(20u << 20)});
  for (real_inputs::named_file &file : real_inputs::load_all())
    out.push_back({std::move(file.name), std::move(file.text)});
  return out;
}

}  // namespace document_inputs

#endif
