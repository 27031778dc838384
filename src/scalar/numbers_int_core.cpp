// The YAML 1.2 core schema's integer reading.
#include "scalar/numbers_core.h"

#include "scalar/numbers.h"
#include "vozarezaz.h"

// Reads all-digit texts here in base 10, because zrn_num_i64 takes "010" as octal and returns 8.
int zrn_num_i64_core(const char *text, size_t len, int64_t *out) noexcept {
  if (!text || !out || len == 0) return 1;
  const char *p = text, *end = text + len;
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  if (p == end) return 1;
  // Passes the whole text, since zrn_num_i64 reads the sign itself.
  for (const char *q = p; q < end; ++q)
    if (!(k_scalar_class[static_cast<unsigned char>(*q)] & ZRN_SC_DIGIT)) return zrn_num_i64(text, len, out);
  uint64_t magnitude;
  // With a minus the limit is 2^63, so "-9223372036854775808" still fits.
  if (!zrn_num_magnitude(p, end, 10, zrn_num_limit(negative), &magnitude)) return 1;
  *out = zrn_num_signed(magnitude, negative);
  return 0;
}
