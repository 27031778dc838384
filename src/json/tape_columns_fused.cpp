// The fast strict tape: the records of the record walk, written straight
// into the columns. String bytes of 0x80 and above pass unexamined, as in
// the walk; UTF-8 is the parse's to check, or checked while indexing.
#include "json/tape_fused.h"

namespace {

// The columns' own pointers, held by value in the builder: a store to the
// type column could alias the tape record, so the builder reads none of it.
struct tf_columns {
  static constexpr bool checks_utf8 = true;
  uint8_t *types;
  uint32_t *starts;
  uint32_t *lens;
  bool put(uint32_t i, uint8_t type, size_t start, size_t len) noexcept {
    types[i] = type;
    starts[i] = static_cast<uint32_t>(start);
    lens[i] = static_cast<uint32_t>(len);
    return true;
  }
  void link(uint32_t open, uint32_t close) noexcept { starts[open] = close; }
};

}  // namespace

int zrn_tape_walk_columns_fused(const zrn_text_kernels *kernels, const char *text, size_t len, size_t start,
                                zarnel_tape *tape, ptrdiff_t *utf8, zrn_tape_reader reader) noexcept {
  if (!zrn_tape_alloc(tape, len, false)) return ZRN_TAPE_NOMEM;
  tf_columns out{tape->types, tape->starts, tape->lens};
  uint64_t count = 0;
  ptrdiff_t fault = ZRN_TAPE_UTF8_UNCHECKED;
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  if (tf_build<tf_columns, true>(kernels, p, len, start, 0, reader, out, &count, &fault) != ZRN_TAPE_BUILT) {
    zrn_tape_release(tape);
    return ZRN_TAPE_DECLINED;
  }
  zrn_tape_finish(tape, text, len, count);
  tape->columns_ready = 1;
  if (utf8) *utf8 = fault;
  return ZRN_TAPE_BUILT;
}
