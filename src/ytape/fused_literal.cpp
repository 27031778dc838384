// Block scalars read line by line as the engine reads them: each content
// line from the content's column, the empty lines before it counted as its
// breaks, and the whole assembled by the engine's finisher, so that folding
// and chomping cannot differ.
#include "ytape/fused_literal.h"

#include <cstring>

#include "engine/finish.h"
#include "ytape/fused_lines.h"

namespace fused {

bool block_text(run &r, uint64_t header, uint64_t header_end, uint32_t key_column, uint64_t from, zrn_slice *text,
                uint64_t *resume) noexcept {
  const char *x = r.text;
  const bool folded = x[header] == '>';
  int chomping = ZRN_CHOMP_CLIP;
  uint64_t after = header + 1;
  if (after < header_end && (x[after] == '-' || x[after] == '+'))
    chomping = x[after++] == '+' ? ZRN_CHOMP_KEEP : ZRN_CHOMP_STRIP;
  if (!rest_is_comment(x, after, header_end)) return false;
  int64_t h = -1;             // the content's column, unknown until its first line
  uint32_t empty = 0;         // empty lines since the last content line
  uint32_t lead_max = 0;      // widest empty line before the first content line
  bool content = false, last_had_break = false;
  r.block_count = 0;
  line ln;
  uint64_t at = from;
  for (; at < r.size; at = ln.next) {
    if (!read_line(x, r.size, at, &ln)) return false;
    const uint32_t indent = ln.column;
    if (!ln.blank) {
      if (h < 0) {
        if (indent <= key_column) break;
        h = indent;
        // Leading empty lines deeper than the content are an error the engine reports.
        if (lead_max > h) return false;
      } else if (indent < h) {
        break;
      }
      // Tabs in the content are left to the engine's reading.
      if (std::memchr(x + ln.first, '\t', ln.end - ln.first)) return false;
      if (!record_scalar_line(r, x + ln.start + h, ln.end - ln.start - h, empty + (content ? 1 : 0), indent > h))
        return false;
    } else if (h >= 0 && indent > h) {
      if (!record_scalar_line(r, x + ln.start + h, indent - h, empty + (content ? 1 : 0), 1))
        return false;
    } else {
      ++empty;
      if (!content && indent > lead_max) lead_max = indent;
      continue;
    }
    content = true;
    empty = 0;
    last_had_break = ln.next > ln.end;
  }
  if (h < 0) return false;
  if (!r.pool && !(r.pool = zrn_pool_create(&zrn_system_allocator))) return false;
  int len = 0;
  const char *v = zrn_finish_block(r.block_lines, r.block_count, folded, chomping,
                                   static_cast<int>(empty + (last_had_break ? 1 : 0)), r.pool, &len);
  if (len < 0) return false;
  *text = zrn_slice{v, static_cast<uint32_t>(len)};
  *resume = at;
  return true;
}

}  // namespace fused
