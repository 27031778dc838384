// The writer's slow path: what to do when the buffer is full.
#include "core/alloc.h"
#include "emit/emit.h"

namespace {

// From here on bytes are only counted, in the scratch buffer.
void to_counting(zrn_writer *w) noexcept {
  w->flushed += w->len;
  w->len = 0;
  w->data = w->scratch;
  w->cap = w->limit = ZRN_WR_SCRATCH;
  w->room = w->general ? 0 : w->limit;
  w->mode = ZRN_WR_COUNT;
}

// Makes the growable buffer hold at least need bytes plus the final zero.
bool grow(zrn_writer *w, uint64_t need) noexcept {
  if (!zrn_sys_grow_to(&w->heap, &w->cap, need + 1, w->cap)) return false;
  w->data = w->heap;
  w->limit = w->cap - 1;
  w->room = w->general ? 0 : w->limit;
  return true;
}

}  // namespace

void wr_init(zrn_writer *w, uint8_t mode, char *data, uint64_t cap) noexcept {
  w->len = w->flushed = w->line_start = 0;
  w->oom = w->aborted = w->general = 0;
  w->flush = nullptr;
  w->flush_user = nullptr;
  w->heap = mode == ZRN_WR_GROW ? data : nullptr;
  w->mode = mode;
  if (mode == ZRN_WR_COUNT) {
    w->data = w->scratch;
    w->cap = w->room = w->limit = ZRN_WR_SCRATCH;
    return;
  }
  w->data = data;
  w->cap = cap;
  // Growable and fixed buffers keep a byte for the final zero; a stream
  // buffer is handed over once half full, so a run seldom has to be split.
  w->limit = mode == ZRN_WR_STREAM ? cap / 2 : cap - 1;
  w->room = w->limit;
}

void wr_general_only(zrn_writer *w) noexcept {
  w->general = 1;
  w->room = 0;
}

char *wr_reserve_slow(zrn_writer *w, uint64_t n) noexcept {
  if (w->general || w->aborted) return nullptr;
  switch (w->mode) {
    case ZRN_WR_GROW:
      // A failure is the general path's to meet and record.
      return grow(w, w->len + n) ? w->data + w->len : nullptr;
    case ZRN_WR_COUNT:
      if (n > w->limit) return nullptr;
      w->flushed += w->len;
      w->len = 0;
      return w->data;
    case ZRN_WR_STREAM:
      if (n > w->limit) return nullptr;
      wr_flush_all(w);
      return w->mode == ZRN_WR_STREAM ? w->data : nullptr;
    default:
      return nullptr;
  }
}

void wr_flush_all(zrn_writer *w) noexcept {
  if (w->mode != ZRN_WR_STREAM || w->len == 0) return;
  if (w->flush(w->flush_user, w->data, w->len) != 0) {
    w->aborted = 1;
    to_counting(w);
    return;
  }
  w->flushed += w->len;
  w->len = 0;
}

void wr_put_slow(zrn_writer *w, const char *bytes, uint64_t n) noexcept {
  switch (w->mode) {
    case ZRN_WR_GROW:
      if (grow(w, w->len + n)) break;
      w->oom = 1;
      to_counting(w);
      [[fallthrough]];
    case ZRN_WR_COUNT:
    case ZRN_WR_FIXED:
      // A fixed buffer was sized by a counting pass; should it still be too
      // small, the rest is counted so the caller sees the true length.
      if (w->mode == ZRN_WR_FIXED) {
        w->oom = 1;
        to_counting(w);
      }
      while (n > w->limit - w->len) {
        const uint64_t room = w->limit - w->len;
        bytes += room;
        n -= room;
        w->flushed += w->limit;
        w->len = 0;
      }
      break;
    case ZRN_WR_STREAM:
      while (w->mode == ZRN_WR_STREAM && w->len + n > w->cap) {
        const uint64_t room = w->cap - w->len;
        std::memcpy(w->data + w->len, bytes, room);
        w->len = w->cap;
        bytes += room;
        n -= room;
        wr_flush_all(w);
      }
      if (w->mode != ZRN_WR_STREAM) return;  // stopped: nothing more is written
      std::memcpy(w->data + w->len, bytes, n);
      w->len += n;
      if (w->len >= w->limit) wr_flush_all(w);
      return;
    default:
      return;
  }
  if (w->aborted) return;
  std::memcpy(w->data + w->len, bytes, n);
  w->len += n;
}

namespace {

constexpr char k_eight_blanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// n blanks at p, eight at a time: the room holds seven more.
char *put_blanks(char *p, int64_t n) noexcept {
  for (int64_t i = 0; i < n; i += 8) std::memcpy(p + i, k_eight_blanks, 8);
  return p + (n > 0 ? n : 0);
}

void put_blanks_slow(zrn_writer *w, int64_t n) noexcept {
  static const char k_blanks[64] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  while (n > 0) {
    const int64_t k = n < 64 ? n : 64;
    wr_put(w, k_blanks, static_cast<uint64_t>(k));
    n -= k;
  }
}

}  // namespace

void wr_blanks(zrn_writer *w, int64_t n) noexcept {
  if (n <= 0) return;
  if (char *p = wr_reserve(w, static_cast<uint64_t>(n) + 8)) return wr_commit(w, put_blanks(p, n));
  put_blanks_slow(w, n);
}

void wr_line(zrn_writer *w, int64_t n) noexcept {
  char *p = wr_reserve(w, static_cast<uint64_t>(n > 0 ? n : 0) + 9);
  if (!p) {
    wr_newline_once(w);
    return put_blanks_slow(w, n);
  }
  if (!wr_at_line_start(w)) {
    *p++ = '\n';
    w->line_start = w->flushed + static_cast<uint64_t>(p - w->data);
  }
  wr_commit(w, put_blanks(p, n));
}
