// Whether a text lies inside a buffer: the test by which texts of the
// caller's input are kept as offsets instead of copies.
#pragma once

#include <cstdint>

// True when text[0, len) lies inside base[0, base_len), with *offset its
// start there. One unsigned compare covers both ends: an address below base
// wraps to a distance past its end.
inline bool zrn_within(const char *base, uint64_t base_len, const char *text, uint64_t len,
                       uint64_t *offset) noexcept {
  *offset = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text) - reinterpret_cast<uintptr_t>(base));
  return *offset < base_len && len <= base_len - *offset;
}
