// Multi-line plain values: the first line and each continuation line
// trimmed, the line breaks between them counted, and the whole folded by the
// engine's own finisher.
#include "ytape/fused_plain.h"

#include <cstring>

#include "engine/finish.h"
#include "ytape/fused_lines.h"

namespace fused {

int plain_continued(run &r, uint32_t key_column, uint64_t at, uint64_t end, uint64_t from, zrn_slice *text,
                    uint64_t *resume) noexcept {
  const char *x = r.text;
  // Most values stop at the next line, which stands no deeper than their key: told by its indentation alone.
  const uint64_t first = skip_spaces(x, from, r.size);
  if (first == r.size || (x[first] != '\n' && x[first] != '\r' && (first - from <= key_column || x[first] == '#')))
    return 0;
  r.block_count = 0;
  uint32_t breaks = 0;
  line ln;
  uint64_t next = from;
  for (; next < r.size; next = ln.next) {
    if (!read_line(x, r.size, next, &ln)) return -1;
    ++breaks;
    if (ln.blank) continue;
    // A comment line or one no deeper than the key ends the value.
    if (x[ln.first] == '#' || ln.column <= key_column) break;
    const uint64_t stop = plain_start_ok(x, ln.first, ln.end) ? plain_end(x, ln.first, ln.end) : 0;
    if (!stop || std::memchr(x + ln.first, '\t', ln.end - ln.first) || !rest_is_comment(x, stop, ln.end) ||
        std::memchr(x + stop, '#', ln.end - stop))
      return -1;
    if ((r.block_count == 0 && !record_scalar_line(r, x + at, end - at, 0, 0)) ||
        !record_scalar_line(r, x + ln.first, stop - ln.first, breaks, 0))
      return -1;
    breaks = 0;
  }
  if (r.block_count == 0) return 0;
  if (!r.pool && !(r.pool = zrn_pool_create(&zrn_system_allocator))) return -1;
  int len = 0;
  const char *v = zrn_fold_plain(r.block_lines, r.block_count, r.pool, &len);
  if (len < 0 || len > static_cast<int>(ZRN_TEXT_LIMIT)) return -1;
  *text = zrn_slice{v, static_cast<uint32_t>(len)};
  *resume = next;
  return 1;
}

}  // namespace fused
