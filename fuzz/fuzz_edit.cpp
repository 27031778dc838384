// Builds and edits documents through the public interface, every choice
// taken from the input's bytes: each call must answer with a status it may
// give, and what is built must be written as YAML that reads back as the
// same graph and is written again byte for byte. Any fault traps.
#include <cstddef>
#include <cstdint>

#include "random_builder.h"

namespace {

// The input's bytes one at a time, then zeros: every run ends.
struct byte_choices {
  const uint8_t *data;
  size_t size;
  size_t at = 0;
  uint32_t operator()() { return at < size ? data[at++] : 0u; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  random_builder builder{byte_choices{data, size}};
  if (!builder.run().empty()) __builtin_trap();
  return 0;
}
