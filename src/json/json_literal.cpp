// The exported literal and whitespace scanners.
#include <cstring>

#include "json/json_lex.h"
#include "json/json_scan.h"

extern "C" {

// Moves a caller's cursor over one literal or a run of blanks once the arguments pass their
// checks. A whole word followed by a stray byte still moves it: "nullx" from 0 returns 0 with *pos
// at 4.
ZARNEL_API int zrn_json_literal(const char *text, size_t len, size_t *pos, const char *word) {
  if (!pos || !word || (!text && len) || *pos > len) return 0;
  size_t n = std::strlen(word);
  int matched = js_literal(reinterpret_cast<const unsigned char *>(text), len, *pos, word, n);
  if (matched == 0) return 0;
  *pos += n;
  return matched > 0;
}

ZARNEL_API int zrn_json_ws(const char *text, size_t len, size_t *pos, uint32_t *saw_tab) {
  if (!pos || (!text && len) || *pos >= len) return -1;
  size_t i = js_skip_walk_space(reinterpret_cast<const unsigned char *>(text), len, *pos);
  *pos = i;
  if (i == len) return -1;
  if (text[i] != '\t') return 1;
  // Set but never cleared here, so one flag can gather tabs over several calls.
  if (saw_tab) *saw_tab = 1;
  return 0;
}

}  // extern "C"
