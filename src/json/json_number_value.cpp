// Double values of JSON number texts of any length.
#include "json/json_lex.h"
#include "vozarezaz.h"

double zrn_json_number_f64(const char *text, size_t n) noexcept {
  // Every JSON number is a text the float reader takes, whatever its length.
  double v = 0;
  zrn_num_f64(text, n, &v);
  return v;
}
