// zarnel_parse_json on any input, against the strict validator: a text the
// validator takes is a document (or ill-formed UTF-8, at the offset the
// UTF-8 check names); a text it refuses fails at the same offset, unless it
// refused only the 256th level, which the parse takes. A document's tape
// road and direct road give the same trees through the queries.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/error.h"
#include "doc/json_document.h"
#include "doc/query_tree.h"
#include "text/kernels.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

struct owned {
  zarnel_document *doc;
  ~owned() { zarnel_document_free(doc); }
};

void check_roads(const char *text, size_t n, zarnel_document *doc) {
  int status = -1;
  owned direct{zrn_json_direct_document(&zrn_system_allocator, text, n, &status)};
  require(status == ZARNEL_OK && direct.doc);
  const std::string tree = query_tree(direct.doc);
  require(query_tree(doc) == tree);
  owned tape{zrn_json_tape_document(&zrn_system_allocator, text, n)};
  if (tape.doc) require(query_tree(tape.doc) == tree);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *text = reinterpret_cast<const char *>(data);
  size_t offset = 0;
  const bool valid = zrn_json_document(text, size, &offset) != 0;
  int status = -1;
  owned parsed{zarnel_parse_json(text, size, &status)};
  const uint64_t at = zrn_tls_error()->offset;
  require((status == ZARNEL_OK) == (parsed.doc != nullptr));
  const bool depth_refusal = !valid && offset < size && (text[offset] == '[' || text[offset] == '{');
  if (status == ZARNEL_OK) {
    require(valid || (depth_refusal && query_depth(parsed.doc) == 256));
    check_roads(text, size, parsed.doc);
  } else if (status == ZARNEL_ERR_ENCODING) {
    require(valid || depth_refusal);
    require(at == static_cast<uint64_t>(zrn_text_active()->utf8_fault(text, size, 0)));
  } else {
    require(status == ZARNEL_ERR_PARSE);
    require(at == offset || (depth_refusal && at > offset));
  }
  return 0;
}
