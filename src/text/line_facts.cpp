// Facts about one line, a word of eight bytes at a time.
#include <cstdint>

#include "text/kernels.h"
#include "text/swar.h"

namespace {

constexpr uint64_t k_spaces = k_swar_ones * ' ';

// High bits of the lanes holding c, by the zero-byte test: a lane can be
// flagged wrongly only above a lane that truly holds c (the borrow runs
// upwards), so the lowest flagged lane, the only one ever used, is exact.
inline uint64_t lanes_of(uint64_t w, unsigned char c) noexcept {
  uint64_t x = w ^ (k_swar_ones * c);
  return (x - k_swar_ones) & ~x;
}

inline uint64_t break_lanes(uint64_t w) noexcept {
  return (lanes_of(w, '\n') | lanes_of(w, '\r')) & k_swar_high;
}

inline uint64_t mark_lanes(uint64_t w) noexcept {
  return (lanes_of(w, ':') | lanes_of(w, '#')) & k_swar_high;
}

// Lane of the lowest flagged lane, 8 when none is.
inline size_t lane_or_8(uint64_t mask) noexcept {
  return mask ? swar_first_lane(mask) : 8;
}

// The first lane that is not a space: the lowest non-zero byte of w ^ spaces.
inline size_t nonspace_lane(uint64_t w) noexcept {
  return lane_or_8(w ^ k_spaces);
}

// What has been learnt of a line so far; offsets are relative to its start.
struct line_scan {
  size_t end = SIZE_MAX, nonspace = SIZE_MAX, mark = SIZE_MAX;

  // Takes in the word at offset i, of which only the first `valid` lanes
  // (1 to 8) are text of the line's reach. True once the line end is known.
  bool take(size_t i, uint64_t w, size_t valid) noexcept {
    size_t brk = lane_or_8(break_lanes(w));
    size_t stop = brk < valid ? brk : valid;
    if (nonspace == SIZE_MAX) {
      size_t lane = nonspace_lane(w);
      if (lane < stop) nonspace = i + lane;
    }
    if (mark == SIZE_MAX) {
      size_t lane = lane_or_8(mark_lanes(w));
      if (lane < stop) mark = i + lane;
    }
    if (brk >= valid) return false;
    end = i + brk;
    return true;
  }
};

}  // namespace

int zrn_text_line_facts_capped(const char *data, size_t len, size_t pos, size_t cap,
                               zrn_line_facts *facts) noexcept {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(data) + pos;
  size_t avail = len - pos;
  size_t n = avail < cap ? avail : cap;
  line_scan scan;
  size_t i = 0;
  bool done = false;
  // Whole words in three stretches, each passing over words with the one
  // test that can still learn something: leading spaces until a non-space,
  // then until a break or a mark, then until a break. A word that ends a
  // stretch is taken in whole.
  for (; i + 8 <= n; i += 8) {
    uint64_t w = swar_load(s + i);
    if (w == k_spaces) continue;
    done = scan.take(i, w, 8);
    i += 8;
    break;
  }
  if (!done && scan.mark == SIZE_MAX) {
    for (; i + 8 <= n; i += 8) {
      uint64_t w = swar_load(s + i);
      if (!(break_lanes(w) | mark_lanes(w))) continue;
      done = scan.take(i, w, 8);
      i += 8;
      break;
    }
  }
  if (!done) {
    for (; i + 8 <= n; i += 8) {
      if (uint64_t breaks = break_lanes(swar_load(s + i))) {
        scan.end = i + swar_first_lane(breaks);
        done = true;
        break;
      }
    }
  }
  // The rest of the cap, loaded whole when eight bytes remain in the text.
  if (!done && i < n) {
    uint64_t w = avail - i >= 8 ? swar_load(s + i) : swar_load_partial(s + i, n - i);
    done = scan.take(i, w, n - i);
  }
  if (!done) {
    if (avail > cap) return 0;
    scan.end = avail;
  }
  // A mark is itself a non-space, so it never precedes the first non-space.
  size_t end = scan.end;
  facts->line_end = static_cast<uint32_t>(pos + end);
  facts->first_nonspace = static_cast<uint32_t>(pos + (scan.nonspace < end ? scan.nonspace : end));
  facts->first_mark = static_cast<uint32_t>(pos + (scan.mark < end ? scan.mark : end));
  facts->has_mark = scan.mark < end;
  return 1;
}

int zrn_text_line_facts_scalar(const char *data, size_t len, size_t pos, zrn_line_facts *facts) noexcept {
  return zrn_text_line_facts_capped(data, len, pos, SIZE_MAX, facts);
}
