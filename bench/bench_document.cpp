// Parse-into-document throughput and document memory, next to the document
// loaders of libyaml, libfyaml and yaml-cpp when those were found at
// configure time, over the shared document inputs. Every library runs two
// ways: "document" loads every document of the stream (for us: the parse and
// every root asked for), "walk" does the same and then visits every node
// through the library's query interface, reading each scalar's text.
// "parse/vozarezaz" is our parse alone, before any root is asked for.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <vozarezaz.h>

#include "document_inputs.h"
#include "process_memory.h"

#if VOZAREZAZ_BENCH_LIBYAML
#include <yaml.h>
#endif
#if VOZAREZAZ_BENCH_LIBFYAML
#include <libfyaml.h>
#endif
#if VOZAREZAZ_BENCH_YAMLCPP
#include <yaml-cpp/yaml.h>
#endif

namespace {

// What one walk saw: nodes visited and scalar bytes read.
struct walk_tally {
  std::uint64_t nodes = 0;
  std::uint64_t scalar_bytes = 0;
};

// A library's three steps: load (null on failure), walk what was loaded, release it.
template <typename Loaded>
struct loader {
  // Both run functions return without calling release when this gives null, so a loader that fails
  // halfway has to free what it had built.
  Loaded (*load)(const std::string &text);
  // Walkers only add to the tally; the caller resets it.
  void (*walk)(Loaded loaded, walk_tally &tally);
  void (*release)(Loaded loaded);
};

// Times load-and-free; reports MB/s and, per input byte, what one loaded document
// holds: bytes allocated (reserved but untouched included), and bytes resident.
template <typename Loaded>
void run_load(benchmark::State &state, const std::string &text, const loader<Loaded> &lib) {
  // Free pages still resident from earlier work would be reused by the probe and hide its growth,
  // so they go back to the system before the baseline is read.
  malloc_trim(0);
  const size_t before = heap_in_use(), before_rss = status_bytes("VmRSS:");
  // One load outside the timed loop serves the memory figures and finds out whether the input is
  // accepted at all.
  Loaded probe = lib.load(text);
  if (!probe) {
    state.SkipWithError("the input was refused");
    return;
  }
  // What the parse freed again (its working memory) is handed back first, so
  // that resident bytes are those the document keeps.
  malloc_trim(0);
  // Read while the probe is still alive; after the release below the difference would no longer
  // show the document.
  const size_t held = heap_in_use() - before, held_rss = status_bytes("VmRSS:") - before_rss;
  lib.release(probe);
  for (auto _ : state) {
    // The probe has already loaded this same text, so the result is not tested for null here.
    Loaded doc = lib.load(text);
    benchmark::DoNotOptimize(doc);
    lib.release(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  // For a text of 1,000,000 bytes whose document holds 5,000,000, this reports 5.0.
  state.counters["allocated_per_input_byte"] = static_cast<double>(held) / static_cast<double>(text.size());
  state.counters["resident_per_input_byte"] =
      static_cast<double>(held_rss) / static_cast<double>(text.size());
}

// Times load, walk and free; reports MB/s and the nodes visited per second.
template <typename Loaded>
void run_walk(benchmark::State &state, const std::string &text, const loader<Loaded> &lib) {
  walk_tally tally;
  for (auto _ : state) {
    Loaded doc = lib.load(text);
    if (!doc) {
      state.SkipWithError("the input was refused");
      return;
    }
    // Reset in each round, so that after the loop it holds the counts of one walk and not a
    // running sum.
    tally = walk_tally{};
    lib.walk(doc, tally);
    benchmark::DoNotOptimize(tally);
    lib.release(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  // One walk's nodes times the rounds gives the total, which kIsRate divides by the elapsed time:
  // 1,000 nodes over 50 rounds in half a second are 100,000 nodes/s.
  state.counters["nodes/s"] = benchmark::Counter(
      static_cast<double>(tally.nodes) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Ours: the parse, every root, and a walk through the node queries (aliases
// are counted, not followed).
zarnel_document *parse_alone(const std::string &text) {
  int status = 0;
  zarnel_document *doc = zarnel_parse(text.data(), text.size(), &status);
  return status == ZARNEL_OK ? doc : nullptr;
}

// Counts the node first, then recurses into its children, keys as well as values. For {a: [1, 2]}
// that makes five nodes (the mapping, a, the sequence, 1 and 2) and three scalar bytes. The
// recursion goes as deep as the document nests.
void walk_node(const zarnel_node *node, walk_tally &tally) {
  ++tally.nodes;
  switch (zarnel_node_kind(node)) {
    case ZARNEL_NODE_SCALAR: {
      size_t len = 0;
      zarnel_node_value(node, &len);
      tally.scalar_bytes += len;
      break;
    }
    case ZARNEL_NODE_SEQUENCE:
      for (size_t i = 0, count = zarnel_node_seq_count(node); i < count; ++i)
        walk_node(zarnel_node_seq_at(node, i), tally);
      break;
    case ZARNEL_NODE_MAPPING:
      for (size_t i = 0, count = zarnel_node_map_count(node); i < count; ++i) {
        zarnel_node *key = nullptr, *value = nullptr;
        zarnel_node_map_at(node, i, &key, &value);
        walk_node(key, tally);
        walk_node(value, tally);
      }
      break;
    default:
      break;
  }
}

// Differs from parse_alone only in asking for each root, so the gap between the parse and document
// benchmarks is the cost of those requests. DoNotOptimize keeps the otherwise unused results.
zarnel_document *parse_with_roots(const std::string &text) {
  zarnel_document *doc = parse_alone(text);
  for (size_t i = 0, count = zarnel_document_count(doc); i < count; ++i)
    benchmark::DoNotOptimize(zarnel_document_root(doc, i));
  return doc;
}

void walk_documents(zarnel_document *doc, walk_tally &tally) {
  for (size_t i = 0, count = zarnel_document_count(doc); i < count; ++i)
    walk_node(zarnel_document_root(doc, i), tally);
}

// Used with run_load only; the walk is there because the loader type has the field.
const loader<zarnel_document *> k_parse{parse_alone, walk_documents, zarnel_document_free};
const loader<zarnel_document *> k_vozarezaz{parse_with_roots, walk_documents, zarnel_document_free};

#if VOZAREZAZ_BENCH_LIBYAML
// Every document of the stream, as yaml_parser_load gives them one by one.
using yaml_documents = std::vector<yaml_document_t> *;

// Returns a heap vector that libyaml_release frees, or null when any document of the stream is
// refused. An empty stream gives an empty vector, not null.
yaml_documents libyaml_load(const std::string &text) {
  auto *docs = new std::vector<yaml_document_t>;
  yaml_parser_t parser;
  yaml_parser_initialize(&parser);
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char *>(text.data()), text.size());
  for (;;) {
    yaml_document_t doc;
    if (!yaml_parser_load(&parser, &doc)) {
      // Documents before the faulty one were loaded in full and own their nodes, so each is
      // deleted before the vector goes.
      for (yaml_document_t &loaded : *docs) yaml_document_delete(&loaded);
      delete docs;
      docs = nullptr;
      break;
    }
    // libyaml reports the end of the stream as a successful load of a document without a root.
    // That document is not kept, but still has to be deleted.
    if (!yaml_document_get_root_node(&doc)) {
      yaml_document_delete(&doc);
      break;
    }
    // This copies the struct with its pointers, so the vector's copy now owns the nodes and the
    // local one must not be deleted.
    docs->push_back(doc);
  }
  yaml_parser_delete(&parser);
  return docs;
}

// Children are stored as node indexes, which yaml_document_get_node resolves within doc. An alias
// is the index of its anchored node, so that node is visited again at each reference, whereas our
// own walk counts an alias once without following it.
void libyaml_walk_node(yaml_document_t &doc, yaml_node_t *node, walk_tally &tally) {
  ++tally.nodes;
  switch (node->type) {
    case YAML_SCALAR_NODE:
      tally.scalar_bytes += node->data.scalar.length;
      break;
    case YAML_SEQUENCE_NODE:
      // The bound is top, one past the last item in use; end would mark the end of the allocated
      // space.
      for (yaml_node_item_t *item = node->data.sequence.items.start; item < node->data.sequence.items.top; ++item)
        libyaml_walk_node(doc, yaml_document_get_node(&doc, *item), tally);
      break;
    case YAML_MAPPING_NODE:
      for (yaml_node_pair_t *pair = node->data.mapping.pairs.start; pair < node->data.mapping.pairs.top; ++pair) {
        libyaml_walk_node(doc, yaml_document_get_node(&doc, pair->key), tally);
        libyaml_walk_node(doc, yaml_document_get_node(&doc, pair->value), tally);
      }
      break;
    default:
      break;
  }
}

void libyaml_walk(yaml_documents docs, walk_tally &tally) {
  for (yaml_document_t &doc : *docs) libyaml_walk_node(doc, yaml_document_get_root_node(&doc), tally);
}

void libyaml_release(yaml_documents docs) {
  for (yaml_document_t &doc : *docs) yaml_document_delete(&doc);
  delete docs;
}

const loader<yaml_documents> k_libyaml{libyaml_load, libyaml_walk, libyaml_release};
#endif

#if VOZAREZAZ_BENCH_LIBFYAML
// Every document of the stream with the parser that made them.
struct fy_loaded {
  fy_parser *parser = nullptr;
  std::vector<fy_document *> docs;
};

// Documents go before the parser, which is needed to destroy them. libfyaml_load also calls this
// on its failing paths, where docs may be empty or hold only the documents loaded so far.
void libfyaml_release(fy_loaded *loaded) {
  for (fy_document *doc : loaded->docs) fy_parse_document_destroy(loaded->parser, doc);
  fy_parser_destroy(loaded->parser);
  delete loaded;
}

fy_loaded *libfyaml_load(const std::string &text) {
  auto *loaded = new fy_loaded;
  fy_parse_cfg cfg{};
  cfg.flags = FYPCF_QUIET;
  loaded->parser = fy_parser_create(&cfg);
  if (!loaded->parser || fy_parser_set_string(loaded->parser, text.data(), text.size()) != 0) {
    libfyaml_release(loaded);
    return nullptr;
  }
  while (fy_document *doc = fy_parse_load_document(loaded->parser)) loaded->docs.push_back(doc);
  // The loop above stops on null both at the end of the stream and on an error; only this query
  // tells the two apart.
  if (fy_parser_get_stream_error(loaded->parser)) {
    libfyaml_release(loaded);
    return nullptr;
  }
  return loaded;
}

void libfyaml_walk_node(fy_node *node, walk_tally &tally) {
  ++tally.nodes;
  // Null starts an iteration, and the library keeps its position here. Being local, it gives each
  // level of the recursion its own position.
  void *iter = nullptr;
  switch (fy_node_get_type(node)) {
    case FYNT_SCALAR: {
      size_t len = 0;
      fy_node_get_scalar(node, &len);
      tally.scalar_bytes += len;
      break;
    }
    case FYNT_SEQUENCE:
      while (fy_node *item = fy_node_sequence_iterate(node, &iter)) libfyaml_walk_node(item, tally);
      break;
    case FYNT_MAPPING:
      while (fy_node_pair *pair = fy_node_mapping_iterate(node, &iter)) {
        libfyaml_walk_node(fy_node_pair_key(pair), tally);
        libfyaml_walk_node(fy_node_pair_value(pair), tally);
      }
      break;
  }
}

void libfyaml_walk(fy_loaded *loaded, walk_tally &tally) {
  for (fy_document *doc : loaded->docs) libfyaml_walk_node(fy_document_root(doc), tally);
}

const loader<fy_loaded *> k_libfyaml{libfyaml_load, libfyaml_walk, libfyaml_release};
#endif

#if VOZAREZAZ_BENCH_YAMLCPP
using yamlcpp_documents = std::vector<YAML::Node> *;

// yaml-cpp reports bad input by throwing, which is turned into the null that the run functions
// test for. Other exceptions pass through.
yamlcpp_documents yamlcpp_load(const std::string &text) {
  try {
    return new std::vector<YAML::Node>(YAML::LoadAll(text));
  } catch (const YAML::Exception &) {
    return nullptr;
  }
}

void yamlcpp_walk_node(const YAML::Node &node, walk_tally &tally) {
  ++tally.nodes;
  switch (node.Type()) {
    case YAML::NodeType::Scalar:
      tally.scalar_bytes += node.Scalar().size();
      break;
    case YAML::NodeType::Sequence:
      for (const YAML::Node &item : node) yamlcpp_walk_node(item, tally);
      break;
    case YAML::NodeType::Map:
      for (const auto &pair : node) {
        yamlcpp_walk_node(pair.first, tally);
        yamlcpp_walk_node(pair.second, tally);
      }
      break;
    // Null nodes end up here: they count as visited but add no scalar bytes, even when the text
    // spelled them out as null or ~.
    default:
      break;
  }
}

void yamlcpp_walk(yamlcpp_documents docs, walk_tally &tally) {
  for (const YAML::Node &doc : *docs) yamlcpp_walk_node(doc, tally);
}

void yamlcpp_release(yamlcpp_documents docs) {
  delete docs;
}

const loader<yamlcpp_documents> k_yamlcpp{yamlcpp_load, yamlcpp_walk, yamlcpp_release};
#endif

// The lambdas copy lib but hold text as a pointer, so the string has to outlive the benchmark run,
// not just this call.
template <typename Loaded>
void register_library(const std::string &library, const std::string &input, const std::string *text,
                      const loader<Loaded> &lib) {
  benchmark::RegisterBenchmark(("document/" + library + "/" + input).c_str(),
                               [text, lib](benchmark::State &state) { run_load(state, *text, lib); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("walk/" + library + "/" + input).c_str(),
                               [text, lib](benchmark::State &state) { run_walk(state, *text, lib); })
      ->Unit(benchmark::kMillisecond);
}

void register_input(const std::string &name, const std::string *text) {
  // Registered apart from register_library because k_parse is only loaded, never walked.
  benchmark::RegisterBenchmark(("parse/vozarezaz/" + name).c_str(), [text](benchmark::State &state) {
    run_load(state, *text, k_parse);
  })->Unit(benchmark::kMillisecond);
  register_library("vozarezaz", name, text, k_vozarezaz);
#if VOZAREZAZ_BENCH_LIBYAML
  register_library("libyaml", name, text, k_libyaml);
#endif
#if VOZAREZAZ_BENCH_LIBFYAML
  register_library("libfyaml", name, text, k_libfyaml);
#endif
#if VOZAREZAZ_BENCH_YAMLCPP
  register_library("yaml-cpp", name, text, k_yamlcpp);
#endif
}

// Moves the text to the heap and never frees it, so the pointer stays valid for as long as the
// process runs.
const std::string *keep(std::string text) {
  return new std::string(std::move(text));
}

}  // namespace

int main(int argc, char **argv) {
  // The vector from load_all lives only as long as this loop, while the benchmarks run after it;
  // moving each text into keep carries it over without a copy.
  for (document_inputs::named_text &input : document_inputs::load_all())
    register_input(input.name, keep(std::move(input.text)));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
