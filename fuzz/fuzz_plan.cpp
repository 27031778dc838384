// Plans on any input. As a descriptor the text compiles or is refused,
// nothing leaking. As JSON, fixed plans over its strict tape, its lenient
// tape and its document give the same columns (string cells with escapes
// aside, which only the document decodes), and every path and row shape
// the plans ask for gives the same status on each road.
//
// The whole input is the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "extract/extract_support.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

constexpr const char *k_plans[] = {
    R"({"kind": "seq", "children": [{"name": "a", "kind": "int"}, {"name": "a", "kind": "float"}, {"name": "b", "kind": "str"}, {"name": "c", "kind": "bool"}, {"name": "b", "kind": "int"}]})",
    R"({"kind": "map", "path": "a", "children": [{"name": "a", "kind": "str"}, {"name": "b", "kind": "float"}, {"name": "c", "kind": "int"}, {"name": "b", "kind": "bool"}]})",
    R"({"kind": "seq", "path": ["a", "b"], "children": [{"name": "b", "kind": "str"}, {"name": "a", "kind": "bool"}]})",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  int status = -1;
  zarnel_plan_free(zarnel_plan_compile(text.data(), text.size(), &status));

  zarnel_tape strict{}, lenient{};
  if (zarnel_parse_json_tape(text.data(), text.size(), &strict) != ZARNEL_OK) return 0;
  require(zarnel_parse_json_tape_lenient(text.data(), text.size(), &lenient) == ZARNEL_OK);
  // The JSON reader, as the YAML reader reads some strict JSON otherwise (NEL
  // and U+2028 inside strings are line breaks to it).
  zarnel_document *doc = zarnel_parse_json(text.data(), text.size(), &status);
  require(doc != nullptr);
  for (const char *descriptor : k_plans) {
    zarnel_plan *plan = zarnel_plan_compile(descriptor, std::char_traits<char>::length(descriptor), &status);
    require(plan != nullptr);
    int from_tape = -1, from_lenient = -1, from_doc = -1;
    zarnel_plan_result *t = zarnel_tape_plan_walk(&strict, plan, &from_tape);
    zarnel_plan_result *l = zarnel_tape_plan_walk(&lenient, plan, &from_lenient);
    require(from_tape == from_lenient && (t != nullptr) == (from_tape == ZARNEL_OK));
    if (t) require(extract_test::plan_results_differ(t, l, text.data(), text.data()).empty());
    if (doc) {
      zarnel_plan_result *d = zarnel_document_plan_walk(doc, plan, &from_doc);
      require(from_doc == from_tape);
      if (d) require(extract_test::plan_results_differ(t, d, text.data()).empty());
      zarnel_plan_result_free(d);
    }
    zarnel_plan_result_free(t);
    zarnel_plan_result_free(l);
    zarnel_plan_free(plan);
  }
  zarnel_document_free(doc);
  zarnel_tape_free(&strict);
  zarnel_tape_free(&lenient);
  return 0;
}
