// The frame functions of the public interface: version, last error, release.
#include <cstdlib>

#include "core/error.h"

extern "C" {

ZARNEL_API const char *zarnel_version(void) {
  return "0.6.32";
}

ZARNEL_API const char *zarnel_last_error(unsigned *line, unsigned *column) {
  const zrn_error *err = zrn_tls_error();
  if (line) *line = err->line;
  if (column) *column = err->column;
  return err->message;
}

ZARNEL_API void zarnel_free(void *p) {
  std::free(p);
}

}  // extern "C"
