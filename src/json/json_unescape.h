// Decoding the content of a JSON string that holds escapes.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes the string content text[0, n) into out, which has room for n
// bytes (no escape decodes longer than it is written), the bytes before
// text[first] (the first backslash) copied as they stand. The decoded
// length, or -1 when an escape is no JSON escape (a \u escape naming a lone
// surrogate included); out then holds an unfinished text.
int64_t zrn_json_unescape(const char *text, size_t n, size_t first, char *out) noexcept;
