// Number facts CBOR shares between its decoder and encoder: half-precision
// floats and the decimal text of integers up to 2^64.
#pragma once

#include <cstddef>
#include <cstdint>

// The value of IEEE 754 half-precision bits.
double cbor_half(uint16_t bits) noexcept;

// Whether x is exactly a half-precision value, its bits then in *half;
// NaN is, as 0x7E00 (payloads are not kept).
bool cbor_half_exact(double x, uint16_t *half) noexcept;

// Longest text cbor_u65dec writes: 2^64 has 20 digits.
constexpr size_t CBOR_U65_DIGITS = 20;

// The decimal digits of high * 2^64 + low (high 0 or 1) into out; their count.
size_t cbor_u65dec(uint64_t low, unsigned high, char *out) noexcept;
