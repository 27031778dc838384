// The number an int or float scalar's text holds, read in one scan.
#pragma once

#include <cstdint>

#include "cbor/scalar_item.h"

// When text is one whole JSON number: true with out set to the integer
// (from -2^64 to 2^64 - 1) or the shortest float that holds the double
// nearest it; else false.
bool cbor_number_text(const char *text, uint32_t len, cbor_scalar *out) noexcept;

// The shortest of half, single and double precision that holds x exactly.
void cbor_shortest_float(double x, cbor_scalar *out) noexcept;
