/* The public header must compile as strict C99 and be usable from C. */
#include <stdio.h>
#include <string.h>

#include "vozarezaz.h"

int main(void) {
  int64_t i = 0;
  double d = 0.0;
  unsigned line = 1, column = 1;
  if (strcmp(zarnel_version(), "0.6.32") != 0) return 1;
  if (zarnel_last_error(&line, &column) == NULL) return 2;
  if (zrn_num_i64("42", 2, &i) != 0 || i != 42) return 3;
  if (zrn_num_f64("0.5", 3, &d) != 0 || d != 0.5) return 4;
  if (zarnel_tag_uri(ZARNEL_TAG_STR) == NULL || zarnel_tag_uri(ZARNEL_TAG_NONE) != NULL) return 5;
  zarnel_free(NULL);
  puts("C99 consumer ok");
  return 0;
}
