// The one allocation behind a tape, its release, and the columns of a
// word-form tape.
#include <cstring>

#include "core/alloc.h"
#include "json/json_tape.h"

bool zrn_tape_alloc(zarnel_tape *tape, uint64_t len, bool with_words) noexcept {
  // Every record after the head takes at least one byte of text.
  const uint64_t records = len + 2;
  const uint64_t types_size = (len + 17) & ~uint64_t{15};
  // A tape recorded in columns never reads words: leaving them out nearly
  // halves the block, so that the allocator keeps larger ones for reuse
  // instead of handing back fresh pages the kernel must clear.
  const uint64_t size = types_size + records * (4 + 4 + (with_words ? 8 : 0));
  if (size > SIZE_MAX) return false;
  auto *block = static_cast<unsigned char *>(zrn_alloc(&zrn_system_allocator, static_cast<size_t>(size)));
  if (!block) return false;
  tape->block = block;
  tape->types = block;
  tape->starts = reinterpret_cast<uint32_t *>(block + types_size);
  tape->lens = tape->starts + records;
  tape->words = with_words ? reinterpret_cast<uint64_t *>(tape->lens + records) : nullptr;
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
  if (!tape || !tape->fused || !tape->words || tape->columns_ready) return 0;
  if (!tape->types || !tape->starts || !tape->lens) return 0;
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
