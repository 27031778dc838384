// Base64 (RFC 4648, with padding): byte strings as the text of !!binary scalars.
#pragma once

#include <cstdint>

// Characters the base64 text of len bytes takes.
inline uint64_t cbor_base64_len(uint64_t len) noexcept {
  return (len + 2) / 3 * 4;
}

// Writes the base64 text of bytes[0, len) to out (cbor_base64_len(len) bytes).
void cbor_base64_encode(const uint8_t *bytes, uint64_t len, char *out) noexcept;

// The bytes a base64 text holds, blanks and line breaks between its
// characters ignored; false when it is not base64 (a stray character, a
// misplaced '=', a length that is not a whole number of quanta).
bool cbor_base64_size(const char *text, uint64_t len, uint64_t *size) noexcept;

// Writes the bytes of a text cbor_base64_size accepted to out.
void cbor_base64_decode(const char *text, uint64_t len, uint8_t *out) noexcept;
