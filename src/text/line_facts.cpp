// Facts about one line, a word of eight bytes at a time.
#include <cstdint>

#include "text/kernels.h"
#include "text/swar.h"

int zrn_text_line_facts_capped(const char *data, size_t len, size_t pos, size_t cap,
                               zrn_line_facts *facts) noexcept {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(data);
  size_t avail = len - pos;
  size_t n = avail < cap ? avail : cap;
  size_t nonspace = SIZE_MAX, mark = SIZE_MAX, end = SIZE_MAX;
  for (size_t i = 0; i < n && end == SIZE_MAX; i += 8) {
    size_t take = n - i < 8 ? n - i : 8;
    uint64_t w = take == 8 ? swar_load(p + pos + i) : swar_load_partial(p + pos + i, take);
    uint64_t line = take == 8 ? k_swar_high : swar_lanes_below(take);
    uint64_t breaks = (swar_eq(w, '\n') | swar_eq(w, '\r')) & line;
    if (breaks) {
      end = i + swar_first_lane(breaks);
      line &= (breaks & (0 - breaks)) - 1;  // only the lanes before the break
    }
    if (nonspace == SIZE_MAX) {
      uint64_t found = swar_ne(w, ' ') & line;
      if (found) nonspace = i + swar_first_lane(found);
    }
    if (mark == SIZE_MAX) {
      uint64_t found = (swar_eq(w, ':') | swar_eq(w, '#')) & line;
      if (found) mark = i + swar_first_lane(found);
    }
  }
  if (end == SIZE_MAX) {
    if (avail > cap) return 0;
    end = avail;
  }
  // A mark is itself a non-space, so it never precedes the first non-space.
  facts->line_end = static_cast<uint32_t>(pos + end);
  facts->first_nonspace = static_cast<uint32_t>(pos + (nonspace < end ? nonspace : end));
  facts->first_mark = static_cast<uint32_t>(pos + (mark < end ? mark : end));
  facts->has_mark = mark < end;
  return 1;
}

int zrn_text_line_facts_scalar(const char *data, size_t len, size_t pos, zrn_line_facts *facts) noexcept {
  return zrn_text_line_facts_capped(data, len, pos, SIZE_MAX, facts);
}
