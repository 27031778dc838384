// What the ZARNEL_PARSE_* flags do to a store once the engine has built it.
#include "doc/key_passes.h"
#include "doc/node_marks.h"
#include "vozarezaz.h"

namespace {

// Merged pairs looked at and nodes copied: plenty for real configuration
// files, and a bound on what a short text of many merges of a wide mapping
// can make the parse do.
uint64_t merge_budget(uint64_t input_len) noexcept {
  const uint64_t scaled = input_len * 16;
  return scaled > (uint64_t{1} << 22) ? scaled : uint64_t{1} << 22;
}

}  // namespace

int zrn_dom_apply_parse_flags(zrn_dom *s, uint32_t flags, uint64_t input_len) noexcept {
  const bool merge = (flags & ZARNEL_PARSE_MERGE_KEYS) != 0;
  int status = ZARNEL_OK;
  if (flags & ZARNEL_PARSE_UNIQUE_KEYS) status = zrn_dom_check_unique_keys(s, merge);
  if (status == ZARNEL_OK && merge) status = zrn_dom_merge_keys(s, merge_budget(input_len));
  if (!(flags & ZARNEL_PARSE_POSITIONS)) dom_marks_drop(s);
  return status;
}
