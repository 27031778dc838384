// The strict whole-document validator.
#include "json/json_grammar.h"
#include "json/json_scan.h"

namespace {

struct jd_no_record {
  void open(uint8_t) noexcept {}
  void close() noexcept {}
  void scalar(uint8_t, size_t, size_t) noexcept {}
};

}  // namespace

int zrn_json_document_with(const zrn_text_kernels *kernels, const char *text, size_t len,
                           size_t *err_pos) noexcept {
  // Cleared before the null check, so a null text reports offset 0, and so does an accepted one.
  if (err_pos) *err_pos = 0;
  if (!text) return 0;
  size_t fail = 0;
  jd_no_record none;
  if (jg_walk<ZRN_JSON_DEPTH_MAX>(kernels, reinterpret_cast<const unsigned char *>(text), len, none, &fail))
    return 1;
  // The walk fills fail on each path that returns false: for `[1,]` it is 3, the bracket standing
  // where a value must come.
  if (err_pos) *err_pos = fail;
  return 0;
}

extern "C" {

ZARNEL_API int zrn_json_document(const char *text, size_t len, size_t *err_pos) {
  return zrn_json_document_with(zrn_text_active(), text, len, err_pos);
}

}  // extern "C"
