// The YAML tape against the direct parse on arbitrary text, through the
// rooted flow and fused recorders or the engine: the first byte chooses the
// schema and the nesting limit; the rest is parsed both ways,
// and a document built from the tape must equal the direct one node for
// node, a failure fail with the same status, code, line, column and message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tape_difference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  zarnel_parse_options options{};
  options.schema = data[0] % 3;
  options.max_depth = (data[0] >> 2) % 7;  // none, or a limit of 1 to 6
  const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  if (!tape_mode_difference(text, options).empty()) __builtin_trap();
  return 0;
}
