// The record walk: the validator's grammar, recording each token as it is
// accepted. It takes every strict JSON text, whatever bytes it holds.
#include "core/limits.h"
#include "json/json_grammar.h"
#include "json/json_tape.h"

namespace {

struct tw_columns {
  zarnel_tape *tape;
  uint32_t n;  // the next record
  uint32_t opens[ZRN_JSON_TAPE_DEPTH_MAX + 1];
  int depth;

  void put(uint8_t type, size_t start, size_t len) noexcept {
    tape->types[n] = type;
    tape->starts[n] = static_cast<uint32_t>(start);
    tape->lens[n] = static_cast<uint32_t>(len);
    ++n;
  }
  void open(uint8_t type) noexcept {
    opens[++depth] = n;
    put(type, 0, 0);
  }
  void close() noexcept {
    const uint32_t partner = opens[depth--];
    tape->starts[partner] = n;
    put(ZARNEL_TAPE_END, partner, 0);
  }
  void scalar(uint8_t type, size_t start, size_t len) noexcept { put(type, start, len); }
};

}  // namespace

int zrn_tape_walk(const zrn_text_kernels *kernels, const char *text, size_t len, zarnel_tape *tape,
                  size_t *fail) noexcept {
  if (!zrn_tape_alloc(tape, len, false)) return ZRN_TAPE_NOMEM;
  tw_columns rec;
  rec.tape = tape;
  rec.n = 0;
  rec.depth = 0;
  rec.put(ZARNEL_TAPE_HEAD, 0, 0);
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  if (!jg_walk<ZRN_JSON_TAPE_DEPTH_MAX>(kernels, p, len, rec, fail)) {
    zrn_tape_release(tape);
    return ZRN_TAPE_DECLINED;
  }
  zrn_tape_finish(tape, text, len, rec.n);
  return ZRN_TAPE_BUILT;
}
