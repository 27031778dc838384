// Peak memory of the push, pull and iterating parsers and of a parsed
// document (the parse and every root) beyond their input, on one huge flow
// line, on long block documents and on the real-world inputs. Each case runs
// in a child process of its own, whose high-water mark of resident memory is
// reset once the input is built, so that the figure is the parser's alone.
//
//   bench_memory [--scale=F] [case...]
//
// F multiplies every generated input's size (1 gives 100 MB flow lines and
// 16 MB block documents; the real-world inputs keep theirs); the cases are
// named as the table below names them.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <vozarezaz.h>

#include "process_memory.h"
#include "real_inputs.h"

namespace {

constexpr double k_mb = 1024.0 * 1024.0;

// The input generators, each filling out to about size bytes.
void make_json_objects(std::string &out, std::size_t size) {
  out += '[';
  for (std::uint64_t n = 0; out.size() < size; ++n) {
    if (n) out += ',';
    const std::string id = std::to_string(n);
    out += "{\"id\":" + id + ",\"name\":\"item " + id +
           "\",\"tags\":[\"a\",\"b\\n\"],\"active\":" + (n % 3 ? "true" : "false") +
           ",\"score\":" + std::to_string(n % 1000) + ".5,\"parent\":null}";
  }
  out += "]\n";
}

void make_flow_numbers(std::string &out, std::size_t size) {
  out += '[';
  for (std::uint64_t n = 0; out.size() < size; ++n) {
    if (n) out += ", ";
    out += std::to_string(n * 7919 % 1000003);
  }
  out += "]\n";
}

// Plain YAML words and nested sequences, which no JSON-shaped path takes.
void make_flow_nested(std::string &out, std::size_t size) {
  out += '[';
  for (std::uint64_t n = 0; out.size() < size; ++n) {
    if (n) out += ", ";
    const std::string id = std::to_string(n);
    out += "[word " + id + ", [x, y: " + id + "], {k: v" + id + "}]";
  }
  out += "]\n";
}

void make_block_sequence(std::string &out, std::size_t size) {
  for (std::uint64_t n = 0; out.size() < size; ++n) out += "- entry " + std::to_string(n) + "\n";
}

void make_block_records(std::string &out, std::size_t size) {
  for (std::uint64_t n = 0; out.size() < size; ++n) {
    const std::string id = std::to_string(n);
    out += "pod-" + id + ":\n  apiVersion: v1\n  kind: Pod\n  metadata:\n    name: web-" + id +
           "\n    namespace: default\n    labels:\n      app: web\n      tier: \"frontend\"\n"
           "  spec:\n    containers:\n      - name: app\n        image: registry.example.org/web:1." +
           std::to_string(n % 40) +
           "\n        ports:\n          - containerPort: 8080\n            "
           "protocol: TCP\n        resources: {limits: {cpu: 500m, memory: 128Mi}}\n";
  }
}

// A real-world input as it was written, whatever the size asked for.
template <int which>
void load_real(std::string &out, std::size_t) {
  out = real_inputs::load(real_inputs::k_names[which]);
}

struct input_case {
  const char *name;
  void (*make)(std::string &, std::size_t);
  double megabytes;
};

const input_case k_inputs[] = {
    {"json_objects", make_json_objects, 100},  {"flow_numbers", make_flow_numbers, 100},
    {"flow_nested", make_flow_nested, 100},    {"block_sequence", make_block_sequence, 16},
    {"block_records", make_block_records, 16}, {"crd", load_real<0>, 0},
    {"workflows", load_real<1>, 0},            {"ansible", load_real<2>, 0},
    {"openapi", load_real<3>, 0},
};

struct run_result {
  int status;
  std::uint64_t events;
};

int count_event(void *user, const zarnel_event *) {
  ++*static_cast<std::uint64_t *>(user);
  return 0;
}

run_result run_push(const std::string &text) {
  std::uint64_t events = 0;
  int status = zarnel_push_parse(text.data(), text.size(), count_event, &events);
  return {status, events};
}

run_result run_pull(const std::string &text) {
  zarnel_pull *pull = zarnel_pull_new(text.data(), text.size());
  if (!pull) return {ZARNEL_ERR_NOMEM, 0};
  std::uint64_t events = 0;
  while (zarnel_pull_next(pull)) ++events;
  int status = zarnel_pull_status(pull, nullptr, nullptr);
  zarnel_pull_free(pull);
  return {status, events};
}

run_result run_iterparse(const std::string &text) {
  zarnel_iterparse *it = zarnel_iterparse_new(text.data(), text.size());
  if (!it) return {ZARNEL_ERR_NOMEM, 0};
  std::uint64_t events = 0;
  std::size_t count = 0;
  while (zarnel_iterparse_next(it, &count)) events += count;
  int status = zarnel_iterparse_status(it, nullptr, nullptr);
  zarnel_iterparse_free(it);
  return {status, events};
}

// The events of a document are counted as its nodes are not: documents instead.
run_result run_document(const std::string &text) {
  int status = 0;
  zarnel_document *doc = zarnel_parse(text.data(), text.size(), &status);
  const std::size_t count = zarnel_document_count(doc);
  for (std::size_t i = 0; i < count; ++i)
    if (!zarnel_document_root(doc, i)) status = ZARNEL_ERR_NOMEM;
  zarnel_document_free(doc);
  return {status, count};
}

struct parser_case {
  const char *name;
  run_result (*run)(const std::string &);
};

const parser_case k_parsers[] = {
    {"push", run_push}, {"pull", run_pull}, {"iterparse", run_iterparse}, {"document", run_document}};


bool reset_peak() {
  std::ofstream refs("/proc/self/clear_refs");
  refs << "5";
  return static_cast<bool>(refs.flush());
}

// Runs one parser on one input in this (child) process and prints a line.
int measure(const input_case &in, const parser_case &parser, double scale) {
  std::string text;
  const auto size = static_cast<std::size_t>(in.megabytes * scale * k_mb);
  text.reserve(size + 4096);
  in.make(text, size);
  if (text.empty()) {
    std::printf("%-15s %-10s not written (no Python at configure time)\n", in.name, parser.name);
    return 0;
  }
  const std::uint64_t before = status_bytes("VmRSS:");
  if (!reset_peak()) {
    std::fprintf(stderr, "cannot reset the peak of resident memory\n");
    return 1;
  }
  run_result r = parser.run(text);
  const std::uint64_t peak = status_bytes("VmHWM:");
  const double beyond = peak > before ? static_cast<double>(peak - before) : 0.0;
  std::printf("%-15s %-10s input %8.1f MB  %s %10llu  peak beyond input %9.1f MB (%5.2fx)  %9.1f B/%s%s\n",
              in.name, parser.name, static_cast<double>(text.size()) / k_mb,
              parser.run == run_document ? "docs  " : "events", static_cast<unsigned long long>(r.events),
              beyond / k_mb, beyond / static_cast<double>(text.size()),
              r.events ? beyond / static_cast<double>(r.events) : 0.0, parser.run == run_document ? "doc" : "event",
              r.status == ZARNEL_OK ? "" : "  (failed)");
  return r.status == ZARNEL_OK ? 0 : 1;
}

bool selected(const char *name, const std::vector<std::string_view> &wanted) {
  if (wanted.empty()) return true;
  for (std::string_view w : wanted)
    if (w == name) return true;
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  double scale = 1;
  std::vector<std::string_view> wanted;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.rfind("--scale=", 0) == 0)
      scale = std::strtod(argv[i] + 8, nullptr);
    else
      wanted.push_back(arg);
  }
  if (!(scale > 0)) {
    std::fprintf(stderr, "usage: %s [--scale=F] [case...]\n", argv[0]);
    return 2;
  }
  int failures = 0;
  for (const input_case &in : k_inputs) {
    if (!selected(in.name, wanted)) continue;
    for (const parser_case &parser : k_parsers) {
      std::fflush(stdout);
      pid_t child = fork();
      if (child < 0) return 1;
      if (child == 0) {
        int rc = measure(in, parser, scale);
        std::fflush(stdout);
        _exit(rc);
      }
      int status = 0;
      waitpid(child, &status, 0);
      failures += !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
  }
  return failures ? 1 : 0;
}
