// The exported string scanner.
#include "json/json_lex.h"
#include "json/json_scan.h"

extern "C" {

// Runs the shared string scanner from the opening quote at *pos. For "ab" at 0, *content_end
// becomes 3, the closing quote, and *pos becomes 4; a failure writes neither.
ZARNEL_API int zrn_json_string(const char *text, size_t len, size_t *pos, size_t *content_end,
                               uint32_t *escaped) {
  if (!pos || (!text && len) || *pos >= len || text[*pos] != '"') return 0;
  size_t close;
  uint32_t any_escape;
  if (!js_string(zrn_text_active(), reinterpret_cast<const unsigned char *>(text), len, *pos, &close,
                 &any_escape))
    return 0;
  if (content_end) *content_end = close;
  if (escaped) *escaped = any_escape;
  *pos = close + 1;
  return 1;
}

}  // extern "C"
