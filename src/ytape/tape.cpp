// The tape's word array: its first size from the input, its growth, and long references.
#include <cstring>

#include "core/alloc.h"
#include "ytape/tape.h"

namespace {

// Half a word per input byte covers block texts; denser ones grow the array.
uint64_t initial_words(uint64_t source_len) noexcept {
  return source_len / 2 + 64;
}

}  // namespace

int ytap_init(zrn_ytape *t, const char *source, uint64_t source_len) noexcept {
  *t = zrn_ytape{};
  // Offsets into the source are 31-bit in the store the tape becomes.
  if (source_len > ZRN_TEXT_LIMIT) return -1;
  const uint64_t cap = initial_words(source_len);
  t->words = static_cast<uint64_t *>(zrn_alloc(&zrn_system_allocator, cap * sizeof(uint64_t)));
  if (!t->words) return -1;
  t->cap = static_cast<uint32_t>(cap);
  t->source = source;
  t->source_len = source_len;
  return 0;
}

void ytap_free(zrn_ytape *t) noexcept {
  zrn_release(&zrn_system_allocator, t->words);
  t->words = nullptr;
  t->count = t->cap = 0;
}

int yt_grow(zrn_ytape *t) noexcept {
  if (t->failed) return -1;
  // The count is 32-bit; the capacity doubles up to the largest it can index.
  const uint64_t grown = uint64_t{t->cap} * 2 < UINT32_MAX ? uint64_t{t->cap} * 2 + 64 : UINT32_MAX;
  auto *words = grown > t->cap ? static_cast<uint64_t *>(zrn_alloc(&zrn_system_allocator, grown * sizeof(uint64_t)))
                               : nullptr;
  if (!words) {
    t->failed = 1;
    return -1;
  }
  if (t->count) std::memcpy(words, t->words, uint64_t{t->count} * sizeof(uint64_t));
  zrn_release(&zrn_system_allocator, t->words);
  t->words = words;
  t->cap = static_cast<uint32_t>(grown);
  return 0;
}

int yt_put_long(zrn_ytape *t, const char *text, uint32_t len) noexcept {
  // Texts a store refers to are 31-bit long.
  if (len > ZRN_TEXT_LIMIT) return -1;
  if (yt_put(t, (ZRN_YT_LONG << ZRN_YT_KIND_SHIFT) | len) < 0) return -1;
  return yt_put(t, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)));
}

void ytap_rewind(zrn_ytape *t) noexcept {
  t->count = 0;
  t->depth = 0;
  t->documents = 0;
  t->failed = 0;
  t->flow_mark = 0;
  t->failure = 0;
}

void ytap_trim(zrn_ytape *t) noexcept {
  // The first size is a guess for block texts; most recorded tapes hold far less.
  if (!t->words || t->count == 0 || t->count > t->cap / 2) return;
  auto *words = static_cast<uint64_t *>(zrn_shrink(&zrn_system_allocator, t->words, t->count * sizeof(uint64_t)));
  if (!words) return;
  t->words = words;
  t->cap = t->count;
}
