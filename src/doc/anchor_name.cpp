// Anchor names: the characters an anchor or alias runs over when read.
#include "doc/anchor_name.h"

#include "text/charclass.h"
#include "text/utf8_step.h"

bool zrn_anchor_name_ok(const char *text, uint64_t len) noexcept {
  if (!text || !len) return false;
  // An alias whose name ends in ':' reads as an alias and a ':' in flow
  // collections and before a key's ':'.
  if (text[len - 1] == ':') return false;
  const auto *t = reinterpret_cast<const unsigned char *>(text);
  for (uint64_t i = 0; i < len;) {
    const unsigned char c = t[i];
    if (c < 0x80) {
      // Printable, no blank or break, no flow indicator.
      if (!zrn_cc_nonblank(c) || zrn_cc(c, ZRN_CC_FLOW)) return false;
      ++i;
      continue;
    }
    // Well-formed and nothing output must escape: no C1 control, line or
    // paragraph separator, byte order mark or noncharacter.
    bool escape;
    i += zrn_utf8_step(t, i, len, &escape);
    if (escape) return false;
  }
  return true;
}
