// Which texts YAML can carry as an anchor name.
#pragma once

#include <cstdint>

// True when text[0, len) reads back whole after '&' or '*': one or more
// printable characters, none of them a blank, a line break, a byte order
// mark or one of , [ ] { }, in well-formed UTF-8, and not ending in ':'.
bool zrn_anchor_name_ok(const char *text, uint64_t len) noexcept;
