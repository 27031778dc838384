// The real-world YAML inputs make_real_inputs.py writes into the build folder
// (CRD stream, CI workflows, Ansible tasks, an OpenAPI description), shared by
// the event, document and memory benchmarks. Without Python at configure
// time none were written and the list is empty.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifndef VOZAREZAZ_BENCH_REAL_INPUTS
#define VOZAREZAZ_BENCH_REAL_INPUTS ""
#endif

namespace real_inputs {

struct named_file {
  std::string name;
  std::string text;
};

inline const char *const k_names[] = {"crd", "workflows", "ansible", "openapi"};

// The text of one input, or empty when it was not written.
inline std::string load(const std::string &name) {
  if (*VOZAREZAZ_BENCH_REAL_INPUTS == '\0') return {};
  std::ifstream in(std::string(VOZAREZAZ_BENCH_REAL_INPUTS) + "/" + name + ".yaml", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The inputs that were written, in the order of k_names.
inline std::vector<named_file> load_all() {
  std::vector<named_file> out;
  for (const char *name : k_names) {
    std::string text = load(name);
    if (!text.empty()) out.push_back({name, std::move(text)});
  }
  return out;
}

}  // namespace real_inputs
