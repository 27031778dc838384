// Extraction throughput: value drains, and plans walked over JSON tapes and
// over documents, on the JSON benchmark files and on a generated 20 MB YAML
// list of records, against parse -> document -> a full walk through the
// query interface (and simdjson's DOM parse where the build found it).
// "-walk" benchmarks time the walk alone over a tape or a document made
// beforehand; the others start from the text.
#include <string>
#include <vector>

#include "document_inputs.h"
#include "json_inputs.h"
#include "vozarezaz.h"

namespace {

using json_inputs::measure;

// Each input pairs a text with the plan, written as JSON, that extracts rows from it. The json
// flag decides whether main registers the tape benchmarks for it.
struct plan_input {
  std::string name;
  std::string text;
  std::string plan;
  bool json;
};

// Pastes both arguments between quotes without escaping, so neither may contain a quote or a
// backslash. column("id", "int") gives {"name": "id", "kind": "int"}.
std::string column(const char *name, const char *kind) {
  return std::string(R"({"name": ")") + name + R"(", "kind": ")" + kind + "\"}";
}

// Joins ready-made column objects into a plan. A null path leaves the key out altogether, so
// plan_of("seq", nullptr, {a, b}) gives {"kind": "seq", "children": [a, b]}. The strings go in
// unescaped here too.
std::string plan_of(const char *kind, const char *path, const std::vector<std::string> &columns) {
  std::string p = std::string(R"({"kind": ")") + kind + "\"";
  if (path) p += std::string(R"(, "path": ")") + path + "\"";
  p += R"(, "children": [)";
  for (size_t i = 0; i < columns.size(); ++i) p += (i ? ", " : "") + columns[i];
  return p + "]}";
}

// A list of flat records in block YAML, about size bytes.
std::string make_records(size_t size) {
  static const char *const words[] = {"alpha", "bravo",   "charlie", "delta",
                                      "echo",  "foxtrot", "golf",    "hotel"};
  document_inputs::lcg r;
  std::string out;
  // The size is tested only between records, so the text always ends on a whole record and
  // overshoots by less than one. The counter n also serves as the id and the note's number.
  for (uint32_t n = 0; out.size() < size; ++n) {
    out += "- id: " + std::to_string(n) + "\n  name: " + words[r.next(8)] + "-" +
           std::to_string(r.next(1000)) + "\n  score: " + std::to_string(r.next(100000)) + "." +
           std::to_string(r.next(100)) + "\n  active: " + (r.next(2) ? "true" : "false") +
           "\n  note: \"record " + std::to_string(n) + "\"\n  tags: [" + words[r.next(8)] + ", " +
           words[r.next(8)] + "]\n";
  }
  return out;
}

// A file that does not load is left out, and so is one that loads but matches none of the names
// below. The generated records are added regardless, so the list is never empty.
std::vector<plan_input> inputs() {
  std::vector<plan_input> out;
  std::string text;
  for (size_t i = 0; i < std::size(json_inputs::k_files); ++i) {
    if (!json_inputs::load_file(i, &text)) continue;
    const std::string name = json_inputs::k_files[i];
    if (name == "twitter.json")
      out.push_back({name, text,
                     plan_of("seq", "statuses",
                             {column("id", "int"), column("text", "str"), column("retweet_count", "int"),
                              column("favorited", "bool"), column("lang", "str")}),
                     true});
    if (name == "citm_catalog.json")
      out.push_back(
          {name, text,
           plan_of("map", "events", {column("id", "int"), column("name", "str"), column("logo", "str")}),
           true});
    if (name == "canada.json")
      out.push_back({name, text, plan_of("seq", "features", {column("type", "str")}), true});
    // This plan addresses its map by a path, so the file's text is wrapped under the key "all".
    // The measured text is therefore nine bytes longer than the file.
    if (name == "gsoc-2018.json")
      out.push_back({name, "{\"all\": " + text + "}",
                     plan_of("map", "all", {column("name", "str"), column("description", "str")}), true});
  }
  // The records form the root sequence itself, hence the null path. 20u << 20 is 20,971,520 bytes,
  // and false keeps this YAML away from the JSON tape parser.
  out.push_back({"records-20MB.yaml", make_records(20u << 20),
                 plan_of("seq", nullptr,
                         {column("id", "int"), column("name", "str"), column("score", "float"),
                          column("active", "bool")}),
                 false});
  return out;
}

void bm_drain(benchmark::State &state, const plan_input *in) {
  measure(state, in->text, [&] {
    zarnel_value *values;
    size_t count, len;
    char *strings;
    // The four outputs start uninitialised and are read only after ZARNEL_OK. Freeing them inside
    // the lambda makes the release part of the work measured.
    if (zarnel_value_drain(in->text.data(), in->text.size(), 0, &values, &count, &strings, &len) != ZARNEL_OK)
      return false;
    benchmark::DoNotOptimize(count);
    zarnel_value_free(values, strings);
    return true;
  });
}

void bm_drain_columns(benchmark::State &state, const plan_input *in) {
  measure(state, in->text, [&] {
    zarnel_value_columns c;
    if (zarnel_value_drain_columns(in->text.data(), in->text.size(), 0, &c) != ZARNEL_OK) return false;
    benchmark::DoNotOptimize(c.count);
    zarnel_value_free_columns(&c);
    return true;
  });
}

// Ties the compiled plan to a scope, so the benchmarks that return early on a rejected text still
// release it.
struct plan_holder {
  zarnel_plan *plan;
  explicit plan_holder(const std::string &text)
      : plan(zarnel_plan_compile(text.data(), text.size(), nullptr)) {}
  ~plan_holder() { zarnel_plan_free(plan); }
};

bool walk_tape(zarnel_tape *tape, const zarnel_plan *plan) {
  zarnel_plan_result *r = zarnel_tape_plan_walk(tape, plan, nullptr);
  // A walk without rows counts as a failure. Otherwise a plan whose path matches nothing would
  // pass for a very fast walk.
  if (!r || zarnel_plan_result_rows(r) == 0) return false;
  benchmark::DoNotOptimize(zarnel_plan_result_nulls(r, 0));
  zarnel_plan_result_free(r);
  return true;
}

bool walk_document(zarnel_document *doc, const zarnel_plan *plan) {
  zarnel_plan_result *r = zarnel_document_plan_walk(doc, plan, nullptr);
  if (!r || zarnel_plan_result_rows(r) == 0) return false;
  benchmark::DoNotOptimize(zarnel_plan_result_nulls(r, 0));
  zarnel_plan_result_free(r);
  return true;
}

void bm_plan_tape(benchmark::State &state, const plan_input *in) {
  // The plan is compiled once, outside the lambda, so its cost stays out of the figures.
  plan_holder p(in->plan);
  measure(state, in->text, [&] {
    zarnel_tape tape;
    if (zarnel_parse_json_tape(in->text.data(), in->text.size(), &tape) != ZARNEL_OK) return false;
    // The outcome is kept in a variable because the tape has to be freed whether or not the walk
    // succeeded.
    const bool ok = walk_tape(&tape, p.plan);
    zarnel_tape_free(&tape);
    return ok;
  });
}

void bm_plan_tape_walk(benchmark::State &state, const plan_input *in) {
  plan_holder p(in->plan);
  zarnel_tape tape;
  if (zarnel_parse_json_tape(in->text.data(), in->text.size(), &tape) != ZARNEL_OK) {
    state.SkipWithError("rejected a valid file");
    return;
  }
  // Only the walk runs in the lambda, over the one tape parsed above, which must stay alive until
  // measure returns. The source text is still what measure receives as the input.
  measure(state, in->text, [&] { return walk_tape(&tape, p.plan); });
  zarnel_tape_free(&tape);
}

void bm_plan_document(benchmark::State &state, const plan_input *in) {
  plan_holder p(in->plan);
  measure(state, in->text, [&] {
    zarnel_document *doc = zarnel_parse(in->text.data(), in->text.size(), nullptr);
    // The short circuit keeps a null document out of the walk and turns a failed parse into a
    // failed run.
    const bool ok = doc && walk_document(doc, p.plan);
    zarnel_document_free(doc);
    return ok;
  });
}

void bm_plan_document_walk(benchmark::State &state, const plan_input *in) {
  plan_holder p(in->plan);
  zarnel_document *doc = zarnel_parse(in->text.data(), in->text.size(), nullptr);
  // Asking for the root here also puts whatever work its first request needs ahead of the timed
  // walks.
  if (!doc || !zarnel_document_root(doc, 0)) {
    state.SkipWithError("rejected a valid file");
    zarnel_document_free(doc);
    return;
  }
  measure(state, in->text, [&] { return walk_document(doc, p.plan); });
  zarnel_document_free(doc);
}

// Every node once through the queries: texts of scalars and aliases, the
// children of each collection in one call (index queries would rebuild the
// store's child cache at every switch between collections).
size_t query_walk(const zarnel_node *n, std::vector<std::vector<zarnel_node *>> &levels, size_t depth) {
  size_t len = 0;
  const int kind = zarnel_node_kind(n);
  if (kind != ZARNEL_NODE_SEQUENCE && kind != ZARNEL_NODE_MAPPING) {
    zarnel_node_value(n, &len);
    // The extra one makes an empty scalar count too. The sequence [ab, c] sums to 1 + 3 + 2 = 6.
    return len + 1;
  }
  // One child list is kept per depth and reused by all collections at that depth. A nested call
  // writes only to deeper levels, so it leaves the list its caller is looping over intact.
  if (levels.size() <= depth) levels.resize(depth + 1);
  std::vector<zarnel_node *> &kids = levels[depth];
  // The first call, with no buffer, only returns the number of children; the second fills the list
  // sized from it.
  kids.resize(zarnel_node_children(n, nullptr, 0));
  zarnel_node_children(n, kids.data(), kids.size());
  size_t sum = 1;
  // The list is looked up through levels again on each pass instead of through kids, because a
  // nested call may resize levels and move its elements, which would leave that reference
  // dangling.
  for (size_t i = 0; i < levels[depth].size(); ++i) sum += query_walk(levels[depth][i], levels, depth + 1);
  return sum;
}

void bm_query_walk(benchmark::State &state, const plan_input *in) {
  measure(state, in->text, [&] {
    zarnel_document *doc = zarnel_parse(in->text.data(), in->text.size(), nullptr);
    if (!doc) return false;
    std::vector<std::vector<zarnel_node *>> levels;
    size_t sum = 0;
    for (size_t i = 0; i < zarnel_document_count(doc); ++i)
      sum += query_walk(zarnel_document_root(doc, i), levels, 0);
    benchmark::DoNotOptimize(sum);
    zarnel_document_free(doc);
    // Every node adds at least one, so a zero sum means the document list was empty.
    return sum > 0;
  });
}

}  // namespace

int main(int argc, char **argv) {
  // The benchmarks registered below hold pointers into this vector, so it must be complete before
  // the loop and stay unchanged until they have run.
  static const std::vector<plan_input> all = inputs();
  for (const plan_input &in : all) {
    const std::string name = "extract/" + in.name;
    benchmark::RegisterBenchmark((name + "/drain").c_str(), bm_drain, &in);
    benchmark::RegisterBenchmark((name + "/drain-columns").c_str(), bm_drain_columns, &in);
    if (in.json) {
      benchmark::RegisterBenchmark((name + "/plan-tape").c_str(), bm_plan_tape, &in);
      benchmark::RegisterBenchmark((name + "/plan-tape-walk").c_str(), bm_plan_tape_walk, &in);
    }
    benchmark::RegisterBenchmark((name + "/plan-document").c_str(), bm_plan_document, &in);
    benchmark::RegisterBenchmark((name + "/plan-document-walk").c_str(), bm_plan_document_walk, &in);
    benchmark::RegisterBenchmark((name + "/parse-query-walk").c_str(), bm_query_walk, &in);
#if VOZAREZAZ_BENCH_SIMDJSON
    if (in.json)
      benchmark::RegisterBenchmark((name + "/simdjson-dom").c_str(), json_inputs::bm_simdjson_dom, &in.text);
#endif
  }
  // Initialize takes the library's own flags, such as the filter, from the command line, so it has
  // to come before the run.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
