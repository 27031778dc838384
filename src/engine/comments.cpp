// Comments handed to a sink that reads them, from the places the engine
// passes over them.
#include "engine/chartype.h"
#include "engine/engine.h"

// Passes on the text from the '#' up to the last non-blank byte before end; a range whose first
// non-blank byte is no '#' is no error and reports nothing.
int e_comment_slow(zrn_engine *e, uint64_t from, uint64_t end) noexcept {
  const char *t = e->cur.text;
  uint64_t hash = from;
  while (hash < end && zrn_is_blank(e_byte_at(e, hash))) ++hash;
  if (hash >= end || t[hash] != '#') return ZRN_OK;
  while (end > hash && zrn_is_blank(e_byte_at(e, end - 1))) --end;
  // Looks back past from, which may lie mid-line, to learn whether only blanks precede the '#'.
  uint64_t before = hash;
  while (before > 0 && zrn_is_blank(e_byte_at(e, before - 1))) --before;
  const uint8_t own_line = before == 0 || zrn_is_break(e_byte_at(e, before - 1));
  uint32_t line = 0, column = 0;
  e_position(e, hash, &line, &column);
  const zrn_slice text{t + hash, static_cast<uint32_t>(end - hash)};
  return e->sink->on_comment(e->sink->user, text, line, column, own_line) ? ZRN_STOP : ZRN_OK;
}

int e_comment_after_words(zrn_engine *e, uint64_t start, uint64_t end) noexcept {
  if (!e->cfg.comments) return ZRN_OK;
  // Starting one past start keeps i - 1 in range. In "a#b #c" only "#c" qualifies.
  for (uint64_t i = start + 1; i < end; ++i)
    if (e->cur.text[i] == '#' && zrn_is_blank(e_byte_at(e, i - 1))) return e_comment_slow(e, i, end);
  return ZRN_OK;
}
