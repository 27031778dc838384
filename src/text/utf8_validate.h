// UTF-8 well-formedness, optionally with the printable-character test.
#pragma once

#include <cstdint>

// 1 when text[0, len) is well-formed UTF-8 (and, with printable non-zero,
// made only of tab, LF, CR, 0x20..0x7E, U+0085, U+00A0..U+FFFD and
// U+10000..U+10FFFF); else 0 with *err_offset (when given) set to the first
// offending byte. A null text with a non-zero length is invalid at 0.
int zrn_utf8_validate(const char *text, uint64_t len, uint64_t *err_offset, int printable) noexcept;
