// The one allocation behind a tape, its release, and the columns of a
// word-form tape.
#include <cstring>

#include "core/alloc.h"
#include "json/json_tape.h"

namespace {

// Bytes of the three columns of `records` records.
uint64_t tb_columns_size(uint64_t records) noexcept {
  return ((records + 15) & ~uint64_t{15}) + records * (4 + 4);
}

// Points the columns of the tape at base, room for `records` records.
void tb_lay_columns(zarnel_tape *tape, unsigned char *base, uint64_t records) noexcept {
  tape->types = base;
  tape->starts = reinterpret_cast<uint32_t *>(base + ((records + 15) & ~uint64_t{15}));
  tape->lens = tape->starts + records;
}

}  // namespace

bool zrn_tape_alloc(zarnel_tape *tape, uint64_t len, bool with_words) noexcept {
  // Every record after the head takes at least one byte of text.
  const uint64_t records = len + 2;
  // Each form holds only what it writes: a word-form tape gets its columns
  // when they are asked for, sized by its count. A smaller block is one the
  // allocator keeps for reuse, rather than handing back fresh pages that the
  // kernel must clear on every parse.
  const uint64_t size = with_words ? records * 8 : tb_columns_size(records);
  if (size > SIZE_MAX) return false;
  auto *block = static_cast<unsigned char *>(zrn_alloc(&zrn_system_allocator, static_cast<size_t>(size)));
  if (!block) return false;
  tape->block = block;
  if (with_words) {
    tape->types = nullptr;
    tape->starts = tape->lens = nullptr;
    tape->words = reinterpret_cast<uint64_t *>(block);
  } else {
    tb_lay_columns(tape, block, records);
    tape->words = nullptr;
  }
  tape->count = 0;
  tape->columns_ready = 0;
  tape->fused = 0;
  tape->has_big = 0;
  return true;
}

void zrn_tape_finish(zarnel_tape *tape, const char *text, size_t len, uint64_t count) noexcept {
  tape->count = count;
  tape->text = text;
  tape->text_len = len;
}

void zrn_tape_release(zarnel_tape *tape) noexcept {
  if (tape->block) zrn_release(&zrn_system_allocator, tape->block);
  std::memset(tape, 0, sizeof *tape);
}

bool zrn_tape_columns_ready(zarnel_tape *tape) noexcept {
  zarnel_tape_columns(tape);
  return tape->types && tape->starts && tape->lens && (!tape->fused || tape->columns_ready);
}

extern "C" {

ZARNEL_API int zarnel_tape_columns(zarnel_tape *tape) {
  if (!tape || !tape->fused || !tape->words || !tape->block || tape->columns_ready) return 0;
  // The columns go after the words; the block, made for a text of text_len
  // bytes, grows when they do not fit in it.
  const uint64_t count = tape->count;
  const uint64_t size = count * 8 + tb_columns_size(count);
  if (size > (tape->text_len + 2) * 8) {
    if (size > SIZE_MAX) return ZARNEL_ERR_NOMEM;
    void *grown = zrn_sys_grow(tape->block, static_cast<size_t>(size));
    if (!grown) return ZARNEL_ERR_NOMEM;
    tape->block = grown;
    tape->words = static_cast<uint64_t *>(grown);
  }
  tb_lay_columns(tape, static_cast<unsigned char *>(tape->block) + count * 8, count);
  for (uint64_t i = 0; i < tape->count; ++i) {
    const uint64_t w = tape->words[i];
    tape->types[i] = static_cast<uint8_t>(w);
    tape->lens[i] = static_cast<uint32_t>(w >> 8) & 0xFFFFFFu;
    tape->starts[i] = static_cast<uint32_t>(w >> 32);
  }
  tape->columns_ready = 1;
  return 0;
}

ZARNEL_API void zarnel_tape_free(zarnel_tape *tape) {
  if (tape) zrn_tape_release(tape);
}

}  // extern "C"
