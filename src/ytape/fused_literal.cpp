// Literal block scalars with clipped chomping and the indentation of their
// first content line: each content line from that column to its break and a
// line feed, each empty line between them a line feed.
#include "ytape/fused_literal.h"

#include <cstring>

#include "ytape/fused_lines.h"

namespace fused {

bool literal_text(run &r, uint32_t key_column, uint64_t from, zrn_slice *text, uint64_t *resume) noexcept {
  const char *x = r.text;
  uint32_t indent = 0;      // the content's column, 0 until its first line
  uint32_t deepest_lead = 0;  // the most spaces of an empty line before it
  uint64_t len = 0, breaks = 0, last = from;
  line ln;
  for (uint64_t at = from; at < r.size; at = ln.next) {
    if (!read_line(x, r.size, at, &ln)) return false;
    if (ln.blank) {
      if (!indent) {
        deepest_lead = ln.column > deepest_lead ? ln.column : deepest_lead;
      } else if (ln.column > indent) {
        return false;  // spaces beyond the content's column would be content
      }
      ++breaks;
      continue;
    }
    if (!indent) {
      // Leading empty lines deeper than the content are an error the engine reports.
      if (ln.column <= key_column || deepest_lead > ln.column) return false;
      indent = ln.column;
    }
    if (ln.column < indent) break;
    // Tabs and a last line without a break are left to the engine's reading.
    if (std::memchr(x + ln.first, '\t', ln.end - ln.first) || ln.next == ln.end) return false;
    len += breaks + (ln.end - ln.start - indent) + 1;
    breaks = 0;
    last = ln.next;
  }
  if (!indent || len > ZRN_TEXT_LIMIT) return false;
  if (!r.pool && !(r.pool = zrn_pool_create(&zrn_system_allocator))) return false;
  char *out = static_cast<char *>(zrn_pool_alloc(r.pool, len, 1));
  if (!out) return false;
  char *w = out;
  for (uint64_t at = from; at < last; at = ln.next) {
    read_line(x, r.size, at, &ln);
    if (!ln.blank) {
      std::memcpy(w, x + ln.start + indent, ln.end - ln.start - indent);
      w += ln.end - ln.start - indent;
    }
    *w++ = '\n';
  }
  *text = zrn_slice{out, static_cast<uint32_t>(len)};
  *resume = last;
  return true;
}

}  // namespace fused
